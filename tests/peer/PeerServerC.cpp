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
constexpr int kBackOffMs = 100;

}  // namespace

PeerServerC::PeerServerC(const PeerConfigC& config)
    : config_(config), winSock_(std::make_unique<WinSockClass>()) {
    winSock_->GetBindAddress() = kLoopback;
    listener_ = std::make_unique<TCPConnectionClass>(*winSock_, KEY_LISTENER);
}

PeerServerC::~PeerServerC() {
    stop_.Post();
    WaitForExit(INFINITE);
    waitSet_.Remove(&stop_);
    waitSet_.Remove(listener_->GetHandle());
    sessions_.clear();
    listener_.reset();
    winSock_.reset();
}

bool PeerServerC::Start() {
    if (started_ || (config_.secure && !InstallPeerSecureChannel())) return false;
    TCPConnectionOptionsC options;
    listener_->GetOptions(&options);
    options.listenPort = config_.port;
    listener_->SetOptions(&options);
    TCPConnectionInfoC info{};
    if (!listener_->Listen() || !listener_->GetConnectionInfo(&info)) return false;
    port_ = static_cast<uint16_t>(info.localPort);
    waitSet_.Add(&stop_);
    waitSet_.Add(listener_->GetHandle());
    started_ = ThreadClass::Start();
    return started_;
}

std::string PeerServerC::Address() const { return "127.0.0.1," + std::to_string(port_); }

int PeerServerC::SessionCount() {
    std::lock_guard<std::mutex> guard(sessionsLock_);
    return static_cast<int>(sessions_.size());
}

bool PeerServerC::GetSessionWords(uint32_t* word1, uint32_t* word2) {
    std::lock_guard<std::mutex> guard(sessionsLock_);
    return !sessions_.empty() && sessions_.back()->GetSessionWords(word1, word2);
}

void PeerServerC::Run() {
    for (;;) {
        if (waitSet_.WaitForAny(INFINITE) != 3) {
            stop_.Wait(kBackOffMs);
            continue;
        }
        if (waitSet_.GetSignaled() == KEY_STOP) return;
        AcceptCall();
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
                                                  nextLinkKey_);
    nextLinkKey_ += kLinkKeyStep;
    session->Start();
    std::lock_guard<std::mutex> guard(sessionsLock_);
    sessions_.push_back(std::move(session));
}
