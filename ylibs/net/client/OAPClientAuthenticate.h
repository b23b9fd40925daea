#pragma once

#include <cstdint>

class YRPCClass;

// Management result codes of the server.
enum OasMgmtResultE : uint32_t {
    oas_mgmt_Success = 0,
    oas_mgmt_DecodeError = 1,
    oas_mgmt_IllegalCommand = 2,
    oas_mgmt_AccessDenied = 3,
    oas_mgmt_FatalError = 4,
};

// Name of an oas_mgmt_ code; "oas_mgmt_ILLEGAL_RESPONSE_CODE" for any other value.
const char* OasMgmtResultName(const uint32_t& code);

// The channel authentication: object 0, method 0, with the two session words
// of the login. The server's management code, or oas_mgmt_FatalError when the
// call fails or no decodable answer comes within waitMs per result.
uint32_t OAPClientAuthenticate(YRPCClass* rpc, uint32_t sessionWord1, uint32_t sessionWord2, int waitMs = 20000);
