/*
 * Checks MD5, CRC-16, CRC-32 and hex coding against known values. Small helpers wrap each function
 * so that a case is just text and result. The MD5 calls go in the order Init, any number of
 * Updates, Final, whereas the CRC-32 object is fed byte by byte and leaves start value and final
 * step to its user. The hex tests also watch the edge of the output buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Crc16.h"
#include "foundation/Crc32C.h"
#include "foundation/HexCoding.h"
#include "foundation/MD5.h"

namespace {

std::string Hex(const unsigned char* bytes, int len) {
    // One character more than the digits need, because HexEncode also writes a terminating zero,
    // which the resize then cuts off.
    std::string text(2 * len + 1, '?');
    HexEncode(text.data(), bytes, len);
    text.resize(2 * len);
    return text;
}

// MD5 of text fed in pieces of `piece` bytes (0: all at once).
std::string Md5Hex(const std::string& text, size_t piece = 0) {
    MD5Context ctx;
    EXPECT_TRUE(MD5Init(&ctx));
    // Makes a single step cover the whole text. It is at least 1, so the loop cannot stand still;
    // an empty text makes no Update call at all.
    if (piece == 0) piece = text.size() + 1;
    for (size_t at = 0; at < text.size(); at += piece) {
        EXPECT_TRUE(MD5Update(&ctx, text.data() + at, static_cast<unsigned>(std::min(piece, text.size() - at))));
    }
    unsigned char digest[MD5_DIGEST_BYTES];
    EXPECT_TRUE(MD5Final(digest, &ctx));
    return Hex(digest, MD5_DIGEST_BYTES);
}

unsigned short Crc16Of(const char* text, size_t len) {
    // Crc16 does not continue from this value: an empty text still yields 0000, so the function
    // sets its own start.
    unsigned short crc = 0xFFFF;
    Crc16(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(len), &crc);
    return crc;
}

unsigned Crc32Of(const char* text, unsigned initial) {
    Crc32C crc(initial);
    // The cast keeps bytes above 0x7F from turning negative where char is signed.
    for (const char* p = text; *p != '\0'; ++p) crc.Update(static_cast<unsigned char>(*p));
    return crc.Value();
}

}  // namespace

// The test suite of RFC 1321, appendix A.5; each also fed in uneven pieces across block edges.
TEST(Checksums, Md5Rfc1321Suite) {
    struct Case { const char* text; const char* digest; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(c.text), c.digest) << '"' << c.text << '"';
        EXPECT_EQ(Md5Hex(c.text, 1), c.digest) << '"' << c.text << "\" byte by byte";
        // MD5 works on blocks of 64 bytes. In the text of 80 digits the tenth piece covers bytes
        // 63 to 69 and so straddles the edge.
        EXPECT_EQ(Md5Hex(c.text, 7), c.digest) << '"' << c.text << "\" in sevens";
    }
}

TEST(Checksums, Md5ContextIsReusableAndRefusesUseWithoutInit) {
    MD5Context ctx;
    unsigned char digest[MD5_DIGEST_BYTES];
    EXPECT_FALSE(MD5Update(&ctx, "abc", 3));
    // The fill shows that a refused Final still overwrites the digest, with zeros, rather than
    // leaving old bytes in it.
    memset(digest, 0xAA, sizeof digest);
    EXPECT_FALSE(MD5Final(digest, &ctx));
    EXPECT_EQ(Hex(digest, MD5_DIGEST_BYTES), std::string(32, '0'));
    // The second round uses the context that Final has just finished with; Init must make it start
    // afresh and give the same digest.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(MD5Init(&ctx));
        ASSERT_TRUE(MD5Update(&ctx, "abc", 3));
        ASSERT_TRUE(MD5Final(digest, &ctx));
        EXPECT_EQ(Hex(digest, MD5_DIGEST_BYTES), "900150983cd24fb0d6963f7d28e17f72");
    }
    ASSERT_TRUE(MD5Init(&ctx));
    ASSERT_TRUE(MD5Update(&ctx, "x", 1));  // a context dropped mid-way is freed by its destructor
}

TEST(Checksums, Crc16) {
    struct Case { const char* text; size_t len; unsigned short crc; };
    const Case cases[] = {
        {"", 0, 0x0000},
        {"123456789", 9, 0xBEEF},
        {"abc", 3, 0x1EE4},
        {"A", 1, 0x0041},                   // the first 16 message bits pass straight in
        {"123456789\0\0", 11, 0x31C3},      // two zero bytes more give the XMODEM check value
    };
    for (const auto& c : cases) EXPECT_EQ(Crc16Of(c.text, c.len), c.crc) << '"' << c.text << '"';
    // Worked by bits: the first shift drops the top bit and gives 1021, three more give 8108, the
    // fifth feeds back again and gives 1231, and the last three give 9188.
    EXPECT_EQ(Crc16Step(0x8000, 0), 0x9188u);  // feedback from the bit leaving bit 15
    EXPECT_EQ(Crc16Step(0xFFFF, 0xFF), 0xE10Fu);
}

TEST(Checksums, Crc32StartAndFinalStepBelongToTheCaller) {
    // The usual CRC-32 starts from all ones and inverts the result; both are done here, outside
    // the class.
    EXPECT_EQ(Crc32Of("123456789", 0xFFFFFFFF) ^ 0xFFFFFFFFu, 0xCBF43926u);
    EXPECT_EQ(Crc32Of("123456789", 0), 0x2DFD2D88u);  // the stored-value checksum form: start 0, no final step
    // With no bytes fed, the value is still the start value.
    EXPECT_EQ(Crc32Of("", 0x12345678), 0x12345678u);
    Crc32C one(0);
    one.Update(1);
    EXPECT_EQ(one.Value(), 0x77073096u);  // table entry 1
}

TEST(Checksums, HexEncode) {
    const unsigned char bytes[] = {0x00, 0xAB, 0x7F, 0x10};
    EXPECT_EQ(Hex(bytes, 2), "00ab");
    EXPECT_EQ(Hex(bytes, 4), "00ab7f10");
    char out[4] = "xyz";
    // Even with no bytes the terminating zero is written, so "xyz" becomes empty.
    HexEncode(out, bytes, 0);
    EXPECT_STREQ(out, "");
}

TEST(Checksums, HexDecode) {
    struct Case {
        const char* text;
        int room;
        bool ok;
        std::string written;  // bytes expected at the front of the output
    };
    // The room must include a zero byte behind the data: "0A0b" needs 3, and with 2 both bytes are
    // written but the call fails. At a bad digit the zero goes behind the last complete byte, so
    // "12zz" leaves 12 00.
    const Case cases[] = {
        {"0A0b", 3, true, std::string("\x0a\x0b\x00", 3)},
        {"0A0b", 2, false, "\x0a\x0b"},
        {"abc", 2, true, std::string("\xab\x00", 2)},       // the odd digit is dropped
        {"0g", 4, false, std::string("\x00", 1)},            // no byte done: the 0 lands at the start
        {"12zz", 4, false, std::string("\x12\x00", 2)},
        {"", 1, true, std::string("\x00", 1)},
        {"", 0, false, ""},
        {"FFff", 3, true, std::string("\xff\xff\x00", 3)},
        {"1\xb2", 4, false, std::string("\x00", 1)},         // a byte above 0x7F is no digit, even if '2' & 0x7F
        {"\xb0\xb1", 4, false, std::string("\x00", 1)},
        {"12 34", 4, false, std::string("\x12\x00", 2)},
    };
    for (const auto& c : cases) {
        unsigned char out[8];
        memset(out, 0xEE, sizeof out);
        bool ok = HexDecode(out, c.room, c.text, static_cast<int>(strlen(c.text)));
        EXPECT_EQ(ok, c.ok) << '"' << c.text << "\" room " << c.room;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.written.size()), c.written) << '"' << c.text << '"';
        // The fill byte just behind the room must survive. The largest room is 4, so this index
        // stays inside the 8 bytes.
        EXPECT_EQ(out[c.room], 0xEE) << '"' << c.text << "\" wrote past its room";
    }
}

TEST(HexCoding, DigitValues) {
    int values = 0;
    for (int c = 0; c < 256; ++c) {
        const int v = HexDigitValue(static_cast<unsigned char>(c));
        if (v >= 0) ++values;
        if (c >= '0' && c <= '9') EXPECT_EQ(v, c - '0');
        else if (c >= 'a' && c <= 'f') EXPECT_EQ(v, c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') EXPECT_EQ(v, c - 'A' + 10);
        else EXPECT_EQ(v, -1) << c;
    }
    // Ten decimal digits and six letters in each case; no other byte value counts as a digit.
    EXPECT_EQ(values, 22);
}
