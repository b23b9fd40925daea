#pragma once

#include <cstdint>

// The receive automaton of the YRPC engine: a table of states and events
// whose actions the engine implements. Everything here runs on the worker.
class YRPCAutoC {
public:
    enum State : unsigned {
        SOURCE,
        FINAL,
        ST_FRAME_TYPE_RECOGNIZING,
        ST_CALL_RQ_RECEIVING,
        ST_CALL_RESP_RECEIVING,
        ST_ERR_MSG_RECEIVING,
        ST_FIN_MSG_RECEIVING,
        ST_CMDCANCEL_RECIVING,
        ST_CALL_RESP_CONF_RECEIVING,
        kStateCount,
    };

    enum Event : unsigned {
        EV_CH_OPENED,
        EV_CH_CLOSED,
        EV_CH_DATA_IND,
        EV_CH_DATA_CONF,
        CMD_CALL,
        CMD_CALCEL,
        CMD_NEXT_FETCH,
        CMD_PUSH_ARG,
        EV_COMMAND_CALL_REQ,
        EV_COMMAND_CALL_RESP,
        EV_COMMAND_ERROR_RESP,
        EV_COMMAND_FIN_IND,
        EV_CMDCANCEL_REQ,
        EV_CMD_CALL_RESP_CONF,
        EV_MSG_COMPLETED,
        EV_MSG_ERROR,
        EV_COMMAND_NOT_FOUND,
        EV_DATA_TO_SEND,
        EV_DATA_RECEIVED,
        EV_RECEIVE_RETRY,
        kEventCount,
    };

    using Action = void (YRPCAutoC::*)();

    YRPCAutoC() = default;
    virtual ~YRPCAutoC();
    YRPCAutoC(const YRPCAutoC&) = delete;
    YRPCAutoC& operator=(const YRPCAutoC&) = delete;

    // Runs one event through the table; events past the table are ignored.
    // Always false.
    bool ProcessEvent(unsigned event);
    virtual void Reset() { state_ = SOURCE; }
    unsigned GetState() const { return state_; }

    // Names with a leading blank, as the trace shows them.
    static const char* StateName(unsigned state);
    static const char* EventName(unsigned event);

protected:
    // One trace line; the base writes nothing.
    virtual void Trace(const char* text);
    // Whether Trace writes anything: the lines are formatted only then.
    virtual bool IsTracing() const { return false; }

    // The actions, empty here.
    virtual void SignalErrorMsg() {}
    virtual void CheckFrameType() {}
    virtual void DecodeCallRespConfirmation() {}
    virtual void StCallRespConfInit() {}
    virtual void SignalCommandCancel() {}
    virtual void DecodeCallReq() {}
    virtual void CallReqInit() {}
    virtual void DecodeCallResp() {}
    virtual void ErrMsgInit() {}
    virtual void SignalCallRespConfirmation() {}
    virtual void StartHandler() {}
    virtual void SignalCallResp() {}
    virtual void CheckDataPending() {}
    virtual void FinIndInit() {}
    virtual void DecodeFinInd() {}
    virtual void DecodeErrMsg() {}
    virtual void CancelIndInit() {}
    virtual void CallRespInit() {}
    virtual void SignalFinInd() {}
    virtual void SendTry() {}
    virtual void ReceiveOrQueue() {}
    virtual void SessionFinished() {}
    virtual void DecodeCancelInd() {}

private:
    friend struct YRPCAutoTable;

    void Run(Action action) {
        if (action != nullptr) (this->*action)();
    }

    unsigned state_ = SOURCE;
};
