#pragma once

// Cipher interface a parameter model can hold for its encrypted values.
// The model never creates, owns or deletes one.
class CipherC {
public:
    virtual ~CipherC() = default;
    // Both return above 0 on success; the last argument is passed as 1.
    virtual int Encrypt(const unsigned char* in, int inLength, unsigned char* out, int outSize, int flag) = 0;
    virtual int Decrypt(const unsigned char* in, int inLength, unsigned char* out, int outSize, int flag) = 0;
    // Output size needed for an input of that many bytes.
    virtual int EncryptedSize(int inLength) = 0;
    virtual int DecryptedSize(int inLength) = 0;
};
