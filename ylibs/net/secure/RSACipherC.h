#pragma once

#include "foundation/YBufferC.h"
#include "net/secure/RSAKeyC.h"
#include "params/CipherC.h"

// RSA with PKCS#1 v1.5 padding over a copy of a key. Input is buffered until
// a whole chunk is there (or the caller flushes).
class RSACipherC : public CipherC {
public:
    static constexpr int kType = 2;
    // Mode bits: which key each direction uses.
    static constexpr int kEncryptPublic = 1;
    static constexpr int kDecryptPublic = 2;
    static constexpr int kEncryptPrivate = 4;
    static constexpr int kDecryptPrivate = 8;
    // PKCS#1 v1.5 padding takes 11 bytes of every block.
    static constexpr int kPadding = 11;

    RSACipherC(const RSAKeyC& key, int mode);
    RSACipherC(const RSACipherC&) = delete;
    RSACipherC& operator=(const RSACipherC&) = delete;

    bool SetKey(const RSAKeyC& key);
    bool GetKey(RSAKeyC* key) const;
    const RSAKeyC& Key() const { return key_; }
    int Mode() const { return mode_; }

    int GetType() const { return kType; }
    // The number of bytes written to out; 0 after any RSA error.
    int Encrypt(const unsigned char* in, int inLength, unsigned char* out, int outSize, int flush) override;
    int Decrypt(const unsigned char* in, int inLength, unsigned char* out, int outSize, int flush) override;
    // Drops buffered input.
    bool Reset();
    int EncryptedSize(int inLength) override;
    int DecryptedSize(int inLength) override;
    RSACipherC* Clone() const;

private:
    enum class OperationE { PublicEncrypt, PrivateEncrypt, PublicDecrypt, PrivateDecrypt, None };

    OperationE EncryptOperation() const;
    OperationE DecryptOperation() const;
    // Buffers the input, then turns chunks of chunkIn bytes into blocks of at
    // most blockOut bytes while they fit into out.
    int Process(OperationE operation, const unsigned char* in, int inLength, unsigned char* out, int outSize, int flush,
                int chunkIn, int blockOut);
    // One RSA operation; the output length, or -1.
    int RunOne(OperationE operation, const unsigned char* in, int length, unsigned char* out, int outRoom) const;

    RSAKeyC key_;
    int mode_;
    YBufferC input_;
};
