/*
 * Logs a user in to a server over a link stack and hands back the two session words of the login.
 * The constructor only takes in the settings; Connect checks them, brings up the stack and runs
 * the login, stops at the first step that fails and leaves its text in errorText_. One wait bound,
 * which an environment variable can replace, serves both the stack and the login. The object owns
 * the stack, so it must outlive every user of its link.
 */
#include "ParamToolConnectionC.h"

#include <climits>
#include <cstdlib>

#include "ToolSettings.h"
#include "net/client/OUAPClientC.h"
#include "net/link/OEPLinkC.h"
#include "net/secure/YSSSettings.h"

namespace {

constexpr uintptr_t kResultKey = 1;
constexpr uint16_t kAuthenticationPort = 0;
constexpr uint32_t kTextMax = 255;
// The client bounds each of its three waits; the holder allows a little more.
constexpr uint32_t kLoginMarginMs = 1000;

// The link options of the tool: the link's defaults, byte 7 = 4, and YSS when asked for.
OEPOptionsC ToolLinkOptions(uint8_t secure) {
    OEPOptionsC options(4091, 255, 0, 60000, 0, 1, 7, 0, 0, "", 1, 0, 0, 0, 0, 0, 0, 500, 2, 0x7fffffff);
    options.configWord7 = 4;
    // Only the value 1 asks for YSS, and CheckSettings tests for the same value before it looks at
    // the keys.
    if (secure == 1) options.secure = 1;
    return options;
}

// The wait bound from the environment; false with a message when it is malformed.
bool WaitFromEnvironment(uint32_t* ms, StringC* error) {
    const char* text = getenv(ParamToolConnectionC::kWaitVariable);
    // An unset or empty variable leaves *ms as the caller had it and is no error.
    if (text == nullptr || *text == '\0') return true;
    char* end = nullptr;
    const long long value = strtoll(text, &end, 10);
    // For 12x end stops at the x, and for abc it stays at the start, so both are refused. A number
    // too large for long long comes back as its maximum and fails the INT_MAX test.
    if (*end != '\0' || value < 1 || value > INT_MAX) {
        *error = StringC::Format("%s must be a number of milliseconds from 1 to %d", ParamToolConnectionC::kWaitVariable,
                                 INT_MAX);
        return false;
    }
    *ms = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

ParamToolConnectionC::ParamToolConnectionC(const char* address, const char* user, const char* password,
                                           uint8_t secure)
    : address_(address), user_(user), password_(password), secure_(secure) {
    // A constructor has no result to return, so a malformed setting is kept as text and reported
    // by CheckSettings when Connect is called.
    WaitFromEnvironment(&waitMs_, &waitSettingError_);
    stack_.SetProgress([](const char* line) { VerbosePrintf("%s\n", line); });
}

// The login client was built on the link of stack_, so it goes while the stack still exists.
ParamToolConnectionC::~ParamToolConnectionC() { loginClient_.reset(); }

bool ParamToolConnectionC::Connect(uint32_t* sessionWord1, uint32_t* sessionWord2) {
    if (!CheckSettings()) return false;
    if (!stack_.Connect(address_, ToolLinkOptions(secure_), waitMs_)) return Fail(stack_.GetErrorText());
    return LogIn(sessionWord1, sessionWord2);
}

// Malformed settings, and texts that the login could only send cut, are
// refused before anything is sent.
bool ParamToolConnectionC::CheckSettings() {
    if (!waitSettingError_.IsNull()) return Fail(waitSettingError_);
    if (waitMs_ == 0) return Fail("The wait time-out must be at least 1 ms");
    // Both values are thrown away: the calls only show whether the keys can be had from the
    // settings, so that a failure comes before the link is opened.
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

bool ParamToolConnectionC::LogIn(uint32_t* sessionWord1, uint32_t* sessionWord2) {
    loginClient_ = std::make_unique<OUAPClientC>(kResultKey, stack_.Link(), kAuthenticationPort);
    OUAPLoginDataC data;
    // Taken from the client, changed and set again, so the fields not touched here keep the
    // client's own values.
    loginClient_->GetLoginData(data);
    data.credentials.Assign(LoginCredentialsC(user_, password_));
    data.responseTimeout = waitMs_;
    loginClient_->SetLoginData(data);
    VerbosePrintf("Starting authentication\n");
    loginClient_->StartAuthentication();
    // With a wait of 5000 ms the bound is 16000 ms. Three times the largest wait does not fit 32
    // bits, so the sum is made in 64 bits and then capped at INT_MAX for the int argument.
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
    // The low error word is looked at only for OUAPC_FAILED; any other result is reported by its
    // number.
    if (result != OUAPC_FAILED) return StringC::Format("Unexpected login result %u", result);
    if (errorLow == OUAPC_ERR_NO_CLEAR_PASSWORD)
        return "Login failure: the server asked for the password in clear, which is sent only over YSS";
    return "Login failure";
}

// Returns false so that a failing step can store its text and leave in one statement.
bool ParamToolConnectionC::Fail(const StringC& text) {
    errorText_ = text;
    return false;
}
