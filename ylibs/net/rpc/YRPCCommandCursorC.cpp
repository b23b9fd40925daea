/*
 * Forwards each operation on a cursor to the call state that its copies share. The state is taken
 * from a pool at construction and may be null, so each method tests it first. Without a state,
 * fetching gives null at once, the transaction id is 0 and the Add methods return false.
 */
#include "net/rpc/YRPCCommandCursorC.h"

#include "net/rpc/YRPCCursorPoolC.h"
#include "net/rpc/YRPCResultItemC.h"

YRPCCommandCursorC::YRPCCommandCursorC() : state_(YRPCCursorPoolC::Take()) {}

YRPCResultItemC* YRPCCommandCursorC::FetchResult(int ms) { return FetchResult(ms, nullptr); }

YRPCResultItemC* YRPCCommandCursorC::FetchResult(int ms, BasicSemClass* stop) {
    return state_.get() ? state_.get()->FetchResult(ms, stop) : nullptr;
}

void YRPCCommandCursorC::FreeItem(YRPCResultItemC* item) {
    if (state_.get()) {
        state_.get()->FreeItem(item);
    } else {
        // With no state there is no record pool to take the item back, so it is deleted here.
        delete item;
    }
}

void YRPCCommandCursorC::Cancel() {
    // The cursor passes itself along because the engine's Cancel takes a cursor, not the bare
    // state.
    if (state_.get()) state_.get()->Cancel(*this);
}

uint8_t YRPCCommandCursorC::GetTransactionId() const {
    return state_.get() ? state_.get()->GetTransactionId() : 0;
}

void YRPCCommandCursorC::Init(YRPCClass* engine, uint8_t transactionId,
                              const YRPCConfirmRequestQueue& confirmations) {
    if (state_.get()) state_.get()->Init(engine, transactionId, confirmations);
}

void YRPCCommandCursorC::Detach() {
    if (state_.get()) state_.get()->Detach();
}

bool YRPCCommandCursorC::AddRecord(const void* bytes, unsigned length) {
    return state_.get() && state_.get()->AddRecord(bytes, length);
}

bool YRPCCommandCursorC::QueueRecord(const void* bytes, unsigned length) {
    return state_.get() && state_.get()->QueueRecord(bytes, length);
}

void YRPCCommandCursorC::Announce() {
    if (state_.get()) state_.get()->Announce();
}

bool YRPCCommandCursorC::AddError(int code, const StringC& text) {
    return state_.get() && state_.get()->AddError(code, text);
}

bool YRPCCommandCursorC::AddFin() { return state_.get() && state_.get()->AddFin(); }
