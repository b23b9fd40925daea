#pragma once

// Secure-channel operations for OEP links in tests: the channels the links
// make are kept, so that each end can be told to trust the other's key.

#include <mutex>
#include <vector>

#include "foundation/BinaryBufferC.h"
#include "net/link/OEPLowerChannel.h"
#include "net/secure/RSAKeyC.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSLinkChannel.h"

namespace yss_test {

// Outlives the links that make their channels through it.
class SecureLinkChannelsC {
public:
    OEPSecureChannelOpsC Ops() {
        OEPSecureChannelOpsC ops;
        ops.create = [this](uintptr_t key) { return Record(YSSLinkCreate(key)); };
        ops.takeResult = YSSLinkTakeResult;
        ops.lastError = YSSLinkLastError;
        return ops;
    }

    // The channels made so far, in the order the links made them.
    std::vector<YSSChannelClass*> Channels() {
        std::lock_guard<std::mutex> guard(lock_);
        return channels_;
    }

    // Each of the two channels made trusts the other's public key, as a key file would tell it.
    bool TrustEachOther() {
        std::lock_guard<std::mutex> guard(lock_);
        if (channels_.size() != 2) return false;
        for (int i = 0; i < 2; ++i) {
            RSAKeyC key;
            BinaryBufferC der;
            if (!channels_[i]->GetRSAKey(&key) || !key.GetPublicDER(der) ||
                !channels_[1 - i]->SetTrustedPeerKey(der.Data(), der.Length()))
                return false;
        }
        return true;
    }

private:
    ChannelBaseClass* Record(ChannelBaseClass* channel) {
        std::lock_guard<std::mutex> guard(lock_);
        if (channel) channels_.push_back(static_cast<YSSChannelClass*>(channel));
        return channel;
    }

    std::mutex lock_;
    std::vector<YSSChannelClass*> channels_;
};

}  // namespace yss_test
