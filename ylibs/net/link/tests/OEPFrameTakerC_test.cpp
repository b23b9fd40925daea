/*
 * Feeds byte streams to the frame taker and checks where it cuts them into frames, what it reports
 * as an error and what it logs. The cycle is the same throughout: Put until it returns true, copy
 * the frame with GetLastFrame, then Reset before the next Put. Put reports in used how many bytes
 * it took, and the caller must offer the rest again. The helpers build DATA and CONFIG_IND frames
 * of a chosen length.
 */
#include "net/link/OEPFrameTakerC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A 5-byte header whose last two bytes are the length, high byte first, then n payload bytes: 4091
// is 0F FB. The frame is n + 5 bytes long, so 4091 gives 4096, which just fills the buffer in
// TakeAll.
Bytes DataFrame(int n) {
    Bytes frame = {0x03, 0x01, 0x02, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    for (int i = 0; i < n; ++i) frame.push_back(static_cast<uint8_t>(i));
    return frame;
}

// 26 fixed bytes, the last of which is the length s of the text that follows: 200 gives a frame of
// 226 bytes. s has one byte, so it must stay within 0 to 255.
Bytes ConfigInd(int s) {
    Bytes frame(26, 0);
    frame[0] = 0x05;
    frame[1] = 0x05;
    frame[25] = static_cast<uint8_t>(s);
    for (int i = 0; i < s; ++i) frame.push_back('a' + i % 26);
    return frame;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Feeds the stream in pieces of the given size and takes every frame the way
// the link does: GetLastFrame, Reset, go on with the rest of the piece.
std::vector<Bytes> TakeAll(OEPFrameTakerC& taker, const Bytes& stream, size_t piece) {
    std::vector<Bytes> frames;
    for (size_t at = 0; at < stream.size(); at += piece) {
        const uint8_t* p = stream.data() + at;
        int left = static_cast<int>(std::min(piece, stream.size() - at));
        // One piece may hold several frames and Put stops after each, so the piece is offered
        // again from where it stopped.
        while (left > 0) {
            int used = 0;
            const bool complete = taker.Put(p, left, &used);
            p += used;
            left -= used;
            // Not complete and no error means that the piece is used up; the taker keeps the
            // partial frame for the next piece.
            if (!complete) {
                EXPECT_FALSE(taker.HasError());
                break;
            }
            uint8_t frame[4096];
            // Goes in as the buffer's capacity and comes back as the frame's length.
            int length = sizeof frame;
            EXPECT_TRUE(taker.GetLastFrame(frame, &length));
            frames.emplace_back(frame, frame + length);
            taker.Reset();
        }
    }
    return frames;
}

TEST(OEPFrameTakerTest, StreamsInAnyPiecesGiveTheSameFrames) {
    const std::vector<Bytes> frames = {
        {0x04, 0x01, 0x02},        // DATA_CONF-sized
        {0x00, 0x00, 0x0B, 0x02},  // CONNECT_REQ
        {0x06},                    // KEEPALIVE, a frame of its own
        DataFrame(0),              // DATA with N = 0: 5 bytes
        {0x01, 0x00, 0x02, 0x05},  // CONNECT_CONF
        ConfigInd(0),
        {0x02, 0x03, 0x01},        // CLOSE_REQ
        DataFrame(4091),
        ConfigInd(200),
        {0x16},                    // KEEPALIVE confirmation
        DataFrame(1),
    };
    Bytes stream;
    for (const Bytes& frame : frames) stream.insert(stream.end(), frame.begin(), frame.end());
    // One byte at a time splits every header, 26 is the fixed part of a CONFIG_IND, 4096 is the
    // longest frame here, and the last size gives the whole stream at once.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{26}, size_t{4096}, stream.size()}) {
        OEPFrameTakerC taker;
        EXPECT_EQ(TakeAll(taker, stream, piece), frames) << "pieces of " << piece;
        // No bytes of a further frame may be left behind after the last Reset.
        EXPECT_EQ(taker.Fill(), 0);
    }
}

TEST(OEPFrameTakerTest, PutStopsAfterOneFrame) {
    OEPFrameTakerC taker;
    const Bytes two = Concat({{0x04, 0x01, 0x02}, {0x02, 0x03, 0x01}});
    int used = 0;
    EXPECT_TRUE(taker.Put(two.data(), static_cast<int>(two.size()), &used));
    EXPECT_EQ(used, 3);
    // A complete frame takes nothing more until Reset.
    EXPECT_TRUE(taker.Put(two.data() + 3, 3, &used));
    EXPECT_EQ(used, 0);
    taker.Reset();
    EXPECT_TRUE(taker.Put(two.data() + 3, 3, &used));
    EXPECT_EQ(used, 3);
}

TEST(OEPFrameTakerTest, ConfigIndCompletesAtItsLength) {
    for (int s : {0, 200, 255}) {
        OEPFrameTakerC taker;
        const Bytes frame = ConfigInd(s);
        int used = 0;
        // One byte short of the end. For s = 0 these are 25 bytes, so the length byte itself is
        // still to come; for 255 they are 280 of 281.
        EXPECT_FALSE(taker.Put(frame.data(), static_cast<int>(frame.size()) - 1, &used));
        EXPECT_EQ(used, static_cast<int>(frame.size()) - 1);
        EXPECT_TRUE(taker.Put(frame.data() + frame.size() - 1, 1, &used));
        EXPECT_EQ(used, 1);
    }
}

TEST(OEPFrameTakerTest, InvalidCodeIsAOneByteFrameAndLogged) {
    OEPFrameTakerC taker;
    const Bytes stream = {0x09, 0x03, 0x01, 0x02};
    int used = 0;
    EXPECT_TRUE(taker.Put(stream.data(), 4, &used));
    EXPECT_EQ(used, 1);
    uint8_t frame[8];
    int length = sizeof frame;
    ASSERT_TRUE(taker.GetLastFrame(frame, &length));
    EXPECT_EQ(length, 1);
    EXPECT_EQ(frame[0], 0x09);
    EXPECT_NE(std::string(taker.GetLog().CStr()).find("OEPFrameTakerC::Put: invalid frame code: 9, i=0"),
              std::string::npos);
    taker.Reset();
    // Reset drops the bad byte alone, and the taker goes on with the byte after it. These three
    // bytes are taken but are no frame yet, since a DATA header has five.
    EXPECT_FALSE(taker.Put(stream.data() + 1, 3, &used));  // a DATA begins at 03
    EXPECT_EQ(used, 3);
}

// No SetMaxData here, so the header with 4E 20 = 20000 is accepted and the error comes when the
// buffer is full.
TEST(OEPFrameTakerTest, HugeDataLengthSetsTheErrorWithoutOverrun) {
    OEPFrameTakerC taker;
    const Bytes header = {0x03, 0x01, 0x02, 0x4E, 0x20};  // N = 20000
    const Bytes body(20000, 0xAB);
    int used = 0;
    EXPECT_FALSE(taker.Put(header.data(), 5, &used));
    EXPECT_FALSE(taker.HasError());
    EXPECT_FALSE(taker.Put(body.data(), static_cast<int>(body.size()), &used));
    // The header already takes 5 bytes of the buffer, so this is all the room that was left.
    EXPECT_EQ(used, OEPFrameTakerC::kBufferSize - 5);
    EXPECT_TRUE(taker.HasError());
    EXPECT_FALSE(taker.HasError());  // reading clears it
    // Reading the error does not free the buffer: nothing more is taken until Reset.
    EXPECT_FALSE(taker.Put(body.data(), 10, &used));
    EXPECT_EQ(used, 0);
    taker.Reset();
}

TEST(OEPFrameTakerTest, DataLongerThanMaxDataIsAnErrorAtItsHeader) {
    OEPFrameTakerC taker;
    taker.SetMaxData(4091);
    const Bytes fits = DataFrame(4091);
    int used = 0;
    EXPECT_TRUE(taker.Put(fits.data(), static_cast<int>(fits.size()), &used));
    taker.Reset();
    const Bytes header = {0x03, 0x01, 0x02, 0x0F, 0xFC, 0xAB, 0xAB};  // N = 4092
    EXPECT_FALSE(taker.Put(header.data(), static_cast<int>(header.size()), &used));
    // Just the header is taken. 0F FC = 4092 is one above the limit, so the two payload bytes are
    // left to the caller.
    EXPECT_EQ(used, 5);
    EXPECT_TRUE(taker.HasError());
    EXPECT_NE(std::string(taker.GetLog().CStr()).find("DATA length 4092 above 4091"), std::string::npos);
    taker.Reset();
}

TEST(OEPFrameTakerTest, TooSmallBufferKeepsTheFrameAndLogsOnlyItsHead) {
    OEPFrameTakerC taker;
    const Bytes frame = DataFrame(100);
    int used = 0;
    ASSERT_TRUE(taker.Put(frame.data(), static_cast<int>(frame.size()), &used));
    uint8_t small[50];
    int length = sizeof small;
    EXPECT_FALSE(taker.GetLastFrame(small, &length));
    const std::string log = taker.GetLog().CStr();
    // 105 is the payload of 100 plus the 5-byte header, and 00 64 in the dump is that 100.
    EXPECT_NE(log.find("GetLastFrame: buffer too small. DataLen: 105\n Buffer: 03 01 02 00 64 00 01"), std::string::npos);
    // 0F 10 are payload bytes 15 and 16; the payload counts up from 0, so this pair would appear
    // if the dump went that far.
    EXPECT_EQ(log.find("0F 10"), std::string::npos) << "payload beyond the head is not logged";
    uint8_t big[200];
    // Set again because the failed call had length as an in-out argument. The frame is still held,
    // so a second try with enough room gets it.
    length = sizeof big;
    EXPECT_TRUE(taker.GetLastFrame(big, &length));
    EXPECT_EQ(length, 105);
    taker.Reset();
}

// The same bytes are cut differently by peer version: 02 03 02 by default, but 02 03 after
// SetPeerVersion(2), which leaves the second 02 to begin the next frame.
TEST(OEPFrameTakerTest, OldPeerCloseReqIsTwoBytes) {
    OEPFrameTakerC taker;
    const Bytes stream = {0x02, 0x03, 0x02, 0x05};
    int used = 0;
    EXPECT_TRUE(taker.Put(stream.data(), 4, &used));
    EXPECT_EQ(used, 3);
    taker.Reset();
    taker.SetPeerVersion(2);
    EXPECT_TRUE(taker.Put(stream.data(), 4, &used));
    EXPECT_EQ(used, 2);
    taker.Reset();
}

TEST(OEPFrameTakerTest, LogStaysCapped) {
    OEPFrameTakerC taker;
    // Each 06 is a whole frame, so every Put is offered 4096 bytes and completes a frame with the
    // first.
    const Bytes keepAlive(4096, 0x06);
    for (int i = 0; i < 1000; ++i) {
        int used = 0;
        ASSERT_TRUE(taker.Put(keepAlive.data(), static_cast<int>(keepAlive.size()), &used));
        taker.Reset();
    }
    // After 1000 rounds the log must be within its limit but not empty.
    EXPECT_LE(taker.GetLog().Length(), OEPFrameTakerC::kMaxLog);
    EXPECT_GT(taker.GetLog().Length(), 0);
}

}  // namespace
