/*
 * Turns events into actions and state changes by table lookup. A received frame takes the
 * automaton from SOURCE through ST_FRAME_TYPE_RECOGNIZING to the receiving state of its kind, and
 * back to SOURCE when the frame is complete or broken. The rules name sets of states and sets of
 * events as bit masks; they are expanded once into a full matrix that all automatons share, while
 * the current state belongs to the object. FINAL ignores every event, so only Reset leads out of
 * it.
 */
#include "net/rpc/YRPCAutoC.h"

#include <cstdio>

namespace {

using A = YRPCAutoC;
using Action = YRPCAutoC::Action;

// One past the last state, 9, so that it cannot be mistaken for a real state.
constexpr unsigned kStay = A::kStateCount;  // next state = the current one

// Indexed by state number: the order must follow enum State.
const char* const kStateNames[] = {
    " SOURCE",
    " FINAL",
    " ST_FRAME_TYPE_RECOGNIZING",
    " ST_CALL_RQ_RECEIVING",
    " ST_CALL_RESP_RECEIVING",
    " ST_ERR_MSG_RECEIVING",
    " ST_FIN_MSG_RECEIVING",
    " ST_CMDCANCEL_RECIVING",
    " ST_CALL_RESP_CONF_RECEIVING",
};

// Indexed by event number: the order must follow enum Event, or the trace names the wrong events.
const char* const kEventNames[] = {
    " EV_CH_OPENED",          " EV_CH_CLOSED",         " EV_CH_DATA_IND",        " EV_CH_DATA_CONF",
    " CMD_CALL",              " CMD_CALCEL",           " CMD_NEXT_FETCH",        " CMD_PUSH_ARG",
    " EV_COMMAND_CALL_REQ",   " EV_COMMAND_CALL_RESP", " EV_COMMAND_ERROR_RESP", " EV_COMMAND_FIN_IND",
    " EV_CMDCANCEL_REQ",      " EV_CMD_CALL_RESP_CONF", " EV_MSG_COMPLETED",     " EV_MSG_ERROR",
    " EV_COMMAND_NOT_FOUND",  " EV_DATA_TO_SEND",      " EV_DATA_RECEIVED",      " EV_RECEIVE_RETRY",
};

constexpr uint32_t Bits() { return 0; }
// Sets one bit per argument: Bits(A::EV_CH_DATA_CONF, A::EV_DATA_TO_SEND) is 1 << 3 | 1 << 17,
// which is 0x20008. States and events must stay below 32 to fit the mask.
template <class... Rest>
constexpr uint32_t Bits(unsigned first, Rest... rest) {
    return (1u << first) | Bits(rest...);
}

constexpr uint32_t kAllButFinal =
    Bits(A::SOURCE, A::ST_FRAME_TYPE_RECOGNIZING, A::ST_CALL_RQ_RECEIVING, A::ST_CALL_RESP_RECEIVING,
         A::ST_ERR_MSG_RECEIVING, A::ST_FIN_MSG_RECEIVING, A::ST_CMDCANCEL_RECIVING, A::ST_CALL_RESP_CONF_RECEIVING);
// States 3 to 8, mask 0x1F8: a frame's code byte has been read and the rest of the frame is being
// collected.
constexpr uint32_t kReceiving = Bits(A::ST_CALL_RQ_RECEIVING, A::ST_CALL_RESP_RECEIVING, A::ST_ERR_MSG_RECEIVING,
                                     A::ST_FIN_MSG_RECEIVING, A::ST_CMDCANCEL_RECIVING, A::ST_CALL_RESP_CONF_RECEIVING);
constexpr uint32_t kFrameEvents = Bits(A::EV_COMMAND_CALL_REQ, A::EV_COMMAND_CALL_RESP, A::EV_COMMAND_ERROR_RESP,
                                       A::EV_COMMAND_FIN_IND, A::EV_CMDCANCEL_REQ, A::EV_CMD_CALL_RESP_CONF);
// The lowest 20 bits, 0xFFFFF, one for each event.
constexpr uint32_t kAllEvents = (1u << A::kEventCount) - 1;

}  // namespace

// The tables; a friend of the automaton, so that they may name its actions.
struct YRPCAutoTable {
    // Run only when the state really changes: exit while the old state is still set, entry once
    // the new one is. A row with kStay runs neither.
    struct StateActions {
        Action entry;
        Action exit;
    };

    // One row of the transition table: every state and event in the two sets.
    struct Rule {
        uint32_t states;
        uint32_t events;
        Action action;
        unsigned next;
    };

    // The defaults make a pair that no rule names do nothing and stay. The rules below cover every
    // pair exactly once, so a new row must not overlap an existing one unless it is meant to
    // replace it.
    struct Cell {
        Action action = nullptr;
        unsigned next = kStay;
    };

    static const StateActions kStateActions[A::kStateCount];
    static const Rule kRules[];
    static const size_t kRuleCount;

    Cell cells[A::kStateCount][A::kEventCount];

    // Expands the rules in order, so a later row wins over an earlier one for the same cell. The
    // row with mask 0x1F8 and EV_MSG_ERROR, for example, fills six cells, one per receiving state.
    YRPCAutoTable() {
        for (size_t r = 0; r < kRuleCount; ++r) {
            const Rule& rule = kRules[r];
            for (unsigned state = 0; state < A::kStateCount; ++state)
                for (unsigned event = 0; event < A::kEventCount; ++event)
                    if ((rule.states >> state & 1) && (rule.events >> event & 1))
                        cells[state][event] = Cell{rule.action, rule.next};
        }
    }

    static const YRPCAutoTable& Get() {
        // Built on the first call; C++ lets just one thread initialise a local static while others
        // wait for it.
        static const YRPCAutoTable table;
        return table;
    }
};

// Entry and exit actions of the states, in state order.
const YRPCAutoTable::StateActions YRPCAutoTable::kStateActions[A::kStateCount] = {
    /* SOURCE */ {nullptr, nullptr},
    /* FINAL */ {&A::SessionFinished, nullptr},
    /* ST_FRAME_TYPE_RECOGNIZING */ {&A::CheckFrameType, nullptr},
    /* ST_CALL_RQ_RECEIVING */ {&A::CallReqInit, &A::CheckDataPending},
    /* ST_CALL_RESP_RECEIVING */ {&A::CallRespInit, &A::CheckDataPending},
    /* ST_ERR_MSG_RECEIVING */ {&A::ErrMsgInit, &A::CheckDataPending},
    /* ST_FIN_MSG_RECEIVING */ {&A::FinIndInit, &A::CheckDataPending},
    /* ST_CMDCANCEL_RECIVING */ {&A::CancelIndInit, &A::CheckDataPending},
    /* ST_CALL_RESP_CONF_RECEIVING */ {&A::StCallRespConfInit, &A::CheckDataPending},
};

// The transition table, row by row.
const YRPCAutoTable::Rule YRPCAutoTable::kRules[] = {
    {kAllButFinal, Bits(A::EV_CH_DATA_IND), &A::ReceiveOrQueue, kStay},
    {kAllButFinal, Bits(A::EV_CH_DATA_CONF, A::EV_DATA_TO_SEND), &A::SendTry, kStay},
    {kAllButFinal,
     Bits(A::EV_CH_OPENED, A::EV_CH_CLOSED, A::CMD_CALL, A::CMD_CALCEL, A::CMD_NEXT_FETCH, A::CMD_PUSH_ARG,
      A::EV_COMMAND_NOT_FOUND),
     nullptr, A::FINAL},
    {Bits(A::SOURCE),
     Bits(A::EV_COMMAND_CALL_REQ, A::EV_COMMAND_CALL_RESP, A::EV_COMMAND_ERROR_RESP, A::EV_COMMAND_FIN_IND,
      A::EV_CMDCANCEL_REQ, A::EV_CMD_CALL_RESP_CONF, A::EV_MSG_COMPLETED, A::EV_MSG_ERROR),
     nullptr, A::FINAL},
    {Bits(A::SOURCE), Bits(A::EV_DATA_RECEIVED), nullptr, A::ST_FRAME_TYPE_RECOGNIZING},
    {Bits(A::SOURCE), Bits(A::EV_RECEIVE_RETRY), nullptr, kStay},
    {Bits(A::FINAL), kAllEvents, nullptr, kStay},
    {Bits(A::ST_FRAME_TYPE_RECOGNIZING), Bits(A::EV_COMMAND_CALL_REQ), nullptr, A::ST_CALL_RQ_RECEIVING},
    {Bits(A::ST_FRAME_TYPE_RECOGNIZING), Bits(A::EV_COMMAND_CALL_RESP), nullptr, A::ST_CALL_RESP_RECEIVING},
    {Bits(A::ST_FRAME_TYPE_RECOGNIZING), Bits(A::EV_COMMAND_ERROR_RESP), nullptr, A::ST_ERR_MSG_RECEIVING},
    {Bits(A::ST_FRAME_TYPE_RECOGNIZING), Bits(A::EV_COMMAND_FIN_IND), nullptr, A::ST_FIN_MSG_RECEIVING},
    {Bits(A::ST_FRAME_TYPE_RECOGNIZING), Bits(A::EV_CMDCANCEL_REQ), nullptr, A::ST_CMDCANCEL_RECIVING},
    {Bits(A::ST_FRAME_TYPE_RECOGNIZING), Bits(A::EV_CMD_CALL_RESP_CONF), nullptr, A::ST_CALL_RESP_CONF_RECEIVING},
    {Bits(A::ST_FRAME_TYPE_RECOGNIZING), Bits(A::EV_MSG_COMPLETED, A::EV_MSG_ERROR), nullptr, A::FINAL},
    {Bits(A::ST_FRAME_TYPE_RECOGNIZING), Bits(A::EV_DATA_RECEIVED), nullptr, kStay},
    // Back to SOURCE; bytes that came meanwhile are announced again, so that
    // an EV_DATA_RECEIVED swallowed by the row above is not lost.
    {Bits(A::ST_FRAME_TYPE_RECOGNIZING), Bits(A::EV_RECEIVE_RETRY), &A::CheckDataPending, A::SOURCE},
    {kReceiving, kFrameEvents, nullptr, A::FINAL},
    {Bits(A::ST_CALL_RQ_RECEIVING), Bits(A::EV_DATA_RECEIVED), &A::DecodeCallReq, kStay},
    {Bits(A::ST_CALL_RESP_RECEIVING), Bits(A::EV_DATA_RECEIVED), &A::DecodeCallResp, kStay},
    {Bits(A::ST_ERR_MSG_RECEIVING), Bits(A::EV_DATA_RECEIVED), &A::DecodeErrMsg, kStay},
    {Bits(A::ST_FIN_MSG_RECEIVING), Bits(A::EV_DATA_RECEIVED), &A::DecodeFinInd, kStay},
    {Bits(A::ST_CMDCANCEL_RECIVING), Bits(A::EV_DATA_RECEIVED), &A::DecodeCancelInd, kStay},
    {Bits(A::ST_CALL_RESP_CONF_RECEIVING), Bits(A::EV_DATA_RECEIVED), &A::DecodeCallRespConfirmation, kStay},
    {Bits(A::ST_CALL_RQ_RECEIVING), Bits(A::EV_MSG_COMPLETED), &A::StartHandler, A::SOURCE},
    {Bits(A::ST_CALL_RESP_RECEIVING), Bits(A::EV_MSG_COMPLETED), &A::SignalCallResp, A::SOURCE},
    {Bits(A::ST_ERR_MSG_RECEIVING), Bits(A::EV_MSG_COMPLETED), &A::SignalErrorMsg, A::SOURCE},
    {Bits(A::ST_FIN_MSG_RECEIVING), Bits(A::EV_MSG_COMPLETED), &A::SignalFinInd, A::SOURCE},
    {Bits(A::ST_CMDCANCEL_RECIVING), Bits(A::EV_MSG_COMPLETED), &A::SignalCommandCancel, A::SOURCE},
    {Bits(A::ST_CALL_RESP_CONF_RECEIVING), Bits(A::EV_MSG_COMPLETED), &A::SignalCallRespConfirmation, A::SOURCE},
    {kReceiving, Bits(A::EV_MSG_ERROR), nullptr, A::SOURCE},
    {kReceiving, Bits(A::EV_RECEIVE_RETRY), nullptr, kStay},
};

// Counted after the definition above, because the declaration in the struct leaves the array's
// size open.
const size_t YRPCAutoTable::kRuleCount = sizeof kRules / sizeof kRules[0];

YRPCAutoC::~YRPCAutoC() = default;

const char* YRPCAutoC::StateName(unsigned state) {
    return state < kStateCount ? kStateNames[state] : " INVALID STATE VALUE";
}

const char* YRPCAutoC::EventName(unsigned event) {
    return event < kEventCount ? kEventNames[event] : "YRPCAutoC: INVALID VALUE";
}

void YRPCAutoC::Trace(const char*) {}

// The next state is fixed before any action runs. An event processed inside an exit or row action
// would therefore have its state change overwritten below, so such actions have to post further
// events instead. In SOURCE, EV_DATA_RECEIVED gives next = 2 and runs just the entry action
// CheckFrameType; in ST_CALL_RQ_RECEIVING it gives no move and runs just DecodeCallReq.
bool YRPCAutoC::ProcessEvent(unsigned event) {
    if (event >= kEventCount) return false;
    const YRPCAutoTable::Cell& cell = YRPCAutoTable::Get().cells[state_][event];
    // Resolves kStay before the comparison below; otherwise 9 would count as a move and be stored
    // as the state.
    const unsigned next = cell.next == kStay ? state_ : cell.next;
    const bool tracing = IsTracing();
    char line[160];
    if (tracing) {
        snprintf(line, sizeof line, "YRPCAutoC: %s -> %s \n", StateName(state_), EventName(event));
        Trace(line);
    }
    const bool moves = next != state_;
    if (moves) Run(YRPCAutoTable::kStateActions[state_].exit);
    Run(cell.action);
    // Set before the entry action, so that GetState already tells the new state there.
    state_ = next;
    if (moves) Run(YRPCAutoTable::kStateActions[state_].entry);
    if (tracing) {
        snprintf(line, sizeof line, "-> %s\n", StateName(state_));
        Trace(line);
    }
    return false;
}
