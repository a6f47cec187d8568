// SQLCipher and the record database's driver call OpenSSL's libcrypto: a
// large library (some 20,000 relocations to apply and a hundred pages
// written at load) that nothing needs before the first record is opened,
// well after the home screen is drawn. So the program does not link it;
// these definitions of the functions it calls load it the first time one
// is called, by its fixed name through the system's loader (never a path
// from settings or the environment), and pass the call on.

// Only definitions here: the deprecated functions SQLCipher still calls
// are defined, not used.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <QtGlobal>

#include <dlfcn.h>

namespace {

void *cryptoLibrary()
{
    static void *const library = [] {
        void *opened = dlopen(ZELK_CRYPTO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!opened)
            qFatal("The records cannot be opened without %s: %s", ZELK_CRYPTO_LIBRARY, dlerror());
        return opened;
    }();
    return library;
}

template<typename Function>
Function resolved(const char *name)
{
    void *symbol = dlsym(cryptoLibrary(), name);
    if (!symbol)
        qFatal("%s has no %s", ZELK_CRYPTO_LIBRARY, name);
    return reinterpret_cast<Function>(symbol);
}

} // namespace

// Each forwarder resolves its function once (thread-safe static).
#define ZELK_FORWARD(name, ...) \
    static const auto real = resolved<decltype(&name)>(#name); \
    return real(__VA_ARGS__)

EVP_CIPHER_CTX *EVP_CIPHER_CTX_new(void)
{
    ZELK_FORWARD(EVP_CIPHER_CTX_new);
}

void EVP_CIPHER_CTX_free(EVP_CIPHER_CTX *ctx)
{
    ZELK_FORWARD(EVP_CIPHER_CTX_free, ctx);
}

int EVP_CIPHER_CTX_set_padding(EVP_CIPHER_CTX *ctx, int pad)
{
    ZELK_FORWARD(EVP_CIPHER_CTX_set_padding, ctx, pad);
}

const char *EVP_CIPHER_get0_name(const EVP_CIPHER *cipher)
{
    ZELK_FORWARD(EVP_CIPHER_get0_name, cipher);
}

int EVP_CIPHER_get_block_size(const EVP_CIPHER *cipher)
{
    ZELK_FORWARD(EVP_CIPHER_get_block_size, cipher);
}

int EVP_CIPHER_get_iv_length(const EVP_CIPHER *cipher)
{
    ZELK_FORWARD(EVP_CIPHER_get_iv_length, cipher);
}

int EVP_CIPHER_get_key_length(const EVP_CIPHER *cipher)
{
    ZELK_FORWARD(EVP_CIPHER_get_key_length, cipher);
}

int EVP_CipherFinal_ex(EVP_CIPHER_CTX *ctx, unsigned char *outm, int *outl)
{
    ZELK_FORWARD(EVP_CipherFinal_ex, ctx, outm, outl);
}

int EVP_CipherInit_ex(EVP_CIPHER_CTX *ctx, const EVP_CIPHER *cipher, ENGINE *impl, const unsigned char *key,
                      const unsigned char *iv, int enc)
{
    ZELK_FORWARD(EVP_CipherInit_ex, ctx, cipher, impl, key, iv, enc);
}

int EVP_CipherUpdate(EVP_CIPHER_CTX *ctx, unsigned char *out, int *outl, const unsigned char *in, int inl)
{
    ZELK_FORWARD(EVP_CipherUpdate, ctx, out, outl, in, inl);
}

int EVP_MD_get_size(const EVP_MD *md)
{
    ZELK_FORWARD(EVP_MD_get_size, md);
}

const EVP_CIPHER *EVP_get_cipherbyname(const char *name)
{
    ZELK_FORWARD(EVP_get_cipherbyname, name);
}

const EVP_MD *EVP_sha1(void)
{
    ZELK_FORWARD(EVP_sha1);
}

HMAC_CTX *HMAC_CTX_new(void)
{
    ZELK_FORWARD(HMAC_CTX_new);
}

void HMAC_CTX_free(HMAC_CTX *ctx)
{
    ZELK_FORWARD(HMAC_CTX_free, ctx);
}

int HMAC_Init_ex(HMAC_CTX *ctx, const void *key, int len, const EVP_MD *md, ENGINE *impl)
{
    ZELK_FORWARD(HMAC_Init_ex, ctx, key, len, md, impl);
}

int HMAC_Update(HMAC_CTX *ctx, const unsigned char *data, size_t len)
{
    ZELK_FORWARD(HMAC_Update, ctx, data, len);
}

int HMAC_Final(HMAC_CTX *ctx, unsigned char *md, unsigned int *len)
{
    ZELK_FORWARD(HMAC_Final, ctx, md, len);
}

void OPENSSL_cleanse(void *ptr, size_t len)
{
    ZELK_FORWARD(OPENSSL_cleanse, ptr, len);
}

int OPENSSL_init_crypto(uint64_t opts, const OPENSSL_INIT_SETTINGS *settings)
{
    ZELK_FORWARD(OPENSSL_init_crypto, opts, settings);
}

int PKCS5_PBKDF2_HMAC(const char *pass, int passlen, const unsigned char *salt, int saltlen, int iter,
                      const EVP_MD *digest, int keylen, unsigned char *out)
{
    ZELK_FORWARD(PKCS5_PBKDF2_HMAC, pass, passlen, salt, saltlen, iter, digest, keylen, out);
}

int PKCS5_PBKDF2_HMAC_SHA1(const char *pass, int passlen, const unsigned char *salt, int saltlen, int iter,
                           int keylen, unsigned char *out)
{
    ZELK_FORWARD(PKCS5_PBKDF2_HMAC_SHA1, pass, passlen, salt, saltlen, iter, keylen, out);
}

void RAND_add(const void *buf, int num, double randomness)
{
    ZELK_FORWARD(RAND_add, buf, num, randomness);
}

int RAND_bytes(unsigned char *buf, int num)
{
    ZELK_FORWARD(RAND_bytes, buf, num);
}
