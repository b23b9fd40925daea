#pragma once

#include <cstdint>
#include <memory>

#include "foundation/StringC.h"
#include "net/rpc/YRPCCommandCursorC_instance.h"

class YRPCClass;
class YRPCResultItemC;

// The caller's end of one call, passed around by value: every copy shares
// one state, which lives until the last copy is gone. The engine keeps a copy
// while the call is open.
class YRPCCommandCursorC {
public:
    // A new, unattached call state.
    YRPCCommandCursorC();
    YRPCCommandCursorC(const YRPCCommandCursorC&) = default;
    YRPCCommandCursorC& operator=(const YRPCCommandCursorC&) = default;
    ~YRPCCommandCursorC() = default;

    // The next result item, or null when none came within ms (0 polls, a
    // negative value waits without limit). The caller frees it with FreeItem,
    // on the thread that fetches.
    YRPCResultItemC* FetchResult(int ms);
    // The same; the wait also ends, with null, once stop is signalled.
    YRPCResultItemC* FetchResult(int ms, BasicSemClass* stop);
    void FreeItem(YRPCResultItemC* item);
    // Asks the callee to cancel the call; nothing once the call is over.
    void Cancel();
    // 0 once the engine has let go of the call.
    uint8_t GetTransactionId() const;

    // The engine's side.
    void Init(YRPCClass* engine, uint8_t transactionId, const YRPCConfirmRequestQueue& confirmations);
    void Detach();
    bool AddRecord(const void* bytes, unsigned length);
    // As AddRecord, but the caller is woken only by Announce or a later item
    // (or at once when many are waiting).
    bool QueueRecord(const void* bytes, unsigned length);
    void Announce();
    bool AddError(int code, const StringC& text);
    bool AddFin();

private:
    std::shared_ptr<YRPCCommandCursorC_instance> state_;  // null when no memory could be had
};
