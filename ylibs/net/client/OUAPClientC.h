#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/BinaryBufferC.h"
#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/EventQueueC.h"
#include "foundation/LockedListC.h"
#include "foundation/MultBasicSemClass.h"
#include "foundation/ThreadClass.h"
#include "foundation/WaitableTimerClass.h"
#include "net/client/OUAPClientTable.h"
#include "net/client/OUAPLoginDataC.h"
#include "net/client/OUAPMessageC.h"
#include "net/link/OEPNetProtocolC.h"

class ChannelClass;
class OEPLinkC;

// Results the client hands its caller.
enum : uint32_t {
    OUAPC_NO_RESULT = 0,
    OUAPC_LOGGED_IN = 1,
    OUAPC_FAILED = 2,
};

// Error codes the client keeps (the extended reject carries 2, 4 and 5).
enum : uint32_t {
    OUAPC_ERR_NONE = 0,
    OUAPC_ERR_UNKNOWN_METHOD = 2,
    OUAPC_ERR_NO_CLEAR_PASSWORD = 4,  // method 0 refused: binary key, or no trusted YSS below the link
    OUAPC_ERR_NO_DIGEST = 5,
    OUAPC_ERR_TIMEOUT = 6,
    OUAPC_ERR_AUTH_REFUSED = 7,
    OUAPC_ERR_FAILURE = 8,
    OUAPC_ERR_SEND = 9,
    OUAPC_ERR_ACCESS_REFUSED = 0xFFFFFF,
};

// Logs a user in over an online OEP link: one message channel on the
// authentication port, the OUAP exchange run by a table-driven state machine
// on the client's own thread, each wait for the server bounded by the
// response timer. The object itself is the result event (manual-reset), set
// while results wait for GetResult.
class OUAPClientC : public EventClass, public ThreadClass {
public:
    static constexpr uint32_t kChannelSize = 28672;
    static constexpr uint32_t kReceiveBufferSize = 4091;

    // Starts the thread; the login starts with StartAuthentication.
    OUAPClientC(uintptr_t resultKey, OEPLinkC* link, uint16_t port);
    ~OUAPClientC() override;

    void SetLoginData(const OUAPLoginDataC& data);
    void GetLoginData(OUAPLoginDataC& data);
    // Asks the link to open the channel; the exchange starts once it is open.
    // The response timer also bounds the wait for the opening.
    bool StartAuthentication();
    // The oldest result (OUAPC_LOGGED_IN or OUAPC_FAILED); 0 when none waits.
    uint32_t GetResult();
    // The two challenge words of the access confirmation, once logged in.
    bool GetSessionValues(uint32_t* word1, uint32_t* word2);
    // Queues an event for the thread.
    void PostEvent(uint32_t event);

    uint32_t GetState();
    // The last error: its low 24 bits and its top 8 bits.
    uint32_t GetErrorLow();
    uint32_t GetErrorHigh();

    void Run() override;

private:
    enum : uintptr_t { KEY_CHANNEL = 1, KEY_STOP = 2, KEY_TIMER = 3, KEY_EVENTS = 4 };

    void TakeChannelEvent();
    void ReceiveMessage();
    uint32_t Classify();
    void RunEvent(uint32_t event);
    void RunAction(OUAPActionE action);
    void BackOff();

    // Actions.
    void SendAccessRequest();
    void AnswerChallenge();
    void ReportTimeout();
    void ReportFailure();
    void StopClient();
    void ReportRejected();
    void ReportChannelError();
    void ReportRefusal();
    void ReportLoggedIn();

    bool ClearPasswordAllowed();
    bool BuildResponse(uint8_t method, uint8_t variant, uint32_t challenge1, uint32_t challenge2,
                       BinaryBufferC* response);
    void SendReject(uint32_t challenge1, uint32_t challenge2, uint32_t error);
    bool SendMessage(const OUAPMessageC& message);
    void ArmResponseTimer();
    void SetError(uint32_t code);
    void PutResult(uint32_t result);
    ChannelClass* Channel() { return protocol_.Channel(); }

    // Declared first: its channel is closed and released last.
    OEPNetProtocolC protocol_;
    CriticalSectionClass lock_;
    uint32_t state_ = OUAPC_INITIAL_S;
    MultBasicSemClass waitSet_;
    std::atomic<uint8_t> running_{1};
    WaitableTimerClass responseTimer_{KEY_TIMER};
    EventClass stop_{KEY_STOP};
    LockedListC<uint32_t> results_;
    int resultCount_ = 0;
    int resultHighWater_ = 0;
    EventQueueC<uint32_t> events_{KEY_EVENTS};
    OEPLinkC* link_;
    uint8_t receiveBuffer_[kReceiveBufferSize];
    uint32_t receiveLength_ = 0;
    OUAPLoginDataC loginData_;
    uint32_t sessionWord1_ = 0;
    uint32_t sessionWord2_ = 0;
    uint32_t errorLow_ = 0;
    uint32_t errorHigh_ = 0;
    uint8_t extended_ = 0;
};
