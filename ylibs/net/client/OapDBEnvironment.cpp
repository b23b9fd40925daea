/*
 * Opens a channel to the database service, runs a remote-call object on it and authenticates that
 * with the login's session words. Init builds these in the order channel, remote-call object,
 * authentication, and teardown runs the other way, because the remote-call object works on the
 * channel. The link is borrowed and used again on release, so it must outlive this object.
 */
#include "net/client/OapDBEnvironment.h"

#include <algorithm>
#include <new>

#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "net/client/OAPClientAuthenticate.h"
#include "net/client/OrdoOapUniparamAPI.h"
#include "net/link/OEPLinkC.h"
#include "net/rpc/YRPCClass.h"
#include "net/transport/ChannelClass.h"
#include "net/transport/CommEvents.h"

namespace {

void Trace(const char* text) { DebugPrintLevelMask(4, TRACE_MASK_OAP, "OapDBEnvironment::%s\n", text); }

}  // namespace

OapDBEnvironment::~OapDBEnvironment() {
    Trace("~OapDBEnvironment IN ");
    // The remote-call object goes first, while the channel it is connected to still exists.
    StopRpc();
    ReleaseChannel();
    version_ = "";
    Trace("~OapDBEnvironment OUT ");
}

// Returns false so that a failing step can record its error and return in one statement.
bool OapDBEnvironment::Fail(const char* text) {
    errorCode_ = kErrorCode;
    errorText_ = text;
    return false;
}

// The session words are credentials of the link: the trace leaves them out.
bool OapDBEnvironment::Init(OEPLinkC* link, uint32_t sessionWord1, uint32_t sessionWord2, bool skipAuthentication) {
    Trace("Init IN (*:*)");
    link_ = link;
    bool result = OpenChannel();
    if (result) {
        rpc_ = new (std::nothrow) YRPCClass(kHandlerThreads, kFirstPieceSize);
        if (rpc_ == nullptr) {
            ReleaseChannel();
            result = Fail("Memory allocation error");
        }
    }
    if (result) {
        rpc_->Connect(channel_);
        if (!skipAuthentication) {
            // With the default of 90000 ms the cap of 20000 applies; a setting of 5000 is used as
            // it is.
            const int wait = static_cast<int>(std::min<uint32_t>(waitMs_, kAuthenticationWaitMs));
            const uint32_t code = OAPClientAuthenticate(rpc_, sessionWord1, sessionWord2, wait);
            DebugPrintLevelMask(4, TRACE_MASK_OAP, "OapDBEnvironment::Init Authentication result: %s\n",
                                OasMgmtResultName(code));
            if (code != oas_mgmt_Success) {
                // A refused channel is of no use to later calls, so both objects go and GetRpc
                // returns null again.
                StopRpc();
                ReleaseChannel();
                result = Fail("Communication channel authentication failed");
            }
        }
    }
    if (result) {
        // Clears what an earlier failed attempt may have left behind.
        errorText_ = "";
        errorCode_ = 0;
        version_ = "1.3";
    }
    DebugPrintLevelMask(4, TRACE_MASK_OAP, "OapDBEnvironment::Init OUT:  result=%d\n", result ? 1 : 0);
    return result;
}

bool OapDBEnvironment::OpenChannel() {
    channel_ = link_ != nullptr ? new (std::nothrow) ChannelClass(0, CH_MODE_MESSAGE, kChannelSize) : nullptr;
    // A null link also ends here, since channel_ is then null and the link is not touched. A
    // channel that was not registered is deleted directly, without ReleaseChannel.
    if (channel_ == nullptr || !link_->RegisterChannel(channel_)) {
        delete channel_;
        channel_ = nullptr;
        return Fail("Memory allocation error");
    }
    OEPOpenRequestC request{kPort, OEP_OPEN_CALL};
    // channel_ keeps pointing to it, so the destructor still releases it from the link and deletes
    // it.
    if (!channel_->Open(&request)) return Fail("Memory allocation error");  // stays registered
    if (WaitOpened()) return true;
    ReleaseChannel();
    return Fail("Could not connect to server");
}

// One channel event within the wait; it must be the opening.
bool OapDBEnvironment::WaitOpened() {
    // The poll takes an int; without the cap, a setting above INT32_MAX would turn negative.
    const int wait = static_cast<int>(std::min<uint32_t>(waitMs_, INT32_MAX));
    if (PollWaitOne(channel_->GetHandle()->GetHandle(), wait) != 3) return false;
    uint32_t parameter = 0;
    return channel_->GetEvent(&parameter) == CH_OPENED;
}

// Call it after a successful Init, as rpc_ is null before that. The object works on rpc_, which
// the destructor deletes, so it must not be used after this environment is gone. A later
// SetWaitTimeout does not reach it.
OrdoOapUniparamAPI* OapDBEnvironment::CreateUniparamAPI() {
    OrdoOapUniparamAPI* api = new (std::nothrow) OrdoOapUniparamAPI(rpc_);
    if (api != nullptr) api->SetResultWait(static_cast<int>(std::min<uint32_t>(waitMs_, INT32_MAX)));
    return api;
}

void OapDBEnvironment::StopRpc() {
    if (rpc_ == nullptr) return;
    // Shut down before the delete, so that the object is stopped before its memory goes.
    rpc_->Shutdown(true);
    delete rpc_;
    rpc_ = nullptr;
}

void OapDBEnvironment::ReleaseChannel() {
    if (channel_ == nullptr) return;
    // The link lets go of the channel before it is closed and deleted, so it is not left with a
    // dangling pointer.
    if (link_ != nullptr) link_->ReleaseChannel(channel_);
    channel_->Close();
    delete channel_;
    channel_ = nullptr;
}
