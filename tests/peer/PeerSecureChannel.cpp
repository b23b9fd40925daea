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
ChannelBaseClass* CreateServerChannel(uintptr_t key) {
    ChannelBaseClass* channel = YSSLinkCreate(key);
    if (channel == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(KeyLock());
    if (!static_cast<YSSChannelClass*>(channel)->SetRSAKey(&ServerKey())) {
        delete channel;
        return nullptr;
    }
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
