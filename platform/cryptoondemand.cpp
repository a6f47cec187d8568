// SQLCipher and the record database's driver call OpenSSL's libcrypto: a
// large library (some 20,000 relocations to apply and a hundred pages
// written at load) that nothing needs before the first record is opened,
// well after the home screen is drawn. So the program does not link it;
// these definitions of the functions it calls load it the first time one
// is called, by its fixed name through the system's loader (never a path
// from settings or the environment), and pass the call on. The driver's
// open asks for the library first (loadProblem), so a missing or broken
// one fails the open with a reason; a forwarder that still finds no
// library returns a failure to SQLCipher rather than ending the program.

// Only definitions here: the deprecated functions SQLCipher still calls
// are defined, not used.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "platform/cryptoondemand.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <QDebug>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <dlfcn.h>

// Every function defined below: all of them must resolve before the
// library counts as loaded.
#define ZELK_CRYPTO_FUNCTIONS(X) \
    X(EVP_CIPHER_CTX_new) \
    X(EVP_CIPHER_CTX_free) \
    X(EVP_CIPHER_CTX_set_padding) \
    X(EVP_CIPHER_get0_name) \
    X(EVP_CIPHER_get_block_size) \
    X(EVP_CIPHER_get_iv_length) \
    X(EVP_CIPHER_get_key_length) \
    X(EVP_CipherFinal_ex) \
    X(EVP_CipherInit_ex) \
    X(EVP_CipherUpdate) \
    X(EVP_MD_get_size) \
    X(EVP_get_cipherbyname) \
    X(EVP_sha1) \
    X(HMAC_CTX_new) \
    X(HMAC_CTX_free) \
    X(HMAC_Init_ex) \
    X(HMAC_Update) \
    X(HMAC_Final) \
    X(OPENSSL_cleanse) \
    X(OPENSSL_init_crypto) \
    X(PKCS5_PBKDF2_HMAC) \
    X(PKCS5_PBKDF2_HMAC_SHA1) \
    X(RAND_add) \
    X(RAND_bytes)

namespace {

enum class Function {
#define ZELK_CRYPTO_ENUM(name) name,
    ZELK_CRYPTO_FUNCTIONS(ZELK_CRYPTO_ENUM)
#undef ZELK_CRYPTO_ENUM
        Count
};

const char *const functionNames[] = {
#define ZELK_CRYPTO_NAME(name) #name,
    ZELK_CRYPTO_FUNCTIONS(ZELK_CRYPTO_NAME)
#undef ZELK_CRYPTO_NAME
};

constexpr int functionCount = int(Function::Count);
static_assert(sizeof(functionNames) / sizeof(functionNames[0]) == functionCount, "one name per function");

struct LoadedLibrary
{
    void *handle = nullptr;
    void *functions[functionCount] = {};
};

// Set once, when every function resolved; never freed (the library stays
// loaded while SQLCipher may call it, up to the process's end).
std::atomic<const LoadedLibrary *> g_loaded{nullptr};

QMutex &loadMutex()
{
    static QMutex mutex;
    return mutex;
}

#define ZELK_REAL(library, name) reinterpret_cast<decltype(&name)>((library)->functions[int(Function::name)])

QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(QByteArray::fromRawData(hex, int(qstrlen(hex))));
}

// A library can have every function and still fail them all (a stub, a
// build without the algorithms, a broken provider set-up); SQLCipher would
// then fail on the first page it reads or writes, which looks like a
// damaged file. So what SQLCipher does with the library is tried once on
// known answers: key derivation, the page HMAC, AES-256-CBC both ways and
// random bytes. Empty when all of it works, else what failed.
QString selfTestProblem(const LoadedLibrary *library)
{
    const auto failed = [](const char *what) {
        return QStringLiteral("%1 does not work: %2 failed")
            .arg(QLatin1String(ZELK_CRYPTO_LIBRARY), QLatin1String(what));
    };

    const EVP_CIPHER *cipher = ZELK_REAL(library, EVP_get_cipherbyname)("aes-256-cbc");
    if (!cipher || ZELK_REAL(library, EVP_CIPHER_get_key_length)(cipher) != 32
        || ZELK_REAL(library, EVP_CIPHER_get_iv_length)(cipher) != 16
        || ZELK_REAL(library, EVP_CIPHER_get_block_size)(cipher) != 16)
        return failed("the AES-256-CBC cipher");
    const EVP_MD *sha1 = ZELK_REAL(library, EVP_sha1)();
    if (!sha1 || ZELK_REAL(library, EVP_MD_get_size)(sha1) != 20)
        return failed("the SHA-1 digest");

    // PBKDF2-HMAC-SHA1, "password" and "salt", two iterations (RFC 6070).
    const QByteArray derivedKey = fromHex("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
    const auto *salt = reinterpret_cast<const unsigned char *>("salt");
    QByteArray derived(20, '\0');
    auto *derivedData = reinterpret_cast<unsigned char *>(derived.data());
    if (ZELK_REAL(library, PKCS5_PBKDF2_HMAC_SHA1)("password", 8, salt, 4, 2, 20, derivedData) != 1
        || derived != derivedKey)
        return failed("key derivation");
    derived.fill('\0');
    if (ZELK_REAL(library, PKCS5_PBKDF2_HMAC)("password", 8, salt, 4, 2, sha1, 20, derivedData) != 1
        || derived != derivedKey)
        return failed("key derivation");

    // HMAC-SHA1 of "what do ya want for nothing?" under "Jefe" (RFC 2202).
    HMAC_CTX *hmac = ZELK_REAL(library, HMAC_CTX_new)();
    if (!hmac)
        return failed("HMAC");
    const QByteArray message("what do ya want for nothing?");
    QByteArray mac(64, '\0');
    unsigned int macSize = 0;
    const bool macDone =
        ZELK_REAL(library, HMAC_Init_ex)(hmac, "Jefe", 4, sha1, nullptr) == 1
        && ZELK_REAL(library, HMAC_Update)(hmac, reinterpret_cast<const unsigned char *>(message.constData()),
                                           size_t(message.size()))
               == 1
        && ZELK_REAL(library, HMAC_Final)(hmac, reinterpret_cast<unsigned char *>(mac.data()), &macSize) == 1;
    ZELK_REAL(library, HMAC_CTX_free)(hmac);
    if (!macDone || mac.left(int(macSize)) != fromHex("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"))
        return failed("HMAC");

    // One block of AES-256-CBC (NIST SP 800-38A, F.2.5), set up in the steps
    // SQLCipher takes, then back again.
    const QByteArray key = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = fromHex("6bc1bee22e409f96e93d7e117393172a");
    const QByteArray encrypted = fromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6");
    const auto crypt = [library, cipher, &key, &iv](const QByteArray &in, int encrypt, QByteArray *out) {
        EVP_CIPHER_CTX *context = ZELK_REAL(library, EVP_CIPHER_CTX_new)();
        if (!context)
            return false;
        const auto *keyData = reinterpret_cast<const unsigned char *>(key.constData());
        const auto *ivData = reinterpret_cast<const unsigned char *>(iv.constData());
        out->fill('\0', in.size() + 16);
        auto *outData = reinterpret_cast<unsigned char *>(out->data());
        int updated = 0;
        int finished = 0;
        const bool done =
            ZELK_REAL(library, EVP_CipherInit_ex)(context, cipher, nullptr, nullptr, nullptr, encrypt) == 1
            && ZELK_REAL(library, EVP_CIPHER_CTX_set_padding)(context, 0) == 1
            && ZELK_REAL(library, EVP_CipherInit_ex)(context, nullptr, nullptr, keyData, ivData, encrypt) == 1
            && ZELK_REAL(library, EVP_CipherUpdate)(context, outData, &updated,
                                                    reinterpret_cast<const unsigned char *>(in.constData()),
                                                    in.size())
                   == 1
            && ZELK_REAL(library, EVP_CipherFinal_ex)(context, outData + updated, &finished) == 1;
        ZELK_REAL(library, EVP_CIPHER_CTX_free)(context);
        out->truncate(done ? updated + finished : 0);
        return done;
    };
    QByteArray result;
    if (!crypt(plain, 1, &result) || result != encrypted)
        return failed("AES-256-CBC encryption");
    if (!crypt(encrypted, 0, &result) || result != plain)
        return failed("AES-256-CBC decryption");

    unsigned char random[16] = {};
    if (ZELK_REAL(library, RAND_bytes)(random, int(sizeof random)) != 1)
        return failed("random bytes");
    return QString();
}

#undef ZELK_REAL

const LoadedLibrary *loadLibrary(QString *problem)
{
    if (const LoadedLibrary *loaded = g_loaded.load(std::memory_order_acquire))
        return loaded;
    QMutexLocker locker(&loadMutex());
    if (const LoadedLibrary *loaded = g_loaded.load(std::memory_order_acquire))
        return loaded;

    dlerror();
    void *handle = dlopen(ZELK_CRYPTO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        *problem = QStringLiteral("%1 cannot be loaded: %2")
                       .arg(QLatin1String(ZELK_CRYPTO_LIBRARY),
                            why ? QString::fromLocal8Bit(why) : QStringLiteral("not found"));
        return nullptr;
    }
    auto *library = new LoadedLibrary;
    library->handle = handle;
    QStringList missing;
    for (int i = 0; i < functionCount; ++i) {
        library->functions[i] = dlsym(handle, functionNames[i]);
        if (!library->functions[i])
            missing << QLatin1String(functionNames[i]);
    }
    if (!missing.isEmpty()) {
        // Not OpenSSL's library, or one too old: nothing of it is used.
        dlclose(handle);
        delete library;
        qDebug().noquote() << ZELK_CRYPTO_LIBRARY << "lacks" << missing.join(QStringLiteral(", "));
        *problem = QStringLiteral("%1 lacks %2 of the %3 functions the records need")
                       .arg(QLatin1String(ZELK_CRYPTO_LIBRARY))
                       .arg(missing.size())
                       .arg(functionCount);
        return nullptr;
    }
    const QString broken = selfTestProblem(library);
    if (!broken.isEmpty()) {
        dlclose(handle);
        delete library;
        qDebug().noquote() << broken;
        *problem = broken;
        return nullptr;
    }
    g_loaded.store(library, std::memory_order_release);
    return library;
}

void *cryptoFunction(Function function)
{
    QString problem;
    const LoadedLibrary *library = loadLibrary(&problem);
    if (!library) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            qWarning().noquote() << "cryptographic call failed:" << problem;
        return nullptr;
    }
    return library->functions[int(function)];
}

} // namespace

QString CryptoOnDemand::libraryName()
{
    return QStringLiteral(ZELK_CRYPTO_LIBRARY);
}

QString CryptoOnDemand::packageName()
{
    return QStringLiteral(ZELK_CRYPTO_PACKAGE);
}

QString CryptoOnDemand::loadProblem()
{
    QString problem;
    return loadLibrary(&problem) ? QString() : problem;
}

QString CryptoOnDemand::unavailableErrorCode()
{
    return QStringLiteral("crypto-library-unavailable");
}

// Each forwarder passes the call on, or returns `failed` without a library.
#define ZELK_FORWARD(name, failed, ...) \
    const auto real = reinterpret_cast<decltype(&name)>(cryptoFunction(Function::name)); \
    if (!real) \
        return failed; \
    return real(__VA_ARGS__)

EVP_CIPHER_CTX *EVP_CIPHER_CTX_new(void)
{
    ZELK_FORWARD(EVP_CIPHER_CTX_new, nullptr);
}

void EVP_CIPHER_CTX_free(EVP_CIPHER_CTX *ctx)
{
    ZELK_FORWARD(EVP_CIPHER_CTX_free, void(), ctx);
}

int EVP_CIPHER_CTX_set_padding(EVP_CIPHER_CTX *ctx, int pad)
{
    ZELK_FORWARD(EVP_CIPHER_CTX_set_padding, 0, ctx, pad);
}

const char *EVP_CIPHER_get0_name(const EVP_CIPHER *cipher)
{
    ZELK_FORWARD(EVP_CIPHER_get0_name, nullptr, cipher);
}

int EVP_CIPHER_get_block_size(const EVP_CIPHER *cipher)
{
    ZELK_FORWARD(EVP_CIPHER_get_block_size, 0, cipher);
}

int EVP_CIPHER_get_iv_length(const EVP_CIPHER *cipher)
{
    ZELK_FORWARD(EVP_CIPHER_get_iv_length, 0, cipher);
}

int EVP_CIPHER_get_key_length(const EVP_CIPHER *cipher)
{
    ZELK_FORWARD(EVP_CIPHER_get_key_length, 0, cipher);
}

int EVP_CipherFinal_ex(EVP_CIPHER_CTX *ctx, unsigned char *outm, int *outl)
{
    ZELK_FORWARD(EVP_CipherFinal_ex, 0, ctx, outm, outl);
}

int EVP_CipherInit_ex(EVP_CIPHER_CTX *ctx, const EVP_CIPHER *cipher, ENGINE *impl, const unsigned char *key,
                      const unsigned char *iv, int enc)
{
    ZELK_FORWARD(EVP_CipherInit_ex, 0, ctx, cipher, impl, key, iv, enc);
}

int EVP_CipherUpdate(EVP_CIPHER_CTX *ctx, unsigned char *out, int *outl, const unsigned char *in, int inl)
{
    ZELK_FORWARD(EVP_CipherUpdate, 0, ctx, out, outl, in, inl);
}

int EVP_MD_get_size(const EVP_MD *md)
{
    ZELK_FORWARD(EVP_MD_get_size, 0, md);
}

const EVP_CIPHER *EVP_get_cipherbyname(const char *name)
{
    ZELK_FORWARD(EVP_get_cipherbyname, nullptr, name);
}

const EVP_MD *EVP_sha1(void)
{
    ZELK_FORWARD(EVP_sha1, nullptr);
}

HMAC_CTX *HMAC_CTX_new(void)
{
    ZELK_FORWARD(HMAC_CTX_new, nullptr);
}

void HMAC_CTX_free(HMAC_CTX *ctx)
{
    ZELK_FORWARD(HMAC_CTX_free, void(), ctx);
}

int HMAC_Init_ex(HMAC_CTX *ctx, const void *key, int len, const EVP_MD *md, ENGINE *impl)
{
    ZELK_FORWARD(HMAC_Init_ex, 0, ctx, key, len, md, impl);
}

int HMAC_Update(HMAC_CTX *ctx, const unsigned char *data, size_t len)
{
    ZELK_FORWARD(HMAC_Update, 0, ctx, data, len);
}

int HMAC_Final(HMAC_CTX *ctx, unsigned char *md, unsigned int *len)
{
    ZELK_FORWARD(HMAC_Final, 0, ctx, md, len);
}

void OPENSSL_cleanse(void *ptr, size_t len)
{
    const auto real = reinterpret_cast<decltype(&OPENSSL_cleanse)>(cryptoFunction(Function::OPENSSL_cleanse));
    if (real) {
        real(ptr, len);
        return;
    }
    // A secret is wiped all the same.
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(ptr);
    for (size_t i = 0; i < len; ++i)
        bytes[i] = 0;
}

int OPENSSL_init_crypto(uint64_t opts, const OPENSSL_INIT_SETTINGS *settings)
{
    ZELK_FORWARD(OPENSSL_init_crypto, 0, opts, settings);
}

int PKCS5_PBKDF2_HMAC(const char *pass, int passlen, const unsigned char *salt, int saltlen, int iter,
                      const EVP_MD *digest, int keylen, unsigned char *out)
{
    ZELK_FORWARD(PKCS5_PBKDF2_HMAC, 0, pass, passlen, salt, saltlen, iter, digest, keylen, out);
}

int PKCS5_PBKDF2_HMAC_SHA1(const char *pass, int passlen, const unsigned char *salt, int saltlen, int iter,
                           int keylen, unsigned char *out)
{
    ZELK_FORWARD(PKCS5_PBKDF2_HMAC_SHA1, 0, pass, passlen, salt, saltlen, iter, keylen, out);
}

void RAND_add(const void *buf, int num, double randomness)
{
    ZELK_FORWARD(RAND_add, void(), buf, num, randomness);
}

int RAND_bytes(unsigned char *buf, int num)
{
    ZELK_FORWARD(RAND_bytes, 0, buf, num);
}
