#include "PeerSecureChannel.h"

#include <mutex>

#include "net/secure/RSAKeyC.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSLinkChannel.h"

namespace {

constexpr int kKeyBits = 512;
constexpr unsigned long kKeyExponent = 3;

std::mutex& KeyLock() {
    static std::mutex lock;
    return lock;
}

RSAKeyC& ServerKey() {
    static RSAKeyC key;
    return key;
}

}  // namespace

// The link's channel with the server's key pair in place of a fresh one. It
// accepts any client key: a client makes a fresh key pair per link.
YSSChannelClass* CreatePeerSecureChannel(uintptr_t key) {
    auto* channel = static_cast<YSSChannelClass*>(YSSLinkCreate(key));
    if (channel == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(KeyLock());
    if (!channel->SetRSAKey(&ServerKey())) {
        delete channel;
        return nullptr;
    }
    channel->SetAcceptAnyPeerKey(true);
    return channel;
}

bool PreparePeerKey() {
    std::lock_guard<std::mutex> guard(KeyLock());
    return ServerKey().HasPrivate() || ServerKey().Generate(kKeyBits, kKeyExponent);
}

BinaryBufferC PeerPublicKey() {
    std::lock_guard<std::mutex> guard(KeyLock());
    BinaryBufferC der;
    ServerKey().GetPublicDER(der);
    return der;
}
