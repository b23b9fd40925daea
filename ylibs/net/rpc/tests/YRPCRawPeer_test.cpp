// The engine against a peer scripted byte by byte.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "RpcPipe.h"
#include "RpcTestSupport.h"
#include "foundation/YMsgUInt16Class.h"
#include "net/rpc/YRPCClass.h"
#include "net/rpc/YRPCResultItemC.h"
#include "net/transport/DeferredStepsC.h"

namespace {

using namespace rpctest;
using namespace std::chrono_literals;

// piece: how many bytes the pipe hands over at a time.
class RawPeerTest : public ::testing::TestWithParam<uint32_t> {
protected:
    RawPeerTest() : pipe(GetParam()), peer(pipe.b) {}

    void SetUp() override { ASSERT_TRUE(engine.Connect(&pipe.a)); }

    // The engine's configuration call is left unanswered, so it keeps id 1
    // and no second attempt can start; the peer's own call releases callers.
    void ExchangeConfiguration() {
        ASSERT_EQ(peer.Read(20), ConfigCall(1));
        peer.Write(ConfigCall(1));
        EXPECT_EQ(peer.Read(2), (Bytes{0x03, 0x01})) << "the peer's configuration call is answered";
    }

    Pipe pipe;
    RawPeer peer;
    YRPCClass engine{4, 4096};
};

TEST_P(RawPeerTest, FirstBytesAfterConnectAreTheConfigurationCall) {
    EXPECT_EQ(peer.Read(20), ConfigCall(1));
    EXPECT_TRUE(peer.Read(1, 50).empty());
}

TEST_P(RawPeerTest, PeerConfigurationReleasesCallersAndSwitchesConfirmationsOn) {
    ExchangeConfiguration();
    EXPECT_TRUE(engine.UseConfirmations());
    YRPCCommandCursorC cursor;
    YMsgUInt16Class parameter;
    parameter.Set(0x6162);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(YRPCCall(&engine, {3, 2}, cursor, parameter), ERROR_Ok);
    EXPECT_LT(Since(start), 4000ms);
    EXPECT_EQ(peer.Read(8), (Bytes{0x00, 0x02, 0x03, 0x02, 0x00, 0x02, 0x61, 0x62}));
}

// Bytes that start no frame are skipped; an answer for an id nobody waits
// for is dropped; what follows is read as usual.
TEST_P(RawPeerTest, StrayBytesAndUnknownIdsDoNotDisturbTheNextFrame) {
    ExchangeConfiguration();
    YRPCCommandCursorC cursor;
    ASSERT_EQ(engine.NoConfigCall(DefaultSignalQueue, {3, 2}, cursor, nullptr), ERROR_Ok);
    ASSERT_EQ(peer.Read(6), (Bytes{0x00, 0x02, 0x03, 0x02, 0x00, 0x00}));
    peer.Write({0x07, 0xFF});                                // stray
    peer.Write({0x01, 0x02, 0x00, 0x02, 'o', 'k'});          // record
    peer.Write({0x09});                                      // stray
    peer.Write({0x01, 0x63, 0x00, 0x01, 'u'});               // record for an unknown id
    peer.Write({0x02, 0x02, 0xFF, 0xFF, 'n', 'o', 0x00});    // error -1 "no"
    peer.Write({0x03, 0x02});                                // fin
    const Outcome outcome = Collect(cursor);
    EXPECT_EQ(outcome.kinds, (std::vector<unsigned>{RES_Record, RES_Error, RES_Fin}));
    EXPECT_EQ(outcome.records, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(outcome.errorCodes, (std::vector<int>{-1}));
    // Each taken item is confirmed to the callee, the end mark too.
    EXPECT_EQ(peer.Read(6), (Bytes{0x05, 0x02, 0x05, 0x02, 0x05, 0x02}));
}

TEST_P(RawPeerTest, FinBeforeFetchStillDeliversEverythingInOrder) {
    ExchangeConfiguration();
    YRPCCommandCursorC cursor;
    ASSERT_EQ(engine.NoConfigCall(DefaultSignalQueue, {1, 1}, cursor, nullptr), ERROR_Ok);
    ASSERT_EQ(peer.Read(6).size(), 6u);
    peer.Write({0x01, 0x02, 0x00, 0x01, 'a', 0x01, 0x02, 0x00, 0x01, 'b', 0x03, 0x02});
    while (cursor.GetTransactionId() != 0) std::this_thread::sleep_for(1ms);  // the FIN has been taken
    const Outcome outcome = Collect(cursor);
    EXPECT_EQ(outcome.kinds, (std::vector<unsigned>{RES_Record, RES_Record, RES_Fin}));
    EXPECT_EQ(outcome.records, (std::vector<std::string>{"a", "b"}));
}

// 255 calls open (the unanswered configuration call among them): the next is
// refused and writes nothing; a FIN frees its id for the next call.
TEST_P(RawPeerTest, AllIdsBusyRefusesTheNextCallAndWritesNothing) {
    ASSERT_EQ(peer.Read(20), ConfigCall(1));
    std::vector<YRPCCommandCursorC> open(254);
    std::vector<int> ids;
    for (auto& cursor : open) {
        ASSERT_EQ(engine.NoConfigCall(DefaultSignalQueue, {1, 1}, cursor, nullptr), ERROR_Ok);
        ids.push_back(cursor.GetTransactionId());
    }
    EXPECT_EQ(ids.front(), 2);
    EXPECT_EQ(ids[252], 254);
    EXPECT_EQ(ids[253], 0) << "ids wrap from 254 to 0; 255 is never one";
    ASSERT_EQ(peer.Read(254 * 6).size(), 254u * 6);

    YRPCCommandCursorC refused;
    EXPECT_EQ(engine.NoConfigCall(DefaultSignalQueue, {1, 1}, refused, nullptr), ERROR_NoChannelAvailable);
    EXPECT_TRUE(peer.Read(1, 100).empty()) << "nothing is written";

    peer.Write({0x03, 10});
    EXPECT_EQ(Collect(open[8]).kinds, (std::vector<unsigned>{RES_Fin}));
    YRPCCommandCursorC next;
    ASSERT_EQ(engine.NoConfigCall(DefaultSignalQueue, {1, 1}, next, nullptr), ERROR_Ok);
    EXPECT_EQ(next.GetTransactionId(), 10) << "the freed id";
}

// Element 0 not 1: confirmations stay off, and the waiting callers go on.
TEST_P(RawPeerTest, ConfigurationWithoutConfirmationsStillReleasesCallers) {
    ASSERT_EQ(peer.Read(20), ConfigCall(1));
    Bytes config = ConfigCall(1);
    config.back() = 0x00;
    peer.Write(config);
    EXPECT_EQ(peer.Read(2), (Bytes{0x03, 0x01}));
    YRPCCommandCursorC cursor;
    YMsgUInt16Class parameter;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(YRPCCall(&engine, {3, 2}, cursor, parameter), ERROR_Ok);
    EXPECT_LT(Since(start), 4000ms);
    EXPECT_FALSE(engine.UseConfirmations());
    ASSERT_EQ(peer.Read(8).size(), 8u);
    peer.Write({0x01, 0x02, 0x00, 0x00, 0x03, 0x02});
    EXPECT_EQ(Collect(cursor).kinds, (std::vector<unsigned>{RES_Record, RES_Fin}));
    EXPECT_TRUE(peer.Read(1, 100).empty()) << "no confirmations are sent";
}

INSTANTIATE_TEST_SUITE_P(Pieces, RawPeerTest, ::testing::Values(4096u, 1u),
                         [](const auto& info) { return info.param == 1 ? "OneByte" : "Whole"; });

// A peer that answers the configuration call but never makes its own: the
// first call waits the full configuration time, then goes out anyway.
// What a transport's thread brings in during its step, the engine takes on
// that thread once the step is over while its worker waits: the caller finds
// the answer without a wait. A worker still busy with the call's request
// leaves it to the worker, so only some of the calls need show it.
TEST_P(RawPeerTest, AnAnswerBroughtInATransportStepIsInTheCursorWhenTheStepEnds) {
    ExchangeConfiguration();
    int atOnce = 0;
    for (int call = 0; call < 10; ++call) {
        SCOPED_TRACE(call);
        YRPCCommandCursorC cursor;
        ASSERT_EQ(engine.NoConfigCall(DefaultSignalQueue, {3, 2}, cursor, nullptr), ERROR_Ok);
        const Bytes request = peer.Read(6);
        ASSERT_EQ(request.size(), 6u);
        const uint8_t id = request[1];
        // The worker takes the confirmation of the request first.
        for (int wait = 0; wait < 1000 && pipe.a.EventsQueued(); ++wait) std::this_thread::sleep_for(1ms);
        {
            DeferredStepsC transportStep;
            peer.Write({0x01, id, 0x00, 0x02, 'o', 'k'});
            peer.Write({0x03, id});
        }
        Outcome outcome;
        if (YRPCResultItemC* first = cursor.FetchResult(0)) {
            ++atOnce;
            outcome.kinds.push_back(first->GetKind());
            cursor.FreeItem(first);
        }
        const Outcome rest = Collect(cursor);
        outcome.kinds.insert(outcome.kinds.end(), rest.kinds.begin(), rest.kinds.end());
        EXPECT_EQ(outcome.kinds, (std::vector<unsigned>{RES_Record, RES_Fin}));
        EXPECT_EQ(peer.Read(4), (Bytes{0x05, id, 0x05, id}));
    }
    EXPECT_GT(atOnce, 0);
}

TEST(RawPeer, SilentPeerConfigurationDelaysTheFirstCall) {
    Pipe pipe;
    RawPeer peer(pipe.b);
    YRPCClass engine(1, 4096);
    ASSERT_TRUE(engine.Connect(&pipe.a));
    ASSERT_EQ(peer.Read(20), ConfigCall(1));
    peer.Write({0x03, 0x01});
    YRPCCommandCursorC cursor;
    YMsgUInt16Class parameter;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(YRPCCall(&engine, {3, 2}, cursor, parameter), ERROR_Ok);
    EXPECT_GE(Since(start), 4000ms);
    EXPECT_EQ(peer.Read(8).size(), 8u);
    EXPECT_FALSE(engine.UseConfirmations());
}

}  // namespace
