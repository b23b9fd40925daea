/*
 * Checks the state machine that drives message receiving, one table row at a time. A subclass
 * overrides the action hooks so that a call to one only logs its name, and a row gives a start
 * state, an event, the state expected next and the log expected from it. For a row, a new machine
 * is walked to the start state by real events, its log is emptied, and then the single event under
 * test is fed in. Two smaller tests cover event numbers outside the table and the texts returned
 * for states and events.
 */
#include "net/rpc/YRPCAutoC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using A = YRPCAutoC;

// Records the actions the table runs, in order.
class Recorder : public YRPCAutoC {
public:
    // Names in call order. SetState empties it after the walk, so a test sees just what its own
    // event caused.
    std::vector<std::string> log;

    // Uses events only, so the walk itself depends on the rows that lead out of SOURCE. If one of
    // those breaks, the state check after SetState fails before the row is judged.
    void SetState(unsigned state) {
        // Walk there through the table itself.
        Reset();
        // This return skips log.clear(), so a SOURCE row relies on a newly built Recorder and on
        // Reset logging nothing.
        if (state == A::SOURCE) return;
        // Closing from SOURCE leads to FINAL and logs SessionFinished, which the clear at the end
        // removes.
        if (state == A::FINAL) {
            ProcessEvent(A::EV_CH_CLOSED);
        } else {
            ProcessEvent(A::EV_DATA_RECEIVED);
            // The receiving states must be numbered in the same order as the command events that
            // open them, as the distance from ST_CALL_RQ_RECEIVING is added to
            // EV_COMMAND_CALL_REQ. Distance 0 gives the call request itself. Reordering just one
            // of the two enumerations sends the walk to a wrong state.
            if (state > A::ST_FRAME_TYPE_RECOGNIZING)
                ProcessEvent(A::EV_COMMAND_CALL_REQ + state - A::ST_CALL_RQ_RECEIVING);
        }
        log.clear();
    }

protected:
// The override keyword makes a hook that is renamed in the base class a compile error, and #name
// gives the log the spelling the rows compare with.
#define RECORD(name) \
    void name() override { log.push_back(#name); }
    RECORD(SignalErrorMsg)
    RECORD(CheckFrameType)
    RECORD(DecodeCallRespConfirmation)
    RECORD(StCallRespConfInit)
    RECORD(SignalCommandCancel)
    RECORD(DecodeCallReq)
    RECORD(CallReqInit)
    RECORD(DecodeCallResp)
    RECORD(ErrMsgInit)
    RECORD(SignalCallRespConfirmation)
    RECORD(StartHandler)
    RECORD(SignalCallResp)
    RECORD(CheckDataPending)
    RECORD(FinIndInit)
    RECORD(DecodeFinInd)
    RECORD(DecodeErrMsg)
    RECORD(CancelIndInit)
    RECORD(CallRespInit)
    RECORD(SignalFinInd)
    RECORD(SendTry)
    RECORD(ReceiveOrQueue)
    RECORD(SessionFinished)
    RECORD(DecodeCancelInd)
#undef RECORD
};

// An empty action list is a claim too: the event must run no hook at all.
struct Row {
    unsigned state;
    unsigned event;
    unsigned next;
    std::vector<std::string> actions;  // exit, transition, entry in that order
};

// Rows of the table, with the actions they run.
TEST(YRPCAutoC, TransitionsRunExitActionEntryInOrder) {
    // Each row that moves into FINAL ends with SessionFinished, while rows that stay there log
    // nothing. A self-transition runs neither exit nor entry: ST_CALL_RQ_RECEIVING logs
    // DecodeCallReq alone when more data comes, but CheckDataPending and then StartHandler when
    // the message completes.
    const Row rows[] = {
        {A::SOURCE, A::EV_CH_DATA_IND, A::SOURCE, {"ReceiveOrQueue"}},
        {A::ST_CALL_RESP_RECEIVING, A::EV_CH_DATA_IND, A::ST_CALL_RESP_RECEIVING, {"ReceiveOrQueue"}},
        {A::ST_FRAME_TYPE_RECOGNIZING, A::EV_DATA_TO_SEND, A::ST_FRAME_TYPE_RECOGNIZING, {"SendTry"}},
        {A::SOURCE, A::EV_CH_DATA_CONF, A::SOURCE, {"SendTry"}},
        {A::SOURCE, A::EV_CH_CLOSED, A::FINAL, {"SessionFinished"}},
        {A::ST_ERR_MSG_RECEIVING, A::EV_CH_OPENED, A::FINAL, {"CheckDataPending", "SessionFinished"}},
        {A::SOURCE, A::EV_COMMAND_NOT_FOUND, A::FINAL, {"SessionFinished"}},
        {A::SOURCE, A::EV_MSG_COMPLETED, A::FINAL, {"SessionFinished"}},
        {A::SOURCE, A::EV_COMMAND_FIN_IND, A::FINAL, {"SessionFinished"}},
        {A::SOURCE, A::EV_DATA_RECEIVED, A::ST_FRAME_TYPE_RECOGNIZING, {"CheckFrameType"}},
        {A::SOURCE, A::EV_RECEIVE_RETRY, A::SOURCE, {}},
        {A::FINAL, A::EV_DATA_RECEIVED, A::FINAL, {}},
        {A::FINAL, A::EV_CH_DATA_IND, A::FINAL, {}},
        {A::ST_FRAME_TYPE_RECOGNIZING, A::EV_COMMAND_CALL_REQ, A::ST_CALL_RQ_RECEIVING, {"CallReqInit"}},
        {A::ST_FRAME_TYPE_RECOGNIZING, A::EV_COMMAND_CALL_RESP, A::ST_CALL_RESP_RECEIVING, {"CallRespInit"}},
        {A::ST_FRAME_TYPE_RECOGNIZING, A::EV_COMMAND_ERROR_RESP, A::ST_ERR_MSG_RECEIVING, {"ErrMsgInit"}},
        {A::ST_FRAME_TYPE_RECOGNIZING, A::EV_COMMAND_FIN_IND, A::ST_FIN_MSG_RECEIVING, {"FinIndInit"}},
        {A::ST_FRAME_TYPE_RECOGNIZING, A::EV_CMDCANCEL_REQ, A::ST_CMDCANCEL_RECIVING, {"CancelIndInit"}},
        {A::ST_FRAME_TYPE_RECOGNIZING, A::EV_CMD_CALL_RESP_CONF, A::ST_CALL_RESP_CONF_RECEIVING,
         {"StCallRespConfInit"}},
        {A::ST_FRAME_TYPE_RECOGNIZING, A::EV_MSG_ERROR, A::FINAL, {"SessionFinished"}},
        {A::ST_FRAME_TYPE_RECOGNIZING, A::EV_DATA_RECEIVED, A::ST_FRAME_TYPE_RECOGNIZING, {}},
        {A::ST_FRAME_TYPE_RECOGNIZING, A::EV_RECEIVE_RETRY, A::SOURCE, {"CheckDataPending"}},
        {A::ST_CALL_RQ_RECEIVING, A::EV_COMMAND_CALL_RESP, A::FINAL, {"CheckDataPending", "SessionFinished"}},
        {A::ST_CALL_RQ_RECEIVING, A::EV_DATA_RECEIVED, A::ST_CALL_RQ_RECEIVING, {"DecodeCallReq"}},
        {A::ST_CALL_RESP_RECEIVING, A::EV_DATA_RECEIVED, A::ST_CALL_RESP_RECEIVING, {"DecodeCallResp"}},
        {A::ST_ERR_MSG_RECEIVING, A::EV_DATA_RECEIVED, A::ST_ERR_MSG_RECEIVING, {"DecodeErrMsg"}},
        {A::ST_FIN_MSG_RECEIVING, A::EV_DATA_RECEIVED, A::ST_FIN_MSG_RECEIVING, {"DecodeFinInd"}},
        {A::ST_CMDCANCEL_RECIVING, A::EV_DATA_RECEIVED, A::ST_CMDCANCEL_RECIVING, {"DecodeCancelInd"}},
        {A::ST_CALL_RESP_CONF_RECEIVING, A::EV_DATA_RECEIVED, A::ST_CALL_RESP_CONF_RECEIVING,
         {"DecodeCallRespConfirmation"}},
        {A::ST_CALL_RQ_RECEIVING, A::EV_MSG_COMPLETED, A::SOURCE, {"CheckDataPending", "StartHandler"}},
        {A::ST_CALL_RESP_RECEIVING, A::EV_MSG_COMPLETED, A::SOURCE, {"CheckDataPending", "SignalCallResp"}},
        {A::ST_ERR_MSG_RECEIVING, A::EV_MSG_COMPLETED, A::SOURCE, {"CheckDataPending", "SignalErrorMsg"}},
        {A::ST_FIN_MSG_RECEIVING, A::EV_MSG_COMPLETED, A::SOURCE, {"CheckDataPending", "SignalFinInd"}},
        {A::ST_CMDCANCEL_RECIVING, A::EV_MSG_COMPLETED, A::SOURCE, {"CheckDataPending", "SignalCommandCancel"}},
        {A::ST_CALL_RESP_CONF_RECEIVING, A::EV_MSG_COMPLETED, A::SOURCE,
         {"CheckDataPending", "SignalCallRespConfirmation"}},
        {A::ST_FIN_MSG_RECEIVING, A::EV_MSG_ERROR, A::SOURCE, {"CheckDataPending"}},
        {A::ST_FIN_MSG_RECEIVING, A::EV_RECEIVE_RETRY, A::ST_FIN_MSG_RECEIVING, {}},
    };
    for (const Row& row : rows) {
        Recorder automaton;
        automaton.SetState(row.state);
        // Fatal, because the checks below mean nothing from a wrong start state. It ends the whole
        // test, not just this row.
        ASSERT_EQ(automaton.GetState(), row.state) << A::StateName(row.state);
        // The result is false for ignored events as well as handled ones, so it can't tell a
        // caller whether the event had an effect.
        EXPECT_FALSE(automaton.ProcessEvent(row.event));
        EXPECT_EQ(automaton.GetState(), row.next) << A::StateName(row.state) << A::EventName(row.event);
        EXPECT_EQ(automaton.log, row.actions) << A::StateName(row.state) << A::EventName(row.event);
    }
}

TEST(YRPCAutoC, EventsPastTheTableAreIgnored) {
    Recorder automaton;
    // A start state other than SOURCE is chosen so that a machine that wrongly fell back to its
    // reset state would be noticed.
    automaton.SetState(A::ST_FIN_MSG_RECEIVING);
    automaton.ProcessEvent(A::kEventCount);
    automaton.ProcessEvent(1000);
    EXPECT_EQ(automaton.GetState(), A::ST_FIN_MSG_RECEIVING);
    EXPECT_TRUE(automaton.log.empty());
}

// Valid names carry a leading space, so a state and an event can be streamed one after the other,
// as the failure messages above do. The two fallback texts differ: the one for states starts with
// a space, the one for events with a prefix.
TEST(YRPCAutoC, Names) {
    EXPECT_STREQ(A::StateName(A::SOURCE), " SOURCE");
    EXPECT_STREQ(A::StateName(A::ST_CMDCANCEL_RECIVING), " ST_CMDCANCEL_RECIVING");
    EXPECT_STREQ(A::StateName(9), " INVALID STATE VALUE");
    EXPECT_STREQ(A::EventName(A::CMD_CALCEL), " CMD_CALCEL");
    EXPECT_STREQ(A::EventName(A::EV_RECEIVE_RETRY), " EV_RECEIVE_RETRY");
    EXPECT_STREQ(A::EventName(20), "YRPCAutoC: INVALID VALUE");
}

}  // namespace
