#pragma once

struct evp_md_ctx_st;

constexpr int MD5_DIGEST_BYTES = 16;

// One MD5 computation in progress; the state lives in an OpenSSL digest context.
struct MD5Context {
    MD5Context() = default;
    ~MD5Context();
    MD5Context(const MD5Context&) = delete;
    MD5Context& operator=(const MD5Context&) = delete;

    evp_md_ctx_st* evp = nullptr;
};

// Each returns false when OpenSSL refuses; MD5Final then writes a zero digest.
bool MD5Init(MD5Context* ctx);
bool MD5Update(MD5Context* ctx, const void* data, unsigned len);
// Writes the digest and releases the state; the context may be started again.
bool MD5Final(unsigned char digest[MD5_DIGEST_BYTES], MD5Context* ctx);
