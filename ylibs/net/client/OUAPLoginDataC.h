#pragma once

#include <cstdint>

#include "foundation/StringC.h"
#include "net/client/LoginCredentialsC.h"

// What one login needs: the link port of the authentication service, who
// logs in, the two texts of the access request and the answer time-out.
class OUAPLoginDataC {
public:
    static constexpr uint32_t kDefaultResponseTimeout = 90000;

    // credentials null: an empty user and password.
    explicit OUAPLoginDataC(uint16_t port = 0, const LoginCredentialsC* credentials = nullptr,
                            const StringC& firstText = "", const StringC& secondText = "",
                            uint32_t responseTimeout = kDefaultResponseTimeout);

    uint16_t port;
    LoginCredentialsC credentials;  // copied with Assign
    StringC firstText;
    StringC secondText;
    uint32_t responseTimeout;  // ms for each answer of the server
};
