#pragma once

#include <memory>

#include "YSSTestSupport.h"

namespace yss_test {

// Two secure channels over a pair of in-memory transports, each with its own
// key and trusting the other's; a user records what each channel reports.
// Tests keep it on the heap: a race checker forgets the locks of a freed
// block, but not those of a stack frame that is used again.
struct ChannelPairC {
    MemoryTransportC transportA{1000};
    MemoryTransportC transportB{2000};
    std::unique_ptr<YSSChannelClass> a;
    std::unique_ptr<YSSChannelClass> b;
    std::unique_ptr<ChannelUserC> userA;
    std::unique_ptr<ChannelUserC> userB;

    // Without trust a side accepts no peer key (ORDOPARAM_YSS_PEER_KEY unset).
    ChannelPairC(const YSSParametersC& parametersA, const YSSParametersC& parametersB, bool trustA = true,
                 bool trustB = true) {
        MemoryTransportC::Pair(transportA, transportB);
        a = std::make_unique<YSSChannelClass>(10);
        b = std::make_unique<YSSChannelClass>(20);
        a->SetParameters(&parametersA);
        b->SetParameters(&parametersB);
        a->SetRSAKey(&SharedKey(0));
        b->SetRSAKey(&SharedKey(1));
        if (trustA) Trust(*a, SharedKey(1));
        if (trustB) Trust(*b, SharedKey(0));
        transportA.RegisterChannel(a.get());
        transportB.RegisterChannel(b.get());
        userA = std::make_unique<ChannelUserC>(*a);
        userB = std::make_unique<ChannelUserC>(*b);
    }
    ChannelPairC() : ChannelPairC(LinkParameters(), LinkParameters()) {}

    ~ChannelPairC() {
        userA.reset();
        userB.reset();
        transportA.ReleaseChannel(a.get());
        transportB.ReleaseChannel(b.get());
        a.reset();
        b.reset();
    }

    static void Trust(YSSChannelClass& channel, const RSAKeyC& key) {
        BinaryBufferC der = PublicDer(key);
        channel.SetTrustedPeerKey(der.Data(), der.Length());
    }

    // Fixed connect random values decide the roles: the smaller one is the client.
    void ForceRandom(uint32_t valueA, uint32_t valueB) {
        a->SetRandomSource([valueA] { return valueA; });
        b->SetRandomSource([valueB] { return valueB; });
    }

    void Open() {
        a->Open(nullptr);
        b->Open(nullptr);
    }

    bool WaitOpened() { return userA->WaitOpened() && userB->WaitOpened(); }
};

}  // namespace yss_test
