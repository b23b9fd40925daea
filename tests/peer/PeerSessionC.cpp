/*
 * Runs one accepted connection from link start to disconnect. The constructor builds the link, the
 * login responder and the database service on the connection, or holds the bare connection when
 * the link is to stay silent. Run then waits on one set of events and passes each by its key to
 * the part that owns it. Losing the link or connection, or a stop, ends the loop, after which the
 * service is stopped and the owner is told.
 */
#include "PeerSessionC.h"

#include "PeerSecureChannel.h"
#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "net/link/OEPLinkC.h"
#include "net/transport/TCPConnectionClass.h"

namespace {


OEPOptionsC PeerLinkOptions(bool secure) {
    OEPOptionsC options;
    options.configWord7 = 4;
    options.secure = secure ? 1 : 0;
    return options;
}

}  // namespace

PeerSessionC::PeerSessionC(TCPConnectionClass* tcp, const PeerConfigC& config, PeerLogC& log, uintptr_t linkKey,
                           EventClass& ended)
    : config_(config), log_(log), tcp_(tcp), ended_(ended) {
    waitSet_.Add(&stop_);
    // In this mode link_, login_ and oap_ stay null, which is why the later code tests them before
    // use.
    if (config_.linkSilent) {
        stack_.Hold(std::unique_ptr<TCPConnectionClass>(tcp));
        waitSet_.Add(tcp_->GetHandle());  // only the connection tells when the client has gone
        return;
    }
    if (config_.secure) stack_.SetSecureMaker(CreatePeerSecureChannel);
    stack_.Adopt(std::unique_ptr<TCPConnectionClass>(tcp), linkKey, PeerLinkOptions(config_.secure));
    link_ = stack_.Link();
    login_ = std::make_unique<PeerLoginResponderC>(link_, config_.users, config_.script, log_);
    oap_ = std::make_unique<PeerOapServiceC>(
        link_, config_, log_, [this](uint32_t* word1, uint32_t* word2) { return GetSessionWords(word1, word2); },
        [this] { tcp_->Close(); });
    waitSet_.Add(link_->GetHandle());
    waitSet_.Add(login_->GetHandle());
    // Add gives 0 on success; the flag records whether the handle is in the set and so has to be
    // removed later.
    oapWaited_ = waitSet_.Add(oap_->GetHandle()) == 0;
}

// The thread is joined before the wait set is taken apart. The service and the responder are
// destroyed here because both hold the link, which belongs to stack_ and goes later with the
// members.
PeerSessionC::~PeerSessionC() {
    running_ = false;
    stop_.Post();
    WaitForExit(INFINITE);
    waitSet_.Remove(&stop_);
    if (link_) {
        waitSet_.Remove(link_->GetHandle());
        waitSet_.Remove(login_->GetHandle());
    } else {
        waitSet_.Remove(tcp_->GetHandle());
    }
    if (oapWaited_) waitSet_.Remove(oap_->GetHandle());
    oap_.reset();
    login_.reset();
}

void PeerSessionC::Run() {
    if (link_) link_->Connect(nullptr);
    bool up = true;
    while (running_ && up) {
        if (waitSet_.WaitForAny(INFINITE) != 3) {
            stop_.Wait(kBackOffMs);
            continue;
        }
        const uintptr_t key = waitSet_.GetSignaled();
        if (key == KEY_STOP) break;
        if (link_ && key == link_->Key()) {
            up = HandleLinkEvent();
        } else if (!link_ && key == tcp_->Key()) {
            up = HandleConnectionEvent();
        } else if (login_ && key == login_->GetHandle()->GetKey()) {
            login_->HandleChannelEvent();
        } else if (oapWaited_ && key == oap_->GetHandle()->GetKey()) {
            HandleServiceEvent();
        }
    }
    if (oap_) oap_->Stop();  // a client that has gone leaves no transaction open
    // Set before the post: the owner clears its event and then scans Finished(), so with the order
    // reversed it could wake, find this session unfinished and not be woken for it again.
    finished_ = true;
    ended_.Post();  // the last touch of this object: the owner may destroy it from now on
}

bool PeerSessionC::HandleLinkEvent() {
    uint32_t code = COMM_NONE;
    uint8_t parameter = 0;
    // A wake-up without an event to fetch leaves the session up.
    if (!link_->GetCommEvent(&code, &parameter)) return true;
    if (code == COMM_CONNECT) {
        online_ = true;
        // The ports are opened only now that the link is online. A port that cannot listen is
        // traced and the session goes on without it.
        if (!login_->Listen()) DebugPrintLevel(0, "PeerSessionC: cannot listen on port %d\n", PeerLoginResponderC::kPort);
        if (!oap_->Listen()) DebugPrintLevel(0, "PeerSessionC: cannot listen on port %d\n", PeerOapServiceC::kPort);
    } else if (code == COMM_DISCONECTED) {
        online_ = false;
        return false;
    }
    return true;
}

bool PeerSessionC::HandleConnectionEvent() {
    uint32_t code = COMM_NONE;
    uint8_t parameter = 0;
    return !tcp_->GetCommEvent(&code, &parameter) || code != COMM_DISCONECTED;
}

// Once the service's engine runs on port 11, it alone takes the channel's events.
void PeerSessionC::HandleServiceEvent() {
    if (!oap_->HandleChannelEvent()) return;
    waitSet_.Remove(oap_->GetHandle());
    // Keeps the loop from using the handle again and the destructor from removing it a second
    // time.
    oapWaited_ = false;
}

bool PeerSessionC::GetSessionWords(uint32_t* word1, uint32_t* word2) {
    return login_ && login_->GetSessionWords(word1, word2);
}
