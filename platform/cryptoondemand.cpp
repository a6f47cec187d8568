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
