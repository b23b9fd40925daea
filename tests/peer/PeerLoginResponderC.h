#pragma once

#include <cstdint>
#include <mutex>
#include <random>

#include "PeerLogC.h"
#include "PeerLoginScriptC.h"
#include "PeerUsersC.h"
#include "foundation/BasicSemClass.h"
#include "foundation/StringC.h"
#include "net/link/OEPNetProtocolC.h"

class OEPLinkC;
class OUAPAccessReqC;
class OUAPAuthReqC;
class OUAPMessageC;

// The server's side of the login on link port 0 of one link: it listens on
// the port, answers OUAP messages as its script says, checks the answers
// against the users' password digests and keeps the session words of a
// successful login. Driven by its owner's thread through HandleChannelEvent.
class PeerLoginResponderC {
public:
    static constexpr uint16_t kPort = 0;

    PeerLoginResponderC(OEPLinkC* link, const PeerUsersC& users, const PeerLoginScriptC& script, PeerLogC& log);

    // The channel's event (key OEPNetProtocolC::kChannelKey), set while channel events wait.
    BasicSemClass* GetHandle();
    // Opens the port in listen mode; the link must be online.
    bool Listen();
    // Takes one channel event and answers what it brought.
    void HandleChannelEvent();
    // The challenge words of the last successful login on this link.
    bool GetSessionWords(uint32_t* word1, uint32_t* word2);

private:
    static constexpr uint32_t kChannelSize = 28672;
    void HandleMessage();
    void AnswerAccess(const OUAPAccessReqC& request);
    void AnswerAuthentication(const OUAPAuthReqC& request);
    bool ResponseIsRight(const OUAPAuthReqC& request) const;
    bool Reply(const OUAPMessageC& message);

    OEPLinkC* link_;
    const PeerUsersC& users_;
    const PeerLoginScriptC script_;
    PeerLogC& log_;
    OEPNetProtocolC protocol_;
    std::mt19937 random_;

    // The login in progress.
    bool granted_ = false;
    StringC user_;
    BinaryBufferC passwordMd5_;
    uint32_t challenge1_ = 0;
    uint32_t challenge2_ = 0;

    std::mutex sessionLock_;
    bool loggedIn_ = false;
    uint32_t sessionWord1_ = 0;
    uint32_t sessionWord2_ = 0;
};
