#pragma once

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

// The stand-in server of the remote road: listens on 127.0.0.1, takes every
// TCP connection as a session (a link in the passive role with its login
// responder) and keeps the sessions until it is destroyed. Its thread only
// accepts; the sessions run on their own threads.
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
    int SessionCount();
    // The session words of the newest session's last successful login.
    bool GetSessionWords(uint32_t* word1, uint32_t* word2);

    void Run() override;

private:
    enum : uintptr_t { KEY_LISTENER = 100, KEY_STOP = 1 };

    void AcceptCall();

    const PeerConfigC config_;
    PeerLogC log_;
    std::unique_ptr<WinSockClass> winSock_;
    std::unique_ptr<TCPConnectionClass> listener_;
    MultBasicSemClass waitSet_;
    EventClass stop_{KEY_STOP};
    bool started_ = false;
    uint16_t port_ = 0;
    std::mutex sessionsLock_;
    std::vector<std::unique_ptr<PeerSessionC>> sessions_;
    uintptr_t nextLinkKey_ = kFirstLinkKey;
};
