#include "PeerSecureChannel.h"

#include <mutex>

#include "net/link/OEPLowerChannel.h"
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

// A link's secure channel with the server's key pair in place of a fresh one.
// It accepts any client key: a client makes a fresh key pair per link.
ChannelBaseClass* CreateServerChannel(uintptr_t key) {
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

}  // namespace

bool InstallPeerSecureChannel() {
    {
        std::lock_guard<std::mutex> guard(KeyLock());
        if (!ServerKey().HasPrivate() && !ServerKey().Generate(kKeyBits, kKeyExponent)) return false;
    }
    OEPSecureChannelOpsC ops;
    ops.create = CreateServerChannel;
    ops.takeResult = YSSLinkTakeResult;
    ops.lastError = YSSLinkLastError;
    SetOEPSecureChannelOps(ops);
    return true;
}

BinaryBufferC PeerPublicKey() {
    std::lock_guard<std::mutex> guard(KeyLock());
    BinaryBufferC der;
    ServerKey().GetPublicDER(der);
    return der;
}
