/*
 * Checks the byte layout of the link's frames without any link or connection. Frames built from
 * arguments or options are encoded and compared with fixed bytes, and fixed bytes are decoded back
 * into fields. Decoding is also tried on buffers that end too soon, where it has to fail rather
 * than return partial fields. The last test covers the first byte, which packs two four-bit
 * values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/link/OEPCloseReqFrameC.h"
#include "net/link/OEPCloseReqShortFrameC.h"
#include "net/link/OEPConfigIndFrameC.h"
#include "net/link/OEPConnectConfFrameC.h"
#include "net/link/OEPConnectReqFrameC.h"
#include "net/link/OEPDataConfFrameC.h"
#include "net/link/OEPDataFrameC.h"
#include "net/link/OEPKeepAliveFrameC.h"
#include "net/link/OEPOptionsC.h"
#include "net/transport/tests/TestBytes.h"

namespace {

using namespace nettest;

// Cases list just the leading bytes; the rest is filled with zeros up to 26, the size of a
// CONFIG_IND whose ident is empty.
Bytes ConfigIndBytes(std::initializer_list<uint8_t> head) {
    Bytes bytes(head);
    bytes.resize(26, 0);
    return bytes;
}

// A nonzero refusal forces max data to 0, so a refusing frame carries both the zero size and the
// refusal code.
OEPConfigIndFrameC FromOptions(const OEPOptionsC& o) {
    return OEPConfigIndFrameC(o.refusal ? 0 : o.maxData, o.window, o.localByte5, static_cast<uint8_t>(o.packetWindow),
                              static_cast<uint8_t>(o.configWord7), static_cast<uint8_t>(o.configByte24), o.ident,
                              static_cast<uint8_t>(o.refusal));
}

// Numbers wider than a byte go out high byte first: max data 4091 is 0x0F 0xFB, and a payload
// length of 2 is 0x00 0x02. In DATA the sequence sits in the high nibble over the frame code, so
// sequence 6 with code 3 gives 0x63.
TEST(OEPFramesTest, GoldenBytes) {
    OEPOptionsC defaults;
    OEPOptionsC tool;
    tool.configWord7 = 4;
    struct CaseC {
        const char* name;
        Bytes encoded;
        Bytes expected;
    } cases[] = {
        {"CONFIG_IND, default options", Encoded(FromOptions(defaults)),
         ConfigIndBytes({0x05, 0x05, 0x0F, 0xFB, 0xFF, 0x00, 0x07, 0x00, 0x00, 0x00})},
        {"CONFIG_IND, the tool's options", Encoded(FromOptions(tool)),
         ConfigIndBytes({0x05, 0x05, 0x0F, 0xFB, 0xFF, 0x00, 0x07, 0x04, 0x00, 0x00})},
        {"refusal CONFIG_IND", Encoded(OEPConfigIndFrameC(0, 0, 0, 0, 0, 0, "", 3)),
         ConfigIndBytes({0x05, 0x05, 0, 0, 0, 0, 0, 0, 0x03})},
        {"DATA seq 6, R 3, L 1", Encoded(OEPDataFrameC(6, 3, 1, Bytes{0xAA, 0xBB}.data(), 2)),
         {0x63, 0x03, 0x01, 0x00, 0x02, 0xAA, 0xBB}},
        {"DATA_CONF expecting 0", Encoded(OEPDataConfFrameC(0, 3, 1)), {0x04, 0x03, 0x01}},
        {"CLOSE_REQ", Encoded(OEPCloseReqFrameC(3, 1)), {0x02, 0x03, 0x01}},
        {"CLOSE_REQ to an old peer", Encoded(OEPCloseReqShortFrameC(3)), {0x02, 0x03}},
        {"KEEPALIVE request", Encoded(OEPKeepAliveFrameC(OEPKeepAliveFrameC::REQUEST)), {0x06}},
        {"KEEPALIVE confirmation", Encoded(OEPKeepAliveFrameC(OEPKeepAliveFrameC::CONFIRM)), {0x16}},
        {"CONNECT_REQ port 11 from 2", Encoded(OEPConnectReqFrameC(11, 2)), {0x00, 0x00, 0x0B, 0x02}},
        {"CONNECT_CONF accepting with 5", Encoded(OEPConnectConfFrameC(0, 2, 5)), {0x01, 0x00, 0x02, 0x05}},
        {"CONNECT_CONF refusing 9", Encoded(OEPConnectConfFrameC(1, 9, 0)), {0x01, 0x01, 0x09, 0x00}},
    };
    for (const CaseC& c : cases) EXPECT_EQ(c.encoded, c.expected) << c.name;
}

TEST(OEPFramesTest, ConfigIndCarriesCapabilitiesAndIdent) {
    OEPConfigIndFrameC frame(2000, 255, 1, 4, 4, 9, "peer-ident", 0);
    frame.SetCapabilities(3);
    const Bytes bytes = Encoded(frame);
    // 26 fixed bytes plus the 10 characters of the ident; byte 25 holds that length and the text
    // follows with no terminator.
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes[9], 3);
    EXPECT_EQ(bytes[24], 9);
    EXPECT_EQ(bytes[25], 10);
    EXPECT_EQ(std::string(bytes.begin() + 26, bytes.end()), "peer-ident");

    // Built with a different max data, packet window and ident, so the values checked below have
    // to come from Decode.
    OEPConfigIndFrameC decoded(4091, 255, 0, 7, 0, 0, "", 0);
    ASSERT_TRUE(decoded.Decode(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(decoded.Version(), 5);
    EXPECT_EQ(decoded.MaxData(), 2000);
    EXPECT_EQ(decoded.PacketWindow(), 4);
    EXPECT_EQ(decoded.LocalByte5(), 1);
    EXPECT_EQ(decoded.ConfigWord7(), 4);
    EXPECT_EQ(decoded.Capabilities(), 3);
    EXPECT_EQ(decoded.ConfigByte24(), 9);
    EXPECT_STREQ(decoded.Ident().CStr(), "peer-ident");
    // One byte short of the 26 fixed bytes.
    EXPECT_FALSE(decoded.Decode(bytes.data(), 25)) << "bytes that do not fill the fields";
}

TEST(OEPFramesTest, DecodeTakesTheFieldsBack) {
    const Bytes data = {0x63, 0x03, 0x01, 0x00, 0x02, 0xAA, 0xBB};
    OEPDataFrameC frame;
    ASSERT_TRUE(frame.Decode(data.data(), static_cast<int>(data.size())));
    EXPECT_EQ(frame.GetCode(), OEP_FRAME_DATA);
    EXPECT_EQ(frame.Sequence(), 6);
    EXPECT_EQ(frame.DstChannel(), 3);
    EXPECT_EQ(frame.SrcChannel(), 1);
    const unsigned char* payload = nullptr;
    unsigned length = 0;
    frame.GetData(&payload, &length);
    ASSERT_EQ(length, 2u);
    EXPECT_EQ(payload[1], 0xBB);
    // Six bytes leave one payload byte after the five-byte header, while the length field still
    // says 2.
    EXPECT_FALSE(frame.Decode(data.data(), 6)) << "a payload shorter than its length";

    OEPConnectConfFrameC conf;
    const Bytes confBytes = {0x01, 0x01, 0x09, 0x00};
    ASSERT_TRUE(conf.Decode(confBytes.data(), 4));
    EXPECT_EQ(conf.Result(), 1);
    EXPECT_EQ(conf.DstChannel(), 9);
}

TEST(OEPFramesTest, HeaderNibbles) {
    OEPDataConfFrameC frame(5, 1, 2);
    // A nibble holds 0 to 15, so 16 is refused and the old value stays. Setting 15 then gives 15 *
    // 16 + 4 = 0xF4, with the code in the low nibble untouched.
    EXPECT_FALSE(frame.SetHigh(16));
    EXPECT_FALSE(frame.SetCode(16));
    EXPECT_EQ(frame.GetHigh(), 5);
    EXPECT_EQ(frame.GetCode(), OEP_FRAME_DATA_CONF);
    EXPECT_TRUE(frame.SetHigh(15));
    EXPECT_EQ(Encoded(frame)[0], 0xF4);
}

}  // namespace
