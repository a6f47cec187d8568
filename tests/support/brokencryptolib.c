/* Named like OpenSSL's libcrypto, for a child process's library path.
 * Built twice: by default it has only one of the functions the records
 * need; with ZELK_FAILING_FUNCTIONS it has every one of them, and each
 * fails (a null context, no cipher, an error result). */

#include <stddef.h>
#include <stdint.h>

/* Outside the #ifdef, so both builds export it. */
int RAND_bytes(unsigned char *buf, int num)
{
    (void)buf;
    (void)num;
    /* OpenSSL reports success as 1, so 0 is a failure; buf keeps its old bytes. */
    return 0;
}

#ifdef ZELK_FAILING_FUNCTIONS

/* The types are plain void pointers because C symbols are matched by name alone, which spares this
   library the OpenSSL headers. */
void *EVP_CIPHER_CTX_new(void)
{
    return NULL;
}

void EVP_CIPHER_CTX_free(void *ctx)
{
    (void)ctx;
}

int EVP_CIPHER_CTX_set_padding(void *ctx, int pad)
{
    (void)ctx;
    (void)pad;
    return 0;
}

/* The names with "get" are those of OpenSSL 3; a caller looking for the 1.1 names, such as
   EVP_CIPHER_block_size, does not find them here. */
const char *EVP_CIPHER_get0_name(const void *cipher)
{
    (void)cipher;
    return NULL;
}

int EVP_CIPHER_get_block_size(const void *cipher)
{
    (void)cipher;
    return 0;
}

int EVP_CIPHER_get_iv_length(const void *cipher)
{
    (void)cipher;
    return 0;
}

int EVP_CIPHER_get_key_length(const void *cipher)
{
    (void)cipher;
    return 0;
}

/* Neither out nor outl is written, so a caller must look at the result before it uses the length. */
int EVP_CipherFinal_ex(void *ctx, unsigned char *out, int *outl)
{
    (void)ctx;
    (void)out;
    (void)outl;
    return 0;
}

int EVP_CipherInit_ex(void *ctx, const void *cipher, void *impl, const unsigned char *key,
                      const unsigned char *iv, int enc)
{
    (void)ctx;
    (void)cipher;
    (void)impl;
    (void)key;
    (void)iv;
    (void)enc;
    return 0;
}

/* As in the final step, outl stays unset: a caller adding it to a running total would add its own
   old value. */
int EVP_CipherUpdate(void *ctx, unsigned char *out, int *outl, const unsigned char *in, int inl)
{
    (void)ctx;
    (void)out;
    (void)outl;
    (void)in;
    (void)inl;
    return 0;
}

int EVP_MD_get_size(const void *md)
{
    (void)md;
    return 0;
}

/* Null is OpenSSL's answer for an unknown cipher, given here for every name. */
const void *EVP_get_cipherbyname(const char *name)
{
    (void)name;
    return NULL;
}

/* The real function hands out a constant digest, so a null here reaches callers that check only
   the later calls. */
const void *EVP_sha1(void)
{
    return NULL;
}

void *HMAC_CTX_new(void)
{
    return NULL;
}

void HMAC_CTX_free(void *ctx)
{
    (void)ctx;
}

int HMAC_Init_ex(void *ctx, const void *key, int len, const void *md, void *impl)
{
    (void)ctx;
    (void)key;
    (void)len;
    (void)md;
    (void)impl;
    return 0;
}

int HMAC_Update(void *ctx, const unsigned char *data, size_t len)
{
    (void)ctx;
    (void)data;
    (void)len;
    return 0;
}

/* The caller's md buffer and len stay as they were, so no digest can be taken from them. */
int HMAC_Final(void *ctx, unsigned char *md, unsigned int *len)
{
    (void)ctx;
    (void)md;
    (void)len;
    return 0;
}

/* There is no result to carry a failure; the bytes at ptr simply stay. */
void OPENSSL_cleanse(void *ptr, size_t len)
{
    (void)ptr;
    (void)len;
}

int OPENSSL_init_crypto(uint64_t opts, const void *settings)
{
    (void)opts;
    (void)settings;
    return 0;
}

/* With the result 0 the buffer out is left as the caller had it, not filled with a derived key. */
int PKCS5_PBKDF2_HMAC(const char *pass, int passlen, const unsigned char *salt, int saltlen, int iter,
                      const void *digest, int keylen, unsigned char *out)
{
    (void)pass;
    (void)passlen;
    (void)salt;
    (void)saltlen;
    (void)iter;
    (void)digest;
    (void)keylen;
    (void)out;
    return 0;
}

int PKCS5_PBKDF2_HMAC_SHA1(const char *pass, int passlen, const unsigned char *salt, int saltlen, int iter,
                           int keylen, unsigned char *out)
{
    (void)pass;
    (void)passlen;
    (void)salt;
    (void)saltlen;
    (void)iter;
    (void)keylen;
    (void)out;
    return 0;
}

void RAND_add(const void *buf, int num, double randomness)
{
    (void)buf;
    (void)num;
    (void)randomness;
}

#endif
