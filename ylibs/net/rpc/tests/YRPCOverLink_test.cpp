// Two engines on port 11 of two OEP links over loopback TCP.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RpcTestSupport.h"
#include "foundation/YMsgArrayClass.h"
#include "net/link/OEPLinkC.h"
#include "net/link/tests/LinkPair.h"
#include "net/rpc/YRPCClass.h"
#include "net/transport/ChannelClass.h"
#include "net/transport/tests/EventWaits.h"

namespace {

using namespace nettest;
using namespace rpctest;
using namespace std::chrono_literals;

constexpr int kWaitMs = 10000;
constexpr uint8_t kObject = 3;

bool WaitOpened(ChannelClass& channel) { return ChannelEventLog().WaitFor(channel, CH_OPENED, kWaitMs); }

// TCP, both links online and port 11 open on both; the engines are the test's.
class OverLink : public ::testing::Test {
protected:
    void SetUp() override {
        const OEPOptionsC options;
        links_ = std::make_unique<oeptest::LinkPairC>(options, options);
        ASSERT_TRUE(links_->Connect());

        ASSERT_TRUE(links_->serverLink->RegisterChannel(&serverChannel_));
        ASSERT_TRUE(links_->clientLink->RegisterChannel(&clientChannel_));
        OEPOpenRequestC listen{11, OEP_OPEN_LISTEN};
        OEPOpenRequestC call{11, OEP_OPEN_CALL};
        ASSERT_TRUE(serverChannel_.Open(&listen));
        ASSERT_TRUE(clientChannel_.Open(&call));
        ASSERT_TRUE(WaitOpened(clientChannel_));
        ASSERT_TRUE(WaitOpened(serverChannel_));

        server.RegisterHandler(&handler);
        ASSERT_TRUE(tool.Connect(&clientChannel_));
        if (serverEngine_) {
            ASSERT_TRUE(server.Connect(&serverChannel_));
        }
    }

    // With the engines gone nobody reads the channels: what is still in flight
    // is taken and confirmed meanwhile, so that the links can close the port.
    // The tool's end is released first, the server's once it saw the close.
    void TearDown() override {
        tool.Shutdown(true);
        server.Shutdown(true);
        std::atomic<bool> released{false};
        std::thread drainer([&] {
            while (!released) {
                Drain(clientChannel_);
                Drain(serverChannel_);
                std::this_thread::sleep_for(1ms);
            }
        });
        if (links_ && links_->clientLink) links_->clientLink->ReleaseChannel(&clientChannel_);
        ChannelEventLog().WaitFor(serverChannel_, CH_CLOSED, kWaitMs);
        if (links_ && links_->serverLink) links_->serverLink->ReleaseChannel(&serverChannel_);
        released = true;
        drainer.join();
    }

    static void Drain(ChannelClass& channel) {
        uint8_t buffer[4096];
        uint32_t length = sizeof buffer;
        while (channel.Receive(buffer, &length, nullptr, nullptr)) length = sizeof buffer;
    }

    // The peer's TCP connection ends: both links go down.
    void DropConnection() { links_->ServerConnection()->Close(); }

    TestHandler handler{kObject};
    bool serverEngine_ = true;  // false: port 11 is open, but no engine answers there

private:
    std::unique_ptr<oeptest::LinkPairC> links_;
    ChannelClass clientChannel_{11, CH_MODE_MESSAGE, 28672};
    ChannelClass serverChannel_{12, CH_MODE_MESSAGE, 28672};

protected:
    YRPCClass tool{4, 4096};
    YRPCClass server{4, 4096};
};

TEST_F(OverLink, CallsCrossTheLink) {
    const auto start = std::chrono::steady_clock::now();
    YRPCCommandCursorC cursor;
    YMsgArrayClass parameter;
    ASSERT_EQ(YRPCCall(&tool, {kObject, kTwoRecords}, cursor, parameter), ERROR_Ok);
    EXPECT_EQ(Collect(cursor).records, (std::vector<std::string>{"r1", "r2"}));
    EXPECT_LT(Since(start), 4000ms) << "no configuration wait";

    YRPCCommandCursorC refused;
    ASSERT_EQ(YRPCCall(&tool, {9, 0}, refused, parameter), ERROR_Ok);
    EXPECT_EQ(Collect(refused).errorCodes, (std::vector<int>{TERROR_HandlerObjectNotFound}));

    YRPCCommandCursorC cancelled;
    ASSERT_EQ(YRPCCall(&tool, {kObject, kUntilCancelled}, cancelled, parameter), ERROR_Ok);
    EXPECT_EQ(cancelled.FetchResult(50), nullptr);
    cancelled.Cancel();
    EXPECT_EQ(Collect(cancelled).kinds, (std::vector<unsigned>{RES_Fin}));
}

// Frames larger than a link frame cross in pieces and come back whole.
TEST_F(OverLink, LargeParametersAndRecordsCrossWhole) {
    std::vector<uint8_t> block(60000);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + i / 251);
    YMsgArrayClass parameter;
    ASSERT_TRUE(parameter.SetData(block.data(), static_cast<unsigned>(block.size())));
    std::vector<YRPCCommandCursorC> cursors(8);
    for (auto& cursor : cursors) ASSERT_EQ(YRPCCall(&tool, {kObject, kEcho}, cursor, parameter), ERROR_Ok);
    const std::string expected(reinterpret_cast<const char*>(parameter.Message()), parameter.Size());
    for (auto& cursor : cursors) {
        const Outcome outcome = Collect(cursor);
        ASSERT_EQ(outcome.records.size(), 1u);
        EXPECT_TRUE(outcome.records[0] == expected);
    }
}

TEST_F(OverLink, ShutdownWithCallsInFlightIsQuick) {
    std::vector<YRPCCommandCursorC> cursors(20);
    YMsgArrayClass parameter;
    for (size_t i = 0; i < cursors.size(); ++i)
        ASSERT_EQ(YRPCCall(&tool, {kObject, i % 2 ? kUntilCancelled : kTwoRecords}, cursors[i], parameter), ERROR_Ok);
    const auto start = std::chrono::steady_clock::now();
    tool.Shutdown(true);
    server.Shutdown(true);
    EXPECT_LT(Since(start), 1000ms);
}

// The peer's end of port 11 is open but silent, so the tool's engine has no
// configuration exchange; when the link goes down the waiting call ends at
// once instead of after the whole configuration wait.
class OverLinkSilentPeer : public OverLink {
protected:
    OverLinkSilentPeer() { serverEngine_ = false; }
};

TEST_F(OverLinkSilentPeer, LinkDownEndsTheConfigurationWait) {
    std::atomic<bool> returned{false};
    unsigned result = ERROR_Ok;
    std::thread caller([&] {
        YRPCCommandCursorC cursor;
        YMsgArrayClass parameter;
        result = YRPCCall(&tool, {kObject, kTwoRecords}, cursor, parameter);
        returned = true;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(returned) << "the call waits for the configuration";
    const auto start = std::chrono::steady_clock::now();
    DropConnection();
    caller.join();
    EXPECT_LT(Since(start), 3000ms) << "well within the configuration wait of 4.5 s";
    EXPECT_EQ(result, ERROR_SessionLost);
}

}  // namespace
