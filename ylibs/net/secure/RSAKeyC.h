#pragma once

#include "foundation/BinaryBufferC.h"

struct evp_pkey_st;

// An RSA key: a public part, optionally the private part. Parts travel as
// PKCS#1 DER (RSAPublicKey, RSAPrivateKey).
class RSAKeyC {
public:
    // Loads the public, then the private DER form when given; with both
    // lengths 0 the key is empty.
    RSAKeyC(const unsigned char* publicDer = nullptr, int publicLength = 0, const unsigned char* privateDer = nullptr,
            int privateLength = 0);
    RSAKeyC(const RSAKeyC& other);
    RSAKeyC& operator=(const RSAKeyC& other);
    ~RSAKeyC();

    // Becomes a copy of the other key's parts (through their DER forms).
    bool Assign(const RSAKeyC& other);
    // A new key pair; the result is HasPrivate(). The third argument is unused.
    bool Generate(int bits, unsigned long exponent, int unused = 0);

    bool SetPublicDER(const unsigned char* der, int length);
    bool SetPrivateDER(const unsigned char* der, int length);
    // False with out emptied when the part is absent or cannot be written.
    bool GetPublicDER(BinaryBufferC& out) const;
    bool GetPrivateDER(BinaryBufferC& out) const;

    bool HasPublic() const { return hasPublic_; }
    bool HasPrivate() const { return hasPrivate_; }
    // Room an export of the DER forms needs at most.
    int Size() const { return size_; }
    // Modulus length in bytes (the RSA block size); 0 for an empty key.
    int BlockSize() const;
    // The key object, still owned by this key; null when empty.
    evp_pkey_st* Key() const { return key_; }

private:
    void Drop();
    bool Load(const unsigned char* der, int length, bool privatePart);
    bool Export(BinaryBufferC& out, bool privatePart) const;

    evp_pkey_st* key_ = nullptr;
    bool hasPublic_ = false;
    bool hasPrivate_ = false;
    int size_ = 0;
};
