/*
 * Builds one OpenSSL library context of its own on first use and returns that same pointer
 * afterwards; a failed build is kept as null and not retried.
 */
#include "net/secure/CryptoLibContext.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>

#include "foundation/Trace.h"

namespace {

OSSL_LIB_CTX* MakeContext() {
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    if (context == nullptr) return nullptr;
    // Loading a provider explicitly turns off OpenSSL's automatic default one, so both are named.
    if (OSSL_PROVIDER_load(context, "default") == nullptr || OSSL_PROVIDER_load(context, "legacy") == nullptr) {
        DebugPrintLevelMask(0, TRACE_MASK_YSS, "CryptoLibContext: cannot load the default and legacy providers\n");
        OSSL_LIB_CTX_free(context);
        return nullptr;
    }
    return context;
}

}  // namespace

OSSL_LIB_CTX* CryptoLibContext() {
    // Built once, thread-safe; providers stay loaded until the process ends.
    static OSSL_LIB_CTX* const context = MakeContext();
    return context;
}
