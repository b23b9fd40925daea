#pragma once

// A server end for the OAP client tests: a remote-call engine on the far end
// of an in-memory pipe, whose handlers for objects 0, 1 and 3 answer as the test
// scripts them and record every call.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "foundation/BinaryBufferC.h"
#include "net/client/OapAnswerEnvelopeC.h"
#include "net/client/OapRequestEnvelopeC.h"
#include "net/client/YMsgNamedValues.h"
#include "net/rpc/YRPCClass.h"
#include "net/rpc/YRPCCommandHandlerC.h"
#include "net/rpc/tests/RpcPipe.h"

namespace oaptest {

using Bytes = std::vector<uint8_t>;

struct CallC {
    uint8_t object;
    uint8_t method;
    Bytes parameters;
};

class ScriptedHandler : public YRPCCommandHandlerC {
public:
    // Answers one call through the engine; the engine ends it with FIN.
    using Script = std::function<void(YRPCClass& engine, uint8_t tid, uint8_t method, const Bytes& parameters)>;

    ScriptedHandler(int object, std::vector<CallC>& calls, std::mutex& lock)
        : object_(object), calls_(calls), lock_(lock) {}

    void SetScript(Script script) {
        std::lock_guard<std::mutex> guard(lock_);
        script_ = std::move(script);
    }
    int GetObjectId() override { return object_; }
    bool Execute(uint8_t tid, uint8_t method, const BinaryBufferC& parameters) override {
        Bytes bytes(parameters.Data(), parameters.Data() + parameters.Length());
        Script script;
        {
            std::lock_guard<std::mutex> guard(lock_);
            calls_.push_back({static_cast<uint8_t>(object_), method, bytes});
            script = script_;
        }
        if (script && GetEngine() != nullptr) script(*GetEngine(), tid, method, bytes);
        return true;
    }

private:
    const int object_;
    std::vector<CallC>& calls_;
    std::mutex& lock_;
    Script script_;
};

inline void SendRecord(YRPCClass& engine, uint8_t tid, const YMsgClass& record) {
    engine.SendCallResp(tid, record.Message(), record.Size(), DefaultSignalQueue);
}

// An answer envelope around response.
inline void SendAnswer(YRPCClass& engine, uint8_t tid, const YMsgClass& response, uint16_t status = 0) {
    OapAnswerEnvelopeC answer(7, status);
    ASSERT_TRUE(answer.SetResponse(response));
    SendRecord(engine, tid, answer);
}

inline YMsgDynValueC TransactionAnswer(uint32_t tid, uint32_t status) {
    YMsgDynValueC list = MakeDynValue(YMSG_KIND_NAMED_LIST);
    SetNamedValue(list, "TID", MakeDynInteger(tid));
    SetNamedValue(list, "Status", MakeDynInteger(status));
    return list;
}

// The client's engine on one end of the pipe, the scripted server on the other.
class OapPipe {
public:
    OapPipe() {
        server.RegisterHandler(&authentication);
        server.RegisterHandler(&transactions);
        server.RegisterHandler(&database);
        transactions.SetScript([](YRPCClass& engine, uint8_t tid, uint8_t, const Bytes&) {
            SendRecord(engine, tid, TransactionAnswer(5, 0));
        });
        EXPECT_TRUE(client.Connect(&pipe.a));
        EXPECT_TRUE(server.Connect(&pipe.b));
    }
    ~OapPipe() {
        client.Shutdown(true);
        server.Shutdown(true);
    }

    std::vector<CallC> Calls() {
        std::lock_guard<std::mutex> guard(lock_);
        return calls_;
    }
    // The request structure carried by a recorded call's envelope.
    static Bytes Request(const CallC& call) {
        OapRequestEnvelopeC envelope;
        EXPECT_TRUE(envelope.Decode(call.parameters.data(), static_cast<int>(call.parameters.size())));
        Bytes all = call.parameters;
        return Bytes(all.begin() + 6, all.end());
    }

private:
    std::mutex lock_;
    std::vector<CallC> calls_;

public:
    ScriptedHandler authentication{0, calls_, lock_};
    ScriptedHandler transactions{1, calls_, lock_};
    ScriptedHandler database{3, calls_, lock_};
    rpctest::Pipe pipe;
    YRPCClass client{4, 4096};
    YRPCClass server{4, 4096};
};

}  // namespace oaptest
