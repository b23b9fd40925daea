/*
 * Runs an MD5 computation through OpenSSL's EVP calls: MD5Init starts it, MD5Update feeds it and
 * MD5Final ends it and frees the context.
 */
#include "foundation/MD5.h"

#include <openssl/evp.h>

#include <cstring>

namespace {

void Release(MD5Context* ctx) {
    EVP_MD_CTX_free(ctx->evp);  // clears the state before freeing it
    ctx->evp = nullptr;
}

}  // namespace

MD5Context::~MD5Context() { Release(this); }

bool MD5Init(MD5Context* ctx) {
    if (ctx == nullptr) return false;
    // A context left from an unfinished computation is used again; the init call restarts it.
    if (ctx->evp == nullptr) ctx->evp = EVP_MD_CTX_new();
    if (ctx->evp != nullptr && EVP_DigestInit_ex2(ctx->evp, EVP_md5(), nullptr) == 1) return true;
    Release(ctx);
    return false;
}

bool MD5Update(MD5Context* ctx, const void* data, unsigned len) {
    if (ctx == nullptr || ctx->evp == nullptr || (data == nullptr && len > 0)) return false;
    return len == 0 || EVP_DigestUpdate(ctx->evp, data, len) == 1;
}

bool MD5Final(unsigned char digest[MD5_DIGEST_BYTES], MD5Context* ctx) {
    if (digest == nullptr) return false;
    bool ok = ctx != nullptr && ctx->evp != nullptr && EVP_DigestFinal_ex(ctx->evp, digest, nullptr) == 1;
    if (!ok) memset(digest, 0, MD5_DIGEST_BYTES);
    // Released after a failure too, so MD5Update returns false until MD5Init has run again.
    if (ctx != nullptr) Release(ctx);
    return ok;
}
