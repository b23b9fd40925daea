#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "PeerConfigC.h"
#include "PeerLogC.h"
#include "PeerOapHandlerC.h"
#include "PeerSqlSessionC.h"
#include "net/client/OapCodes.h"
#include "net/client/OapRequestEnvelopeC.h"
#include "net/rpc/YRPCClass.h"
#include "net/transport/ChannelClass.h"

class BasicSemClass;
class BinaryBufferC;
class OEPLinkC;
class YMsgClass;

// The database service of one link on port 11: remote calls of object 0
// (channel authentication with the login's session words), object 1 (server
// transactions) and object 3 (SQL on the SQLite parameter database, one
// connection per transaction). Its owner's thread listens and hands the
// opened channel to the remote-call engine; the engine's handler threads serve.
class PeerOapServiceC {
public:
    static constexpr uint16_t kPort = 11;
    // The channel's key in its owner's wait set, clear of the login channel's.
    static constexpr uintptr_t kChannelKey = 3;
    static constexpr uint8_t kAuthenticationObject = oap::kAuthenticationObject;
    static constexpr uint8_t kTransactionObject = oap::kTransactionObject;
    static constexpr uint8_t kDatabaseObject = oap::kDatabaseObject;

    using SessionWords = std::function<bool(uint32_t* word1, uint32_t* word2)>;

    // words gives the login's session words; drop ends the connection.
    PeerOapServiceC(OEPLinkC* link, const PeerConfigC& config, PeerLogC& log, SessionWords words,
                    std::function<void()> drop);
    ~PeerOapServiceC();
    PeerOapServiceC(const PeerOapServiceC&) = delete;
    PeerOapServiceC& operator=(const PeerOapServiceC&) = delete;

    // The channel's event, until the engine takes the channel over.
    BasicSemClass* GetHandle();
    // Opens port 11 in listen mode, unless the script refuses it.
    bool Listen();
    // Takes one channel event; true once the channel is open and the engine
    // runs on it (the owner then stops waiting on the channel).
    bool HandleChannelEvent();

    // Stops the engine and ends every server transaction: what a transaction
    // left uncommitted is rolled back and its connection closed. For a link that has gone down.
    void Stop();

    bool Serve(YRPCClass& engine, int object, uint8_t tid, uint8_t method, const BinaryBufferC& parameters);

private:
    static constexpr uint32_t kChannelSize = 28672;
    void Authenticate(YRPCClass& engine, uint8_t tid, const BinaryBufferC& parameters);
    void ServeTransaction(YRPCClass& engine, uint8_t tid, uint8_t method, const BinaryBufferC& parameters);
    void ServeDatabase(YRPCClass& engine, uint8_t tid, uint8_t method, const BinaryBufferC& parameters);
    uint8_t Operate(PeerSqlSessionC& session, uint8_t method, const OapRequestEnvelopeC& request,
                    StringC* message);
    void SendRows(YRPCClass& engine, uint8_t tid, PeerSqlSessionC& session, const OapRequestEnvelopeC& request);
    bool CountRow();
    static void Answer(YRPCClass& engine, uint8_t tid, uint32_t transaction, uint16_t status, const YMsgClass& response);

    OEPLinkC* link_;
    const PeerConfigC& config_;
    PeerLogC& log_;
    SessionWords words_;
    std::function<void()> drop_;
    ChannelClass channel_;
    PeerOapHandlerC authentication_{kAuthenticationObject, *this};
    PeerOapHandlerC transactions_{kTransactionObject, *this};
    PeerOapHandlerC database_{kDatabaseObject, *this};
    std::atomic<bool> authenticated_{false};
    std::atomic<int> rowsSent_{0};
    std::mutex sessionsLock_;  // also serialises the operations of the sessions
    std::map<uint32_t, std::unique_ptr<PeerSqlSessionC>> sessions_;
    uint32_t nextTransaction_ = 1;
    YRPCClass rpc_;  // stopped before the handlers and the channel go
};
