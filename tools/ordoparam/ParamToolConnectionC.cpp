#include "ParamToolConnectionC.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "ToolSettings.h"
#include "net/client/OUAPClientC.h"
#include "net/link/OEPLinkC.h"
#include "net/link/OEPLowerChannel.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSLinkChannel.h"
#include "net/secure/YSSSettings.h"
#include "net/transport/CBSC.h"
#include "net/transport/TCPConnectionClass.h"
#include "net/transport/WinSockClass.h"

namespace {

constexpr uintptr_t kTcpKey = 0;
constexpr uintptr_t kLinkKey = 1;
constexpr uintptr_t kResultKey = 1;
constexpr uint16_t kAuthenticationPort = 0;
constexpr uint32_t kTextMax = 255;
// The client bounds each of its three waits; the holder allows a little more.
constexpr uint32_t kLoginMarginMs = 1000;

int WaitArgument(uint32_t ms) { return ms > INT_MAX ? INT_MAX : static_cast<int>(ms); }

// The link options of the tool: the link's defaults, byte 7 = 4, and YSS when asked for.
OEPOptionsC ToolLinkOptions(uint8_t secure) {
    OEPOptionsC options(4091, 255, 0, 60000, 0, 1, 7, 0, 0, "", 1, 0, 0, 0, 0, 0, 0, 500, 2, 0x7fffffff);
    options.configWord7 = 4;
    if (secure == 1) options.secure = 1;
    return options;
}

// The wait bound from the environment; false with a message when it is malformed.
bool WaitFromEnvironment(uint32_t* ms, StringC* error) {
    const char* text = getenv(ParamToolConnectionC::kWaitVariable);
    if (text == nullptr || *text == '\0') return true;
    char* end = nullptr;
    const long long value = strtoll(text, &end, 10);
    if (*end != '\0' || value < 1 || value > INT_MAX) {
        *error = StringC::Format("%s must be a number of milliseconds from 1 to %d", ParamToolConnectionC::kWaitVariable,
                                 INT_MAX);
        return false;
    }
    *ms = static_cast<uint32_t>(value);
    return true;
}

// The secure channel the link constructor made on this thread, for its error text.
thread_local YSSChannelClass* t_createdSecureChannel = nullptr;

ChannelBaseClass* CreateSecureChannel(uintptr_t key) {
    ChannelBaseClass* channel = YSSLinkCreate(key);
    t_createdSecureChannel = static_cast<YSSChannelClass*>(channel);
    return channel;
}

// The link makes its secure lower channel through these operations.
void InstallSecureChannel() {
    static std::once_flag once;
    std::call_once(once, [] {
        OEPSecureChannelOpsC ops;
        ops.create = CreateSecureChannel;
        ops.takeResult = YSSLinkTakeResult;
        ops.lastError = YSSLinkLastError;
        SetOEPSecureChannelOps(ops);
    });
}

}  // namespace

ParamToolConnectionC::ParamToolConnectionC(const char* address, const char* user, const char* password,
                                           uint8_t secure)
    : winSock_(std::make_unique<WinSockClass>()),
      tcp_(std::make_unique<TCPConnectionClass>(*winSock_, kTcpKey)),
      tcpConnector_(std::make_unique<CBSC>(tcp_.get(), kTcpKey)),
      address_(address),
      user_(user),
      password_(password),
      secure_(secure) {
    WaitFromEnvironment(&waitMs_, &waitSettingError_);
}

ParamToolConnectionC::~ParamToolConnectionC() {
    loginClient_.reset();
    linkConnector_.reset();
    link_.reset();
    tcpConnector_.reset();
    tcp_.reset();
    winSock_.reset();
}

bool ParamToolConnectionC::Connect(uint32_t* sessionWord1, uint32_t* sessionWord2) {
    if (!CheckSettings()) return false;
    VerbosePrintf("Connecting to %s\n", address_.CStr());
    if (!ConnectTcp()) return false;
    VerbosePrintf("Connected\n");
    if (!StartLink()) return false;
    VerbosePrintf("OEP connection established\n");
    linkConnector_.reset();
    return LogIn(sessionWord1, sessionWord2);
}

// Malformed settings, and texts that the login could only send cut, are
// refused before anything is sent.
bool ParamToolConnectionC::CheckSettings() {
    if (!waitSettingError_.IsNull()) return Fail(waitSettingError_);
    if (waitMs_ == 0) return Fail("The wait time-out must be at least 1 ms");
    uint8_t frameKey[YSS_FRAME_KEY_VALUE_SIZE];
    uint32_t streamKey = 0;
    StringC error;
    if (secure_ == 1 && (!YSSFrameKeyValue(frameKey, &error) || !YSSInitialStreamKey(&streamKey, &error)))
        return Fail(error);
    if (static_cast<uint32_t>(user_.Length()) > kTextMax)
        return Fail(StringC::Format("User name is longer than %u bytes", kTextMax));
    if (static_cast<uint32_t>(password_.Length()) > kTextMax)
        return Fail(StringC::Format("Password is longer than %u bytes", kTextMax));
    return true;
}

bool ParamToolConnectionC::ConnectTcp() {
    tcpConnector_->SetWaitTimeout(WaitArgument(waitMs_));
    if (!tcpConnector_->Connect(address_.CStr())) return Fail("Network connection failed");
    return true;
}

bool ParamToolConnectionC::StartLink() {
    const OEPOptionsC options = ToolLinkOptions(secure_);
    if (secure_ == 1) InstallSecureChannel();
    t_createdSecureChannel = nullptr;
    link_ = std::make_unique<OEPLinkC>(kLinkKey, tcp_.get(), &options);
    secureChannel_ = std::exchange(t_createdSecureChannel, nullptr);
    linkConnector_ = std::make_unique<CBSC>(link_.get(), link_->Key());
    linkConnector_->SetWaitTimeout(WaitArgument(waitMs_));
    VerbosePrintf("Staring OEP connection\n");
    if (linkConnector_->Connect(nullptr)) return true;
    const uint32_t error = link_->GetLastError();
    if (error == OEP_ERR_NONE)
        return Fail(StringC::Format("OEP connection failed (no answer within %u ms)", waitMs_));
    StringC text = StringC("OEP connection failed (") + OEPErrorName(error) + ")";
    const bool secureError = error >= OEP_ERR_YSS && error <= OEP_ERR_YSS_COMMUNICATION_ERROR;
    if (secureError && secureChannel_) text += ": " + secureChannel_->GetLastErrorText();
    return Fail(text);
}

bool ParamToolConnectionC::LogIn(uint32_t* sessionWord1, uint32_t* sessionWord2) {
    loginClient_ = std::make_unique<OUAPClientC>(kResultKey, link_.get(), kAuthenticationPort);
    OUAPLoginDataC data;
    loginClient_->GetLoginData(data);
    data.credentials.Assign(LoginCredentialsC(user_, password_));
    data.responseTimeout = waitMs_;
    loginClient_->SetLoginData(data);
    VerbosePrintf("Starting authentication\n");
    loginClient_->StartAuthentication();
    const uint64_t loginBound = 3ull * waitMs_ + kLoginMarginMs;
    if (loginClient_->Wait(loginBound > INT_MAX ? INT_MAX : static_cast<int>(loginBound)) != 3)
        return Fail("Error waiting for authentication");
    const uint32_t result = loginClient_->GetResult();
    loginClient_->Clear();
    if (result == OUAPC_LOGGED_IN) {
        VerbosePrintf("Logged in\n");
        loginClient_->GetSessionValues(sessionWord1, sessionWord2);
        return true;
    }
    return Fail(LoginFailureText(result, loginClient_->GetErrorLow()));
}

StringC ParamToolConnectionC::LoginFailureText(uint32_t result, uint32_t errorLow) {
    if (result != OUAPC_FAILED) return StringC::Format("Unexpected login result %u", result);
    if (errorLow == OUAPC_ERR_NO_CLEAR_PASSWORD)
        return "Login failure: the server asked for the password in clear, which is sent only over YSS";
    return "Login failure";
}

bool ParamToolConnectionC::Fail(const StringC& text) {
    errorText_ = text;
    return false;
}
