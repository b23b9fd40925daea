#pragma once

struct ossl_lib_ctx_st;

// The library context of the ciphers: its own default and legacy providers
// (RC4 lives in the legacy one), loaded once and kept for the whole process.
// Null when a provider cannot be loaded.
ossl_lib_ctx_st* CryptoLibContext();
