#pragma once

#include <cstdint>
#include <memory>

#include "foundation/StringC.h"
#include "net/client/RemoteStackC.h"

class OEPLinkC;
class OUAPClientC;

// The protocol stack of --db-type oap, built synchronously on the caller's
// thread: the remote stack (TCP connection, OEP link over YSS or a plain
// channel) and the OUAP login. Each layer runs its own threads; the holder
// keeps them alive and tears them down in reverse order. Every wait is bounded.
class ParamToolConnectionC {
public:
    // Names the bound of each wait in ms, when set.
    static constexpr const char* kWaitVariable = "ORDOPARAM_OAP_WAIT_MS";
    static constexpr uint32_t kDefaultWaitMs = 90000;

    ParamToolConnectionC(const char* address, const char* user, const char* password, uint8_t secure);
    ~ParamToolConnectionC();
    ParamToolConnectionC(const ParamToolConnectionC&) = delete;
    ParamToolConnectionC& operator=(const ParamToolConnectionC&) = delete;

    // Connects, brings the link up and logs in; true with the two session
    // words of the login, else false with the error text set.
    bool Connect(uint32_t* sessionWord1, uint32_t* sessionWord2);
    StringC GetErrorText() const { return errorText_; }
    // Null until Connect has built the link.
    OEPLinkC* GetLink() const { return stack_.Link(); }

    // The bound of the TCP connect, of the link's start and of each answer of
    // the login (the login as a whole gets three of them); 0 is refused.
    void SetWaitTimeout(uint32_t ms) { waitMs_ = ms; }
    uint32_t GetWaitTimeout() const { return waitMs_; }

    // The error text of a login that did not succeed: the client's result and its error code.
    static StringC LoginFailureText(uint32_t result, uint32_t errorLow);

private:
    bool CheckSettings();
    bool LogIn(uint32_t* sessionWord1, uint32_t* sessionWord2);
    bool Fail(const StringC& text);

    // Members are destroyed in reverse order: the login client before the stack.
    RemoteStackC stack_;
    std::unique_ptr<OUAPClientC> loginClient_;
    StringC address_;
    StringC user_;
    StringC password_;
    uint8_t secure_;
    StringC errorText_;
    uint32_t waitMs_ = kDefaultWaitMs;
    StringC waitSettingError_;
};
