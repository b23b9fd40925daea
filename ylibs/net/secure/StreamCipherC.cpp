/*
 * Runs RC4 through an OpenSSL context and keeps the key, so that the stream can be started again.
 * SetKey stores the key and calls Reset, which prepares the context; Encrypt and Decrypt then
 * share Run, and each call moves the same key stream forward.
 */
#include "net/secure/StreamCipherC.h"

#include <openssl/evp.h>

#include <cstring>
#include <new>

#include "net/secure/CryptoLibContext.h"

StreamCipherC::StreamCipherC() : context_(EVP_CIPHER_CTX_new()) {}

StreamCipherC::StreamCipherC(const unsigned char* key, int length) : StreamCipherC() {
    if (key == nullptr) return;
    if (length == 0) length = static_cast<int>(std::strlen(reinterpret_cast<const char*>(key)));
    SetKey(key, length);
}

StreamCipherC::~StreamCipherC() { EVP_CIPHER_CTX_free(context_); }

bool StreamCipherC::SetKey(const unsigned char* key, int length) {
    if (key == nullptr || length <= 0 || !key_.Assign(key, static_cast<unsigned>(length))) {
        keyed_ = false;
        return false;
    }
    return Reset();
}

bool StreamCipherC::Reset() {
    // Cleared first, so that each early return leaves a cipher that Run refuses to use.
    keyed_ = false;
    if (context_ == nullptr || key_.Length() == 0) return false;
    EVP_CIPHER* rc4 = EVP_CIPHER_fetch(CryptoLibContext(), "RC4", nullptr);
    if (rc4 == nullptr) return false;
    // RC4 takes keys of any length: set it before the key itself.
    bool ok = EVP_CIPHER_CTX_reset(context_) == 1 && EVP_CipherInit_ex2(context_, rc4, nullptr, nullptr, 1, nullptr) == 1 &&
              EVP_CIPHER_CTX_set_key_length(context_, static_cast<int>(key_.Length())) == 1 &&
              EVP_CipherInit_ex2(context_, nullptr, key_.Data(), nullptr, 1, nullptr) == 1;
    // The context holds its own reference after a successful init, so this one can go.
    EVP_CIPHER_free(rc4);
    keyed_ = ok;
    return ok;
}

int StreamCipherC::Run(const unsigned char* in, int inLength, unsigned char* out, int outSize) {
    // Ten bytes into room for eight gives -10, before the key is even looked at.
    if (outSize < inLength) return -inLength;
    if (!keyed_ || inLength < 0 || (inLength > 0 && (in == nullptr || out == nullptr))) return 0;
    int written = 0;
    if (inLength > 0 && EVP_CipherUpdate(context_, out, &written, in, inLength) != 1) return 0;
    return written;
}

int StreamCipherC::Encrypt(const unsigned char* in, int inLength, unsigned char* out, int outSize, int) {
    return Run(in, inLength, out, outSize);
}

int StreamCipherC::Decrypt(const unsigned char* in, int inLength, unsigned char* out, int outSize, int) {
    // RC4 combines data and key stream by XOR, so decryption is the same operation as encryption.
    return Run(in, inLength, out, outSize);
}

StreamCipherC* StreamCipherC::Clone() const {
    auto* copy = new (std::nothrow) StreamCipherC();
    // The copy starts at the beginning of the key stream, not at this cipher's current position.
    if (copy != nullptr && key_.Length() > 0) copy->SetKey(key_.Data(), static_cast<int>(key_.Length()));
    return copy;
}
