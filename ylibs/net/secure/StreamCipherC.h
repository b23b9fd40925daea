#pragma once

#include "foundation/BinaryBufferC.h"
#include "params/CipherC.h"

struct evp_cipher_ctx_st;

// RC4 stream cipher. It keeps its key, so that Reset can restart the stream.
class StreamCipherC : public CipherC {
public:
    static constexpr int kType = 4;

    StreamCipherC();
    // length 0: key is a C string.
    StreamCipherC(const unsigned char* key, int length);
    ~StreamCipherC() override;
    StreamCipherC(const StreamCipherC&) = delete;
    StreamCipherC& operator=(const StreamCipherC&) = delete;

    // Copies the key and starts a fresh key stream; false when RC4 is not available.
    bool SetKey(const unsigned char* key, int length);

    int GetType() const { return kType; }
    // Both run RC4 over inLength bytes into out and return inLength; minus
    // inLength when out is too small (nothing written), 0 without a key.
    int Encrypt(const unsigned char* in, int inLength, unsigned char* out, int outSize, int flush) override;
    int Decrypt(const unsigned char* in, int inLength, unsigned char* out, int outSize, int flush) override;
    // Restarts the key stream from the stored key.
    bool Reset();
    int EncryptedSize(int inLength) override { return inLength; }
    int DecryptedSize(int inLength) override { return inLength; }
    // A new cipher with the stored key, owned by the caller.
    StreamCipherC* Clone() const;

private:
    int Run(const unsigned char* in, int inLength, unsigned char* out, int outSize);

    BinaryBufferC key_;
    evp_cipher_ctx_st* context_ = nullptr;
    bool keyed_ = false;
};
