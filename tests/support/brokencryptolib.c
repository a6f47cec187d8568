/* Named like OpenSSL's libcrypto, but with only one of the functions the
 * records need: tests put it first on a child process's library path. */

int RAND_bytes(unsigned char *buf, int num)
{
    (void)buf;
    (void)num;
    return 0;
}
