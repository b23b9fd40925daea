/*
 * Holds one RSA key in a single OpenSSL key object and moves it in and out as PKCS#1 DER. The
 * constructor, the setters and Assign all load through Load, and both getters write through
 * Export. Two flags record which parts may be exported. They are kept apart from the key object,
 * so loading a private key does not by itself set the public flag. When both parts are loaded the
 * public one goes first, because a new public part clears the private flag.
 */
#include "net/secure/RSAKeyC.h"

#include <openssl/bn.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>

#include "net/secure/CryptoLibContext.h"

namespace {

// PKCS#1 structures, as opposed to SubjectPublicKeyInfo or PKCS#8.
constexpr const char* kStructure = "type-specific";

int Selection(bool privatePart) { return privatePart ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY; }

}  // namespace

RSAKeyC::RSAKeyC(const unsigned char* publicDer, int publicLength, const unsigned char* privateDer, int privateLength)
    : size_(std::max(std::max(publicLength, privateLength), 0)) {
    if (publicDer != nullptr && publicLength > 0) Load(publicDer, publicLength, false);
    if (privateDer != nullptr && privateLength > 0) Load(privateDer, privateLength, true);
}

RSAKeyC::RSAKeyC(const RSAKeyC& other) { Assign(other); }

RSAKeyC& RSAKeyC::operator=(const RSAKeyC& other) {
    if (this != &other) Assign(other);
    return *this;
}

RSAKeyC::~RSAKeyC() { Drop(); }

void RSAKeyC::Drop() {
    EVP_PKEY_free(key_);
    key_ = nullptr;
    hasPublic_ = false;
    hasPrivate_ = false;
}

bool RSAKeyC::Assign(const RSAKeyC& other) {
    // Drop below would free the very key that is about to be copied.
    if (this == &other) return true;
    Drop();
    size_ = other.size_;
    BinaryBufferC der;
    if (other.GetPublicDER(der)) Load(der.Data(), static_cast<int>(der.Length()), false);
    if (other.GetPrivateDER(der)) Load(der.Data(), static_cast<int>(der.Length()), true);
    // A part the source lacks is false on both sides, so copying an empty key still returns true;
    // a part that could not be exported or loaded gives false.
    return hasPublic_ == other.hasPublic_ && hasPrivate_ == other.hasPrivate_;
}

bool RSAKeyC::Generate(int bits, unsigned long exponent, int) {
    Drop();
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(CryptoLibContext(), "RSA", nullptr);
    BIGNUM* e = BN_new();
    EVP_PKEY* key = nullptr;
    // Evaluation stops at the first step that fails, and key stays null until the last one has
    // run. The frees below accept null, so one cleanup serves each outcome.
    bool ok = context != nullptr && e != nullptr && BN_set_word(e, exponent) == 1 && EVP_PKEY_keygen_init(context) == 1 &&
              EVP_PKEY_CTX_set_rsa_keygen_bits(context, bits) == 1 &&
              EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context, e) == 1 && EVP_PKEY_keygen(context, &key) == 1;
    BN_free(e);
    EVP_PKEY_CTX_free(context);
    if (!ok) {
        EVP_PKEY_free(key);
        return false;
    }
    key_ = key;
    size_ = bits;
    hasPublic_ = true;
    hasPrivate_ = true;
    return hasPrivate_;
}

bool RSAKeyC::SetPublicDER(const unsigned char* der, int length) {
    if (!hasPublic_ && length > 0) size_ += length;
    return Load(der, length, false);
}

bool RSAKeyC::SetPrivateDER(const unsigned char* der, int length) {
    if (!hasPrivate_ && length > 0) size_ += length;
    return Load(der, length, true);
}

bool RSAKeyC::Load(const unsigned char* der, int length, bool privatePart) {
    // Starts null because the decoder fills it in and the failure path frees it.
    EVP_PKEY* key = nullptr;
    OSSL_DECODER_CTX* decoder = OSSL_DECODER_CTX_new_for_pkey(&key, "DER", kStructure, "RSA", Selection(privatePart),
                                                              CryptoLibContext(), nullptr);
    const unsigned char* data = der;
    size_t left = length > 0 ? static_cast<size_t>(length) : 0;
    // The whole input must be one key: trailing bytes are refused.
    bool ok = decoder != nullptr && der != nullptr && left > 0 && OSSL_DECODER_from_data(decoder, &data, &left) == 1 &&
              left == 0 && key != nullptr;
    OSSL_DECODER_CTX_free(decoder);
    if (!ok) {
        // key can be set even here, when a valid key was followed by extra bytes, so it must be
        // freed.
        EVP_PKEY_free(key);
        if (privatePart) hasPrivate_ = false;
        else hasPublic_ = false;
        return false;
    }
    // A private key carries its public part; a new public part ends the old pair.
    EVP_PKEY_free(key_);
    key_ = key;
    if (privatePart) hasPrivate_ = true;
    else {
        hasPublic_ = true;
        hasPrivate_ = false;
    }
    return true;
}

bool RSAKeyC::Export(BinaryBufferC& out, bool privatePart) const {
    out.Assign(nullptr, 0);
    if (key_ == nullptr || !(privatePart ? hasPrivate_ : hasPublic_)) return false;
    OSSL_ENCODER_CTX* encoder = OSSL_ENCODER_CTX_new_for_pkey(key_, Selection(privatePart), "DER", kStructure, nullptr);
    unsigned char* data = nullptr;
    size_t length = 0;
    bool ok = encoder != nullptr && OSSL_ENCODER_to_data(encoder, &data, &length) == 1 && length > 0;
    OSSL_ENCODER_CTX_free(encoder);
    if (ok) ok = out.Assign(data, static_cast<unsigned>(length));
    // data was null on entry, so the encoder allocated the buffer itself; it is released here
    // whether or not the copy into out worked.
    OPENSSL_free(data);
    return ok;
}

bool RSAKeyC::GetPublicDER(BinaryBufferC& out) const { return Export(out, false); }

bool RSAKeyC::GetPrivateDER(BinaryBufferC& out) const { return Export(out, true); }

// A 2048-bit modulus gives 256.
int RSAKeyC::BlockSize() const { return key_ != nullptr ? EVP_PKEY_get_size(key_) : 0; }
