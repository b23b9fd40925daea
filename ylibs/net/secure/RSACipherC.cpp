/*
 * Encrypts and decrypts a byte stream with RSA by cutting it into chunks that each become one
 * block. Encrypt and Decrypt pick an operation from the mode bits and share Process, which queues
 * input in input_ and passes chunks to RunOne for the OpenSSL call. Bytes short of a chunk stay in
 * input_ between calls, so one object should finish or Reset one direction before it starts the
 * other.
 */
#include "net/secure/RSACipherC.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <new>
#include <vector>

#include "net/secure/CryptoLibContext.h"

namespace {

constexpr unsigned kGrowStep = 128;

// Rounds up for positive values: CeilDiv(118, 117) is 234 / 117 = 2.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

RSACipherC::RSACipherC(const RSAKeyC& key, int mode)
    : key_(key), mode_(mode), input_(key.Size() > 0 ? static_cast<unsigned>(key.Size()) : kGrowStep, 1, kGrowStep) {}

// Buffered input stays and would be processed with the new key unless Reset is called.
bool RSACipherC::SetKey(const RSAKeyC& key) {
    key_.Assign(key);
    return true;
}

bool RSACipherC::GetKey(RSAKeyC* key) const {
    if (key != nullptr) key->Assign(key_);
    return true;
}

bool RSACipherC::Reset() {
    input_.Clear();
    return true;
}

// With a block size of 128, 200 bytes need two chunks of up to 117, so 256. Bytes already waiting
// in input_ are not counted.
int RSACipherC::EncryptedSize(int inLength) {
    int k = key_.BlockSize();
    if (k <= kPadding || inLength <= 0) return 0;
    return CeilDiv(inLength, k - kPadding) * k;
}

// An upper bound, since a block may hold less than its full payload: 256 bytes at block size 128
// give 234.
int RSACipherC::DecryptedSize(int inLength) {
    int k = key_.BlockSize();
    if (k <= kPadding || inLength <= 0) return 0;
    return CeilDiv(inLength, k) * (k - kPadding);
}

// The copy starts with an empty input buffer; bytes waiting here are not carried over.
RSACipherC* RSACipherC::Clone() const { return new (std::nothrow) RSACipherC(key_, mode_); }

// The public bit wins when both encrypt bits are set.
RSACipherC::OperationE RSACipherC::EncryptOperation() const {
    if (mode_ & kEncryptPublic) return OperationE::PublicEncrypt;
    if (mode_ & kEncryptPrivate) return OperationE::PrivateEncrypt;
    return OperationE::None;
}

RSACipherC::OperationE RSACipherC::DecryptOperation() const {
    if (mode_ & kDecryptPublic) return OperationE::PublicDecrypt;
    if (mode_ & kDecryptPrivate) return OperationE::PrivateDecrypt;
    return OperationE::None;
}

int RSACipherC::Encrypt(const unsigned char* in, int inLength, unsigned char* out, int outSize, int flush) {
    int k = key_.BlockSize();
    return Process(EncryptOperation(), in, inLength, out, outSize, flush, k - kPadding, k);
}

int RSACipherC::Decrypt(const unsigned char* in, int inLength, unsigned char* out, int outSize, int flush) {
    int k = key_.BlockSize();
    return Process(DecryptOperation(), in, inLength, out, outSize, flush, k, k - kPadding);
}

int RSACipherC::Process(OperationE operation, const unsigned char* in, int inLength, unsigned char* out, int outSize,
                        int flush, int chunkIn, int blockOut) {
    // Input is queued before the other checks, so it is kept even when out is null or the mode
    // allows no operation.
    if (inLength > 0 && in != nullptr && input_.Write(in, static_cast<unsigned>(inLength), 0) != static_cast<unsigned>(inLength))
        return 0;
    // A key with a block size of 11 or less ends here, because one of the two sizes is then not
    // positive.
    if (operation == OperationE::None || chunkIn <= 0 || blockOut <= 0 || out == nullptr) return 0;
    std::vector<unsigned char> chunk;
    try {
        chunk.resize(static_cast<size_t>(chunkIn));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    int produced = 0;
    // Stops at the end of the buffered input, also when flushing.
    while (outSize - produced >= blockOut && input_.Count() > 0) {
        // Encrypting 300 bytes at block size 128 without flush writes two blocks (256 bytes) and
        // leaves 66 bytes queued; with flush they become a third, short chunk.
        if (input_.Count() < static_cast<unsigned>(chunkIn) && !flush) break;
        int taken = static_cast<int>(input_.Read(chunk.data(), static_cast<unsigned>(chunkIn)));
        int written = RunOne(operation, chunk.data(), taken, out + produced, outSize - produced);
        // The failed chunk has already left input_, and blocks written to out earlier in this call
        // are not reported.
        if (written < 0) return 0;
        produced += written;
    }
    return produced;
}

int RSACipherC::RunOne(OperationE operation, const unsigned char* in, int length, unsigned char* out, int outRoom) const {
    // OpenSSL wants room for a whole block; the result is copied when it fits.
    std::vector<unsigned char> block;
    try {
        block.resize(static_cast<size_t>(key_.BlockSize()));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_pkey(CryptoLibContext(), key_.Key(), nullptr);
    if (context == nullptr) return -1;
    // The private-key "encryption" is a PKCS#1 type 1 signature of the raw bytes, without a digest.
    int init = 0;
    switch (operation) {
    case OperationE::PublicEncrypt: init = EVP_PKEY_encrypt_init(context); break;
    case OperationE::PrivateDecrypt: init = EVP_PKEY_decrypt_init(context); break;
    case OperationE::PrivateEncrypt: init = EVP_PKEY_sign_init(context); break;
    // Verify-recover is the counterpart of that signature: it returns the signed bytes themselves.
    case OperationE::PublicDecrypt: init = EVP_PKEY_verify_recover_init(context); break;
    case OperationE::None: break;
    }
    // Goes in as the room in block and comes back as the length produced.
    size_t written = block.size();
    int done = 0;
    if (init == 1 && EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1) {
        const size_t n = static_cast<size_t>(length);
        unsigned char* to = block.data();
        switch (operation) {
        case OperationE::PublicEncrypt: done = EVP_PKEY_encrypt(context, to, &written, in, n); break;
        case OperationE::PrivateDecrypt: done = EVP_PKEY_decrypt(context, to, &written, in, n); break;
        case OperationE::PrivateEncrypt: done = EVP_PKEY_sign(context, to, &written, in, n); break;
        case OperationE::PublicDecrypt: done = EVP_PKEY_verify_recover(context, to, &written, in, n); break;
        case OperationE::None: break;
        }
    }
    EVP_PKEY_CTX_free(context);
    // An operation of None leaves done at 0 and ends here as well; out is untouched on failure.
    if (done != 1 || written > block.size() || written > static_cast<size_t>(outRoom)) return -1;
    std::copy(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(written), out);
    return static_cast<int>(written);
}
