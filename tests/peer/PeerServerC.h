#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PeerConfigC.h"
#include "PeerLogC.h"
#include "foundation/EventClass.h"
#include "foundation/MultBasicSemClass.h"
#include "foundation/ThreadClass.h"

class PeerSessionC;
class TCPConnectionClass;
class WinSockClass;

// The stand-in server of the remote road: listens on 127.0.0.1 and takes
// every TCP connection as a session (a link in the passive role with its
// login responder and database service). The sessions run on their own
// threads; the server's thread accepts, and destroys each session once the
// session's thread has ended it, so that a long-running server does not grow.
class PeerServerC : public ThreadClass {
public:
    // Link ids of sessions start here, clear of the keys a client uses in the same process.
    static constexpr uintptr_t kFirstLinkKey = 0x70000000;

    explicit PeerServerC(const PeerConfigC& config);
    ~PeerServerC() override;

    // Listens and starts accepting; false when the port cannot be had.
    bool Start() override;
    uint16_t Port() const { return port_; }
    // "127.0.0.1,<port>", as --db takes it.
    std::string Address() const;
    PeerLogC& Log() { return log_; }
    // Sessions accepted and not yet destroyed.
    int SessionCount() const { return sessionCount_; }
    // Connections accepted since the start.
    int SessionsAccepted() const { return sessionsAccepted_; }
    // The session words of the newest session's last successful login, also
    // after that session has ended.
    bool GetSessionWords(uint32_t* word1, uint32_t* word2);

    void Run() override;

private:
    static constexpr int kBackOffMs = 100;
    enum : uintptr_t { KEY_LISTENER = 100, KEY_STOP = 1, KEY_ENDED = 2 };

    struct WordsC {
        bool known = false;
        uint32_t word1 = 0;
        uint32_t word2 = 0;
    };

    void AcceptCall();
    // Destroys the sessions whose threads have ended them.
    void FreeEndedSessions();

    const PeerConfigC config_;
    PeerLogC log_;
    std::unique_ptr<WinSockClass> winSock_;
    std::unique_ptr<TCPConnectionClass> listener_;
    MultBasicSemClass waitSet_;
    EventClass stop_{KEY_STOP};
    EventClass ended_{KEY_ENDED};  // a session has ended
    bool started_ = false;
    uint16_t port_ = 0;
    std::mutex sessionsLock_;
    std::vector<std::unique_ptr<PeerSessionC>> sessions_;
    PeerSessionC* newest_ = nullptr;  // while it lives
    WordsC newestWords_;              // of the newest session, once it has ended
    std::atomic<int> sessionCount_{0};
    std::atomic<int> sessionsAccepted_{0};
    uintptr_t nextLinkKey_ = kFirstLinkKey;
};
