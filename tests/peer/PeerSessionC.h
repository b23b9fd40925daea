#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "PeerConfigC.h"
#include "PeerLogC.h"
#include "PeerLoginResponderC.h"
#include "PeerOapServiceC.h"
#include "net/client/RemoteStackC.h"
#include "foundation/EventClass.h"
#include "foundation/MultBasicSemClass.h"
#include "foundation/ThreadClass.h"

class OEPLinkC;
class TCPConnectionClass;

// One client connection of the test server: the accepted TCP connection, the
// link on it in the passive role, and the services on the link's ports. Its
// thread starts the link, opens the ports once the link is online, drives
// the login responder and hands port 11 to the database service once opened.
// When the link (or, without a link, the connection) goes down the thread
// stops the database service, which rolls back what its client left open,
// and ends: Finished() turns true and the owner's ended event is posted. The
// owner then destroys the session from another thread.
class PeerSessionC : public ThreadClass {
public:
    // Takes the accepted connection. linkKey: the link's id, unique per session.
    // ended: posted once the session's thread is done with the session.
    PeerSessionC(TCPConnectionClass* tcp, const PeerConfigC& config, PeerLogC& log, uintptr_t linkKey,
                 EventClass& ended);
    ~PeerSessionC() override;

    void Run() override;
    // The session words of this link's last successful login.
    bool GetSessionWords(uint32_t* word1, uint32_t* word2);
    bool Online() const { return online_; }
    bool Finished() const { return finished_; }
    OEPLinkC* Link() const { return link_; }

private:
    static constexpr int kBackOffMs = 100;
    enum : uintptr_t { KEY_STOP = 2 };

    // False once the link has gone down.
    bool HandleLinkEvent();
    // False once the connection has gone down.
    bool HandleConnectionEvent();
    void HandleServiceEvent();

    const PeerConfigC& config_;
    PeerLogC& log_;
    RemoteStackC stack_;                 // the connection and, unless the link stays silent, the link
    TCPConnectionClass* tcp_ = nullptr;  // the stack's
    OEPLinkC* link_ = nullptr;           // the stack's
    std::unique_ptr<PeerLoginResponderC> login_;
    std::unique_ptr<PeerOapServiceC> oap_;
    bool oapWaited_ = false;  // the session waits on port 11 until the service's engine takes it
    MultBasicSemClass waitSet_;
    EventClass stop_{KEY_STOP};
    std::atomic<bool> running_{true};
    std::atomic<bool> online_{false};
    std::atomic<bool> finished_{false};
    EventClass& ended_;
};
