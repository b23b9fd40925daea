#pragma once

#include <cstdint>

// How the test server answers logins on link port 0.
struct PeerLoginScriptC {
    // Method of the access confirmation: 0 clear password, 1 digest, anything else as it is.
    uint8_t method = 1;
    uint8_t variant = 0;
    // Answers with OUAP_ACCESS_CONF_EX and OUAP_AUTH_CONF_EX.
    bool extended = false;
    // Non-zero: every access is refused with this result.
    uint32_t accessRefusal = 0;
    // The result of a wrong password or an unknown user.
    uint32_t authRefusal = 1;
    // Never answers a login message.
    bool silent = false;
};
