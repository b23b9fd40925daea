/*
 * Checks the values from which both ends of a channel derive their stream key. An init string
 * carries a random value, a creation time and a keyed digest; the receiver decodes it, builds its
 * own from the decoded fields and compares the two. The two random values then go, with the shared
 * key, into a 32-byte message and into the 32-bit stream key. Expected bytes are written out to
 * pin the byte orders.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "AbcKey.h"
#include "foundation/BinaryBufferC.h"
#include "net/secure/YSSCrc32C.h"
#include "net/secure/YSSInitStringClass.h"
#include "net/secure/YSSStreamKeyMessageC.h"
#include "net/secure/YSSStreamKeys.h"
#include "net/transport/tests/TestBytes.h"

namespace {

using namespace nettest;
using yss_test::AbcKey;

Bytes Buffer(const BinaryBufferC& buffer) { return Bytes(buffer.Data(), buffer.Data() + buffer.Length()); }

}  // namespace

TEST(YSSInitString, EncodesValueTimeAndDigestLittleEndian) {
    YSSInitStringClass text(0x11223344, AbcKey(), 0x5F5E1000);
    EXPECT_EQ(YSSInitStringClass::EncodedSize(), 24);
    // Four bytes of value (0x11223344 as 44332211), four of time, then the 16-byte digest.
    EXPECT_EQ(Encoded(text), Hex("4433221100105e5f0ffb73bd0873567834b907959b90023c"));
}

TEST(YSSInitString, DecodedStringChecksAgainstItsDigest) {
    YSSInitStringClass sent(0xDEADBEEF, AbcKey(), 0);
    Bytes wire = Encoded(sent);
    YSSInitStringClass received(AbcKey());
    BinaryBufferC in(wire.data(), static_cast<unsigned>(wire.size()));
    ASSERT_EQ(received.DecodeFrom(in), 0);
    // Built from the decoded fields, so only a sender with the same key can have produced a
    // matching digest.
    YSSInitStringClass expected(received.RandomValue(), AbcKey(), received.CreationTime());
    EXPECT_TRUE(YSSInitStringClass::Compare(expected, received, 0));

    for (size_t at : {size_t{0}, size_t{5}}) {  // the value, the time
        Bytes changed = wire;
        changed[at] ^= 1;
        YSSInitStringClass tampered(AbcKey());
        BinaryBufferC bad(changed.data(), static_cast<unsigned>(changed.size()));
        // Decoding does not check the digest, so altered bytes still decode; only Compare exposes
        // them.
        ASSERT_EQ(tampered.DecodeFrom(bad), 0);
        YSSInitStringClass recomputed(tampered.RandomValue(), AbcKey(), tampered.CreationTime());
        EXPECT_FALSE(YSSInitStringClass::Compare(recomputed, tampered, 0)) << at;
    }
    uint8_t otherKey[16] = {7};
    YSSInitStringClass withOtherKey(received.RandomValue(), otherKey, received.CreationTime());
    EXPECT_FALSE(YSSInitStringClass::Compare(withOtherKey, received, 0));
}

TEST(YSSInitString, ToleranceBoundsTheAge) {
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    struct Case {
        uint32_t created;
        uint32_t tolerance;
        // Tolerance 0 turns the age check off. Otherwise the limit holds in both directions, so a
        // time 31 seconds ahead fails against 30 too.
        bool ok;
    } cases[] = {{now - 31, 0, true}, {now - 31, 30, false}, {now + 31, 30, false}, {now - 5, 30, true}};
    for (const Case& c : cases) {
        // Both strings are built alike, so their digests match and the age alone decides.
        YSSInitStringClass a(1, AbcKey(), c.created), b(1, AbcKey(), c.created);
        EXPECT_EQ(YSSInitStringClass::Compare(a, b, c.tolerance), c.ok) << c.created << " " << c.tolerance;
    }
}

TEST(YSSStreamKeyMessage, FieldsInTheirByteOrders) {
    uint8_t key[16];
    for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(i);
    auto message = CreateStreamKeyMessage(0x01020304, 0x05060708, key);
    ASSERT_TRUE(message);
    // The two numbers little-endian, the 16 key bytes, the sum 0x06080A0C little-endian
    // (0c0a0806), then the XOR 0x0404040C big-endian.
    EXPECT_EQ(Encoded(*message), Hex("0403020108070605000102030405060708090a0b0c0d0e0f0c0a08060404040c"));
    BinaryBufferC k1, k2, whole;
    ASSERT_TRUE(message->FirstHalf(k1));
    ASSERT_TRUE(message->SecondHalf(k2));
    ASSERT_TRUE(message->Whole(whole));
    // The cut after 16 bytes falls inside the key: bytes 0 to 7 go here, 8 to 15 open the second
    // half.
    EXPECT_EQ(Buffer(k1), Hex("04030201080706050001020304050607"));
    EXPECT_EQ(Buffer(k2), Hex("08090a0b0c0d0e0f0c0a08060404040c"));
    EXPECT_EQ(whole.Length(), 32u);
}

TEST(YSSStreamKeyMessage, EqualNumbersLeaveTheLastFourBytesZero) {
    auto message = CreateStreamKeyMessage(0xA1B2C3D4, 0xA1B2C3D4, AbcKey());
    BinaryBufferC k2;
    ASSERT_TRUE(message->SecondHalf(k2));
    // A number XORed with itself is 0.
    EXPECT_EQ(Bytes(k2.Data() + 12, k2.Data() + 16), Hex("00000000"));
}

TEST(YSSStreamKey, SumOfTheValuesAndTheKeyCrcSymmetric) {
    EXPECT_EQ(CreateStreamKey(1, 2, AbcKey()), 0x688fc007u);
    // Each end may pass its own value first and still get the same key.
    EXPECT_EQ(CreateStreamKey(0x12345678, 0x9abcdef0, AbcKey()), CreateStreamKey(0x9abcdef0, 0x12345678, AbcKey()));
    uint8_t zeros[16] = {};
    EXPECT_EQ(CreateStreamKey(1, 2, zeros), 3u);
    uint8_t bytes[4];
    // High byte first, unlike the numbers at the head of the message.
    StreamKeyBytes(0x688fc007u, bytes);
    EXPECT_EQ(Bytes(bytes, bytes + 4), Hex("688fc007"));
}

TEST(YSSStreamKey, Crc32RunsWithoutFinalXor) {
    YSSCrc32C crc(0);
    for (char c : std::string("123456789")) crc.Update(static_cast<uint8_t>(c));
    // The standard CRC-32 of these digits is 0xCBF43926 with both inversions.
    YSSCrc32C standard(0xFFFFFFFF);
    for (char c : std::string("123456789")) standard.Update(static_cast<uint8_t>(c));
    EXPECT_EQ(standard.Value() ^ 0xFFFFFFFFu, 0xCBF43926u);
    EXPECT_NE(crc.Value(), 0u);
    crc.Reset();
    EXPECT_EQ(crc.Value(), 0u);
}

TEST(YSSStreamKey, RandomValuesDiffer) {
    // Equal arguments must not give equal values, so the result cannot depend on the argument
    // alone.
    EXPECT_NE(CreateStreamRandValue(1), CreateStreamRandValue(1));
}
