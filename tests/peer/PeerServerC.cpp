/*
 * Accepts client connections on the loopback address and runs each as a session on its own thread.
 * Start opens the listener and then the server's thread, where Run turns each signalled key into a
 * stop, a clean-up or an accept. Sessions report their end through the shared ended_ event, and
 * the server's thread then joins and destroys them. The lock covers the session list and the
 * newest session's words, which other threads may ask for while the server runs.
 */
#include "PeerServerC.h"

#include "PeerSecureChannel.h"
#include "PeerSessionC.h"
#include "foundation/Trace.h"
#include "net/transport/TCPConnectionClass.h"
#include "net/transport/WinSockClass.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uintptr_t kAcceptedKey = 200;
constexpr uintptr_t kLinkKeyStep = 16;  // a link takes the keys id .. id + 8

}  // namespace

PeerServerC::PeerServerC(const PeerConfigC& config)
    : config_(config), log_(config.keepLog), winSock_(std::make_unique<WinSockClass>()) {
    winSock_->GetBindAddress() = kLoopback;
    listener_ = std::make_unique<TCPConnectionClass>(*winSock_, KEY_LISTENER);
}

// The server's thread is joined first, so nothing else touches sessions_ when it is cleared
// without the lock. The sessions go while ended_ still exists, because their threads post it, and
// the listener goes before the socket layer it was built on.
PeerServerC::~PeerServerC() {
    stop_.Post();
    WaitForExit(INFINITE);
    waitSet_.Remove(&stop_);
    waitSet_.Remove(&ended_);
    waitSet_.Remove(listener_->GetHandle());
    newest_ = nullptr;
    sessions_.clear();
    sessionCount_ = 0;
    listener_.reset();
    winSock_.reset();
}

bool PeerServerC::Start() {
    if (started_ || (config_.secure && !PreparePeerKey())) return false;
    TCPConnectionOptionsC options;
    listener_->GetOptions(&options);
    options.listenPort = config_.port;
    listener_->SetOptions(&options);
    TCPConnectionInfoC info{};
    if (!listener_->Listen() || !listener_->GetConnectionInfo(&info)) return false;
    // Asked of the listener after Listen, so Address() names the port in use rather than the
    // configured number.
    port_ = static_cast<uint16_t>(info.localPort);
    waitSet_.Add(&stop_);
    waitSet_.Add(&ended_);
    waitSet_.Add(listener_->GetHandle());
    started_ = ThreadClass::Start();
    return started_;
}

std::string PeerServerC::Address() const { return "127.0.0.1," + std::to_string(port_); }

bool PeerServerC::GetSessionWords(uint32_t* word1, uint32_t* word2) {
    std::lock_guard<std::mutex> guard(sessionsLock_);
    if (newest_ != nullptr) return newest_->GetSessionWords(word1, word2);
    if (!newestWords_.known) return false;
    *word1 = newestWords_.word1;
    *word2 = newestWords_.word2;
    return true;
}

void PeerServerC::Run() {
    for (;;) {
        if (waitSet_.WaitForAny(INFINITE) != 3) {
            // A wait without an event pauses here, so that a failing wait set does not spin the
            // thread.
            stop_.Wait(kBackOffMs);
            continue;
        }
        const uintptr_t key = waitSet_.GetSignaled();
        if (key == KEY_STOP) return;
        if (key == KEY_ENDED) {
            FreeEndedSessions();
        } else {
            AcceptCall();
        }
    }
}

void PeerServerC::AcceptCall() {
    uint32_t code = COMM_NONE;
    uint8_t parameter = 0;
    if (!listener_->GetCommEvent(&code, &parameter) || code != COMM_CALL_IND) return;
    CommunicationBaseClass* accepted = nullptr;
    if (!listener_->Accept(&accepted, kAcceptedKey)) {
        DebugPrintLevel(0, "PeerServerC: accept failed\n");
        return;
    }
    auto session = std::make_unique<PeerSessionC>(static_cast<TCPConnectionClass*>(accepted), config_, log_,
                                                  nextLinkKey_, ended_);
    // The first session gets 0x70000000 and the second 0x70000010, so the first one's keys, which
    // end at 0x70000008, never meet the second's.
    nextLinkKey_ += kLinkKeyStep;
    PeerSessionC* added = session.get();
    ++sessionCount_;
    ++sessionsAccepted_;
    {
        std::lock_guard<std::mutex> guard(sessionsLock_);
        // The pointer and the saved words change under one lock, so a caller cannot get an earlier
        // session's words once a newer one is listed.
        newest_ = added;
        newestWords_ = WordsC();
        sessions_.push_back(std::move(session));
    }
    // Only this thread destroys sessions, so the session is still there.
    if (!added->Start()) DebugPrintLevel(0, "PeerServerC: the session's thread did not start\n");
}

// A session's thread posts ended_ as its last step; the sessions are joined
// and destroyed here, on the server's thread, never on their own.
void PeerServerC::FreeEndedSessions() {
    ended_.Clear();  // before the scan: a session ending during it posts again
    std::vector<std::unique_ptr<PeerSessionC>> ended;
    {
        std::lock_guard<std::mutex> guard(sessionsLock_);
        for (std::unique_ptr<PeerSessionC>& session : sessions_) {
            if (!session->Finished()) continue;
            if (session.get() == newest_) {
                // The words are copied out before the session is destroyed, and GetSessionWords
                // falls back to the copy once newest_ is null.
                newestWords_.known = session->GetSessionWords(&newestWords_.word1, &newestWords_.word2);
                newest_ = nullptr;
            }
            ended.push_back(std::move(session));
        }
        std::erase(sessions_, nullptr);
    }
    const int count = static_cast<int>(ended.size());
    ended.clear();  // outside the lock: the tests' calls need not wait for the threads' ends
    // Lowered only after the destructors have joined the threads, so a session still being torn
    // down is counted.
    sessionCount_ -= count;
}
