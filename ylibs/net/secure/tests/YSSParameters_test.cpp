/*
 * Checks how a parameter block packs its flags into a one-byte word, when two blocks count as
 * compatible, and how a secret becomes the key. Default blocks are the baseline: tests move a few
 * fields and watch the word or the verdict. IsCompatible takes the local block, then the remote
 * one, and returns 1 or 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "net/secure/YSSParametersC.h"

namespace {

YSSParametersC Block(uint32_t allows, uint32_t required) {
    YSSParametersC block;
    block.AllowsOption = allows;
    block.RequiresOption = required;
    return block;
}

}  // namespace

TEST(YSSParameters, DefaultsAndTheirWord) {
    YSSParametersC block;
    EXPECT_EQ(block.EncryptData, 1u);
    EXPECT_EQ(block.MaxDataSize, 8192u);
    EXPECT_EQ(block.ConnectTimeoutSeconds, 3u);
    EXPECT_EQ(block.ConnectLimit, 20u);
    EXPECT_EQ(block.PhaseTimeoutSeconds, 30u);
    EXPECT_EQ(block.ReceiveBufferSize, 16384u);
    EXPECT_EQ(block.RSAKeyBits, 2048u);
    EXPECT_EQ(block.GetParametersWord(), 0x46);
    YSSParametersC other;
    other.EncryptData = 0;
    other.CrossFlagA = 0;
    other.ModeByte = 1;
    other.HighSecurity = 0;
    // These four fields were moved off their defaults first, so the checks pass only if the word
    // writes each one.
    other.SetParametersWord(0x46);
    EXPECT_EQ(other.EncryptData, 1u);
    EXPECT_EQ(other.CrossFlagA, 1u);
    EXPECT_EQ(other.ModeByte, 0);
    EXPECT_EQ(other.HighSecurity, 1);
}

TEST(YSSParameters, WordBitsRoundTrip) {
    for (unsigned word = 0; word < 0x80; ++word) {
        // A fresh block starts at 0x46, so word 0 also proves that bits get cleared.
        YSSParametersC block;
        block.SetParametersWord(static_cast<uint8_t>(word));
        EXPECT_EQ(block.GetParametersWord(), word);
    }
    YSSParametersC block;
    block.SetParametersWord(0xFF);
    EXPECT_EQ(block.GetParametersWord(), 0x7F);  // bit 7 is never set
}

TEST(YSSParameters, CompatibilityFollowsTheTable) {
    const int ok[16] = {1, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1};
    for (int row = 0; row < 16; ++row) {
        // Row bits from high to low: local allows, local requires, remote allows, remote requires.
        // Whatever one side requires the other must allow: row 9 (1001) passes, row 4 (0100)
        // fails.
        const YSSParametersC local = Block(row >> 3 & 1, row >> 2 & 1);
        const YSSParametersC remote = Block(row >> 1 & 1, row & 1);
        EXPECT_EQ(YSSParametersC::IsCompatible(local, remote), static_cast<uint32_t>(ok[row])) << "row " << row;
    }
    EXPECT_EQ(YSSParametersC::IsCompatible(Block(2, 0), Block(0, 0)), 0u);  // no row matches
}

TEST(YSSParameters, CompatibilityChecksTheOtherFlagsFirst) {
    YSSParametersC local, remote;
    EXPECT_EQ(YSSParametersC::IsCompatible(local, remote), 1u);
    remote.EncryptData = 0;
    EXPECT_EQ(YSSParametersC::IsCompatible(local, remote), 0u);
    // Back to defaults, so that ModeByte is the only difference.
    remote = YSSParametersC();
    remote.ModeByte = 1;
    EXPECT_EQ(YSSParametersC::IsCompatible(local, remote), 0u);
    YSSParametersC none;
    none.CrossFlagA = none.CrossFlagB = 0;
    EXPECT_EQ(YSSParametersC::IsCompatible(none, none), 0u);
    EXPECT_EQ(YSSParametersC::IsCompatible(local, none), 0u);
    YSSParametersC crossA;
    crossA.CrossFlagB = 0;
    YSSParametersC crossB;
    crossB.CrossFlagA = 0;
    // One side's CrossFlagA has to meet the other's CrossFlagB; crossA against itself offers no B.
    EXPECT_EQ(YSSParametersC::IsCompatible(crossA, crossB), 1u);
    EXPECT_EQ(YSSParametersC::IsCompatible(crossA, crossA), 0u);
}

TEST(YSSParameters, KeyIsTheMD5OfTheSecret) {
    YSSParametersC block;
    ASSERT_TRUE(block.SetKeyFromData(reinterpret_cast<const uint8_t*>("abc"), 3));
    const uint8_t expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                  0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(0, std::memcmp(block.Key, expected, 16));
    // Both refusals must leave the earlier key in place, which the last comparison proves.
    EXPECT_FALSE(block.SetKeyFromData(reinterpret_cast<const uint8_t*>("xyz"), 0));
    EXPECT_FALSE(block.SetKeyFromData(nullptr, 3));
    EXPECT_EQ(0, std::memcmp(block.Key, expected, 16));
}
