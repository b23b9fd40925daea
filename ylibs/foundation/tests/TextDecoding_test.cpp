/*
 * Tests that TextHeadFromBytes yields exactly the front of the text TextFromBytes makes of the
 * same bytes, so that asking for a short head never changes the characters in it.
 */
#include "foundation/TextDecoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The whole text decides how it is read, however few characters are kept.
TEST(TextDecoding, TheWholeTextDecidesWhatTheKeptCharactersAre) {
    const std::string ae = "\xC3\xA4", euro = "\xE2\x82\xAC";
    struct Case {
        const char* name;
        std::string bytes;
        int chars;
        std::string kept;
    };
    // With a stray 0xFF at the end the bytes are not UTF-8, so each one becomes a character of its
    // own: C3 turns into C3 83 and A4 into C2 A4. Five characters are thus two and a half of the
    // original pairs.
    const Case cases[] = {
        {"UTF-8, shorter", "a" + ae, 5, "a" + ae},
        {"UTF-8, cut after whole characters", Repeat(euro, 10), 4, Repeat(euro, 4)},
        {"not UTF-8 at the end", Repeat(ae, 10) + "\xFF", 5, "\xC3\x83\xC2\xA4\xC3\x83\xC2\xA4\xC3\x83"},
        {"a lead byte at the end", Repeat(ae, 10) + "\xC3", 2, "\xC3\x83\xC2\xA4"},
        {"ASCII", "abcdef", 3, "abc"},
        {"empty", "", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int length = static_cast<int>(c.bytes.size());
        EXPECT_STREQ(TextHeadFromBytes(c.bytes.data(), length, c.chars).CStr(), c.kept.c_str());
        const StringC whole = TextFromBytes(c.bytes.data(), length);
        EXPECT_EQ(std::string(whole.CStr()).substr(0, c.kept.size()), c.kept);
    }
}

}  // namespace
