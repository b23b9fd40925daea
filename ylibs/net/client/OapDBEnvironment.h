#pragma once

#include <cstdint>

#include "foundation/StringC.h"

class ChannelClass;
class OEPLinkC;
class OrdoOapUniparamAPI;
class YRPCClass;

// The server's database service for a logged-in client: a call-mode channel
// on link port 11 with a remote-call object on it, authenticated with the
// session words of the login. Hands out parameter-database API objects that
// run on that object. Runs on its caller's thread.
class OapDBEnvironment {
public:
    static constexpr uint16_t kPort = 11;
    static constexpr uint32_t kChannelSize = 28672;
    static constexpr unsigned kHandlerThreads = 4;
    static constexpr unsigned kFirstPieceSize = 4096;
    static constexpr int kAuthenticationWaitMs = 20000;
    static constexpr uint32_t kErrorCode = 6;

    OapDBEnvironment() = default;
    virtual ~OapDBEnvironment();
    OapDBEnvironment(const OapDBEnvironment&) = delete;
    OapDBEnvironment& operator=(const OapDBEnvironment&) = delete;

    // Opens port 11 on the link, starts the remote-call object and, unless
    // skipped, authenticates the channel; false with the error text set.
    bool Init(OEPLinkC* link, uint32_t sessionWord1, uint32_t sessionWord2, bool skipAuthentication);
    // A new API object on the remote-call object, owned by the caller, with
    // the wait bound for each answer; null without memory.
    OrdoOapUniparamAPI* CreateUniparamAPI();

    // Bounds the wait for port 11 to open, for each answer of the
    // authentication (which never waits longer than kAuthenticationWaitMs)
    // and for each answer to the API objects handed out afterwards.
    void SetWaitTimeout(uint32_t ms) { waitMs_ = ms; }

    const StringC& GetVersion() const { return version_; }
    const StringC& GetErrorText() const { return errorText_; }
    uint32_t GetErrorCode() const { return errorCode_; }
    YRPCClass* GetRpc() const { return rpc_; }

private:
    bool Fail(const char* text);
    bool OpenChannel();
    bool WaitOpened();
    void StopRpc();
    void ReleaseChannel();

    OEPLinkC* link_ = nullptr;
    ChannelClass* channel_ = nullptr;
    YRPCClass* rpc_ = nullptr;
    StringC version_;
    StringC errorText_;
    uint32_t errorCode_ = 0;
    uint32_t waitMs_ = 90000;
};
