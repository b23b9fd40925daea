/*
 * Checks the encoder and decoder against each other and against fixed texts, then checks what the
 * decoder refuses.
 */
#include "storage/Base64Url.h"

#include <gtest/gtest.h>

namespace {

// RFC 4648 vectors without padding, and the two characters of the URL alphabet.
TEST(Base64Url, KnownVectorsBothWays) {
    // The last case gives the 6-bit values 62, 63, 62, 63, which are '-' and '_' in the URL
    // alphabet.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg"},         {"fo", "Zm8"},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "-_-_"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64Url::encode(bytes), text);
        std::string decoded;
        EXPECT_TRUE(Base64Url::decode(text, decoded)) << text;
        EXPECT_EQ(decoded, bytes) << text;
    }
}

TEST(Base64Url, RefusesOtherAlphabetsPaddingAndImpossibleLengths) {
    std::string decoded;
    // "Zm9vY" leaves one character over after a group of four: 6 bits, too few for a byte.
    for (const char* text : {"Zm9v+A", "Zm9v/A", "Zg==", "Zm9vY", "Zm 9"}) {
        EXPECT_FALSE(Base64Url::decode(text, decoded)) << text;
    }
}

}  // namespace
