// The link over a secure lower channel, through the seam the secure library
// fills: a stand-in channel plays the secure channel's part.

#include <gtest/gtest.h>

#include <mutex>

#include "OEPTestSupport.h"
#include "net/link/OEPConnectConfFrameC.h"
#include "net/link/OEPLowerChannel.h"

namespace {

using namespace oeptest;

// Stands in for the secure channel: records every frame the link sends,
// refuses sends when told, and reports a result and an error code.
class FakeSecureChannelC : public ChannelClass {
public:
    explicit FakeSecureChannelC(uintptr_t key) : ChannelClass(key, CH_MODE_MESSAGE, 28672) {}

    // Only notes the call. The test posts the opened event itself, which lets it look at the
    // link's state in between.
    bool Open(const void*) override {
        opened = true;
        return true;
    }
    int32_t Send(const uint8_t* data, uint32_t length, uint32_t, uint32_t) override {
        std::lock_guard<std::mutex> guard(lock_);
        // 0 tells the link that the frame was not taken, and nothing is recorded; 1 means
        // accepted. The lock is needed because frames can come from the link's thread or from a
        // user's sending thread.
        if (refuse) return 0;
        sent_.emplace_back(data, data + length);
        return 1;
    }
    // The frames sent so far, taken.
    std::vector<Bytes> TakeSent() {
        std::lock_guard<std::mutex> guard(lock_);
        return std::exchange(sent_, {});
    }
    // The next frame sent, waiting up to ms.
    Bytes NextSent(int ms = kWaitMs) {
        // Stays empty when the time runs out. The lock is held only during each look, so the link
        // can add a frame between two tries.
        Bytes frame;
        Eventually(
            [&] {
                std::lock_guard<std::mutex> guard(lock_);
                if (sent_.empty()) return false;
                frame = sent_.front();
                sent_.erase(sent_.begin());
                return true;
            },
            ms);
        return frame;
    }
    // Queues the bytes as received data, as if the peer had sent them.
    void Deliver(const Bytes& bytes) { PutData(bytes.data(), static_cast<int32_t>(bytes.size()), 0, 0); }

    // Atomic, because the test's thread and the link's threads both use these fields.
    std::atomic<bool> opened{false};
    std::atomic<bool> refuse{false};
    std::atomic<uint32_t> result{0};
    std::atomic<uint32_t> lastError{0};

private:
    std::mutex lock_;
    std::vector<Bytes> sent_;
};

// Points at the lower channel made last, since ops.create overwrites it for each new link. The
// tests use it to reach the channel; nothing here deletes it.
FakeSecureChannelC* g_fake = nullptr;

class OEPLinkSecureSeamTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ops.create = [](uintptr_t key) -> ChannelBaseClass* { return g_fake = new FakeSecureChannelC(key); };
        // The exchange clears the result as it reads it, so one result is reported once; 0 means
        // there is none. The cast holds because ops.create makes no other type.
        ops.takeResult = [](ChannelBaseClass* channel, uint32_t* result) {
            *result = static_cast<FakeSecureChannelC*>(channel)->result.exchange(0);
            return *result != 0;
        };
        ops.lastError = [](ChannelBaseClass* channel) { return static_cast<FakeSecureChannelC*>(channel)->lastError.load(); };
    }
    void TearDown() override {
        g_fake = nullptr;
        LinkTest::TearDown();
    }

    static OEPOptionsC SecureOptions() {
        OEPOptionsC options = TestOptions();
        options.secure = 1;
        return options;
    }

    // A secure link that makes its lower channel through ops (no TCP connection below).
    std::unique_ptr<OEPLinkC> SecureLink() {
        const OEPOptionsC options = SecureOptions();
        return std::make_unique<OEPLinkC>(1000, nullptr, &options, ops);
    }

    // A secure link online with the stand-in.
    std::unique_ptr<OEPLinkC> OnlineLink() {
        auto link = SecureLink();
        EXPECT_EQ(link->GetState(), OEP_YSS_IDLE_S);
        link->Connect(nullptr);
        // The state is checked only after the link has opened its lower channel, and before
        // PostOpened moves it on to the config exchange.
        EXPECT_TRUE(Eventually([&] { return g_fake->opened.load(); }));
        EXPECT_EQ(link->GetState(), OEP_YSS_CONNECTING_S);
        g_fake->PostOpened();
        // NextSent also removes the frame, so later checks see only what was sent after it.
        EXPECT_EQ(g_fake->NextSent().size(), 26u) << "CONFIG_IND after the secure channel opened";
        g_fake->Deliver(PeerConfigInd());
        EXPECT_EQ(NextCommEvent(*link), COMM_CONNECT);
        return link;
    }

    // The user's call channel on link port 11, opened by the peer's confirmation.
    static void OpenCallChannel(OEPLinkC& link, UserChannelC& user) {
        ASSERT_TRUE(link.RegisterChannel(&user.channel));
        ASSERT_TRUE(user.Open(11, OEP_OPEN_CALL));
        const Bytes request = g_fake->NextSent();
        ASSERT_EQ(request.size(), 4u);
        // The fourth byte of the request is the id the link gave its channel. The confirmation
        // repeats it, so the link can match the answer, and adds the peer's id 5.
        g_fake->Deliver(Encoded(OEPConnectConfFrameC(0, request[3], 5)));
        ASSERT_TRUE(user.WaitFor(CH_OPENED));
    }

    OEPSecureChannelOpsC ops;
};

TEST_F(OEPLinkSecureSeamTest, SecureChannelOpensFirstThenTheConfigExchange) {
    auto link = OnlineLink();
    EXPECT_EQ(link->GetState(), OEP_ONLINE_S);
}

TEST_F(OEPLinkSecureSeamTest, WithoutASecureChannelTheConnectFailsWithAYssError) {
    const OEPOptionsC options = SecureOptions();
    // No ops are passed, so the link has nothing to make a secure channel with. The connect must
    // end in an error, not hang.
    auto link = std::make_unique<OEPLinkC>(1000, nullptr, &options);
    EXPECT_EQ(link->GetState(), OEP_YSS_IDLE_S);
    link->Connect(nullptr);
    EXPECT_EQ(NextCommEvent(*link), COMM_DISCONECTED);
    EXPECT_EQ(link->GetLastError(), OEP_ERR_YSS);
    EXPECT_EQ(link->GetState(), OEP_IDLE_S);
}

TEST_F(OEPLinkSecureSeamTest, SecureChannelErrorsMapToTheLinksErrors) {
    // Codes 7 and 10 have link errors of their own; 1 and 11 stand for the rest, which become the
    // general OEP_ERR_YSS.
    const struct {
        uint32_t yss;
        uint32_t oep;
    } cases[] = {{7, OEP_ERR_YSS_INVALID_CRC}, {1, OEP_ERR_YSS}, {10, OEP_ERR_YSS_COMMUNICATION_ERROR}, {11, OEP_ERR_YSS}};
    for (const auto& c : cases) {
        auto link = SecureLink();
        link->Connect(nullptr);
        ASSERT_TRUE(Eventually([&] { return g_fake->opened.load(); }));
        // The error and result are set before the event is posted, because the link may fetch them
        // as soon as it handles the event.
        g_fake->lastError = c.yss;
        g_fake->result = 1;
        g_fake->PostEvent(CH_CUSTOM, 0);
        EXPECT_EQ(NextCommEvent(*link), COMM_DISCONECTED);
        EXPECT_EQ(link->GetLastError(), c.oep) << c.yss;
        EXPECT_EQ(link->GetState(), OEP_IDLE_S);
    }
}

TEST_F(OEPLinkSecureSeamTest, APieceWithNothingQueuedBeforeItGoesOutOnTheCallersThread) {
    // Declared before the link, so that it is destroyed after it even when an ASSERT leaves the
    // test early.
    auto user = std::make_unique<UserChannelC>();
    auto link = OnlineLink();
    ASSERT_NO_FATAL_FAILURE(OpenCallChannel(*link, *user));

    for (uint8_t i = 0; i < 3; ++i) {
        ASSERT_EQ(user->Send(Pattern(100, i), i + 1u), 1);
        // TakeSent does not wait. A frame already present when Send returns must have gone out
        // within that call and not later from another thread.
        const std::vector<Bytes> sent = g_fake->TakeSent();
        ASSERT_EQ(sent.size(), 1u) << "piece " << int(i);
        // The upper four bits hold the sequence number and the lower four the data code 3: 0x03,
        // 0x13, 0x23.
        EXPECT_EQ(sent[0][0], static_cast<uint8_t>(0x03 | i << 4));
    }
    link.reset();
}

TEST_F(OEPLinkSecureSeamTest, RefusedLowerSendHoldsDataUntilTheLowerChannelHasRoom) {
    auto user = std::make_unique<UserChannelC>();
    auto link = OnlineLink();
    ASSERT_NO_FATAL_FAILURE(OpenCallChannel(*link, *user));

    g_fake->refuse = true;
    // Send still returns 1: the link has accepted the message and holds it, although the lower
    // channel takes nothing.
    ASSERT_EQ(user->Send(Pattern(100, 1), 1), 1);
    ASSERT_EQ(user->Send(Pattern(100, 2), 2), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(g_fake->TakeSent().empty());
    // Ending the refusal tells the link nothing. Only the confirmation posted below makes it try
    // again, so the second pause must also pass without a frame.
    g_fake->refuse = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(g_fake->TakeSent().empty()) << "the link waits for the lower channel's confirmation";
    g_fake->PostDataConf(1);
    const Bytes first = g_fake->NextSent();
    const Bytes second = g_fake->NextSent();
    // 100 bytes of payload and the 5-byte header.
    ASSERT_EQ(first.size(), 105u);
    ASSERT_EQ(second.size(), 105u);
    // Both frames come in the order they were sent, with sequences 0 and 1, so the refused attempt
    // neither used up a number nor lost a frame.
    EXPECT_EQ(first[0], 0x03);
    EXPECT_EQ(second[0], 0x13);
    link.reset();
}

}  // namespace
