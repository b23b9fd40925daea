#pragma once

#include <string>
#include <string_view>

// Base64 with the URL alphabet ('-', '_') and no padding, so an encoded value
// fits a URI query as it stands.
class Base64Url {
public:
    static std::string encode(std::string_view bytes);
    // False for a character outside the alphabet or an impossible length.
    static bool decode(std::string_view text, std::string& bytes);
};
