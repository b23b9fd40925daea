/*
 * Runs SQL statements on the server through an OAPClientC and copies the result rows into the
 * caller's buffers. Connect makes the client and its server transaction; the other requests fail
 * without them. Execute only sends the statement, Bind notes where each column goes, and the first
 * HasNext opens a cursor from those bindings. A non-null cursor_ therefore marks a fetch in
 * progress, and Bind, Close and Disconnect end it before they go on. Close also drops the
 * bindings, so each statement binds its own columns.
 */
#include "net/client/OrdoOapUniparamAPI.h"

#include <cstring>
#include <new>

#include "foundation/Trace.h"
#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "net/client/OAPClientC.h"
#include "net/client/OapColumnDefC.h"
#include "net/client/OapResultRespC.h"
#include "net/client/OapRowRespC.h"
#include "net/client/YMsgNamedValues.h"
#include "net/rpc/YRPCCommandCursorC.h"

namespace {

constexpr int kMaxColumn = 0xFFFF;  // column numbers are u16 on the wire

void TraceCall(const char* operation, const StringC& text, int level = 4) {
    DebugPrintLevelMask(level, TRACE_MASK_OAP, "OrdoOapUniparamAPI::%s%s\n", operation, text.CStr());
}

}  // namespace

OrdoOapUniparamAPI::OrdoOapUniparamAPI(YRPCClass* rpc) : rpc_(rpc), resultWaitMs_(OAPClientC::kResultWaitMs) {}

OrdoOapUniparamAPI::~OrdoOapUniparamAPI() {
    if (cursor_ != nullptr) EndRows(nullptr);
    Disconnect();
}

// The wait is also kept here, so a value set before Connect reaches the client that Connect makes
// later.
void OrdoOapUniparamAPI::SetResultWait(int ms) {
    resultWaitMs_ = ms;
    if (client_ != nullptr) client_->SetResultWait(ms);
}

bool OrdoOapUniparamAPI::Connect() {
    // A second call keeps the present client and transaction.
    if (client_ != nullptr) return true;
    client_ = new (std::nothrow) OAPClientC;
    if (client_ == nullptr) return false;
    client_->SetResultWait(resultWaitMs_);
    if (client_->Init(rpc_) && client_->CreateTransaction()) return true;
    // With a half-made client deleted, a non-null client_ means that Init and CreateTransaction
    // both succeeded.
    delete client_;
    client_ = nullptr;
    return false;
}

bool OrdoOapUniparamAPI::Disconnect() {
    if (client_ == nullptr) return false;
    // The cursor goes first because EndRows still needs the client to finish its request.
    if (cursor_ != nullptr) EndRows(nullptr);
    client_->RemoveTransaction();
    client_->Close();
    delete client_;
    client_ = nullptr;
    return true;
}

// Two results decide: the client's, which tells whether an answer came, and the server's own
// inside that answer. True needs both to be good. A caller that must tell a server's refusal from
// a missing answer passes clientResult.
bool OrdoOapUniparamAPI::Operation(const char* name, uint8_t method, const YMsgClass& request,
                                   unsigned* clientResult) {
    if (client_ == nullptr) return false;
    OapResultRespC response;
    const unsigned result = response.IsComplete() ? client_->SendRequest(kObject, method, request, response)
                                                  : static_cast<unsigned>(oap_c_Fatal);
    if (clientResult != nullptr) *clientResult = result;
    if (result != oap_c_Success) {
        errorMessage_ = OapClientResultName(result);
        return false;
    }
    // The server's message replaces the older text even after a success.
    errorMessage_ = response.GetMessage();
    TraceCall(name, StringC::Format(" OUT:  result=%u errorMsg=", response.GetResult()) + errorMessage_);
    return response.GetResult() == OapResultRespC::kSuccess;
}

bool OrdoOapUniparamAPI::SetAutoCommit(bool on) {
    TraceCall("SetAutoCommit", on ? " IN: on" : " IN: off");
    YMsgUInt16Class flag;
    flag.Set(on ? 1 : 0);
    return Operation("SetAutoCommit", kSetAutoCommit, flag);
}

bool OrdoOapUniparamAPI::Commit() {
    TraceCall("Commit", " IN:");
    return Operation("Commit", kCommit, YMsgStructClass());
}

// Leaves cursor and bindings alone; a result set is asked for only by the first HasNext.
bool OrdoOapUniparamAPI::Execute(const char* statement) {
    TraceCall("Execute", StringC(" IN:  Query=") + statement);
    YMsgStringClass text;
    text.Set(statement);
    return Operation("Execute", kExecute, text);
}

bool OrdoOapUniparamAPI::Bind(uint32_t column, int32_t* target) {
    return AddBinding(column, kInteger, target, sizeof *target);
}

bool OrdoOapUniparamAPI::Bind(uint32_t column, char* buffer, uint32_t size) {
    return AddBinding(column, kBuffer, buffer, size);
}

bool OrdoOapUniparamAPI::AddBinding(uint32_t column, uint32_t kind, void* buffer, uint32_t size) {
    // The open cursor was requested with the old column definitions, so it cannot serve a changed
    // set. This happens even when the new binding is then refused.
    if (cursor_ != nullptr) EndRows(" Cleaning cursor during bind - old binding is wrong.");
    if (column > kMaxColumn || buffer == nullptr || size == 0) return false;
    const int index = static_cast<int>(column);
    // A column is bound once per statement: a second Bind for it fails and the first stays in
    // force.
    if (bindings_.At(index) != nullptr) return false;
    BindingC* binding = bindings_.At(index, true);
    if (binding == nullptr) return false;
    *binding = BindingC{kind, buffer, size, size};
    return true;
}

bool OrdoOapUniparamAPI::StartRows() {
    YMsgAnyArrayClass<OapColumnDefC> columns;
    // Definitions keep the column number as their index, so with columns 1 and 3 bound, index 2
    // stays unused.
    for (int i = bindings_.NextUsed(-1); i >= 0; i = bindings_.NextUsed(i)) {
        const BindingC* binding = bindings_.At(i);
        OapColumnDefC* column = columns.At(i, true);
        if (column == nullptr) {
            errorMessage_ = OapClientResultName(oap_c_Fatal);
            return false;
        }
        *column = OapColumnDefC(static_cast<uint16_t>(binding->kind), binding->size);
    }
    cursor_ = new (std::nothrow) YRPCCommandCursorC;
    const unsigned result = client_->SendRequest(cursor_, kObject, kFetch, columns);
    if (result == oap_c_Success) return true;
    errorMessage_ = OapClientResultName(result);
    if (result != oap_c_CallError) delete cursor_;  // a refused call has deleted it
    // HasNext takes a non-null cursor for an open fetch, so none may remain after a failure.
    cursor_ = nullptr;
    return false;
}

void OrdoOapUniparamAPI::EndRows(const char* trace) {
    if (client_ != nullptr) client_->FinishRequest(cursor_);
    delete cursor_;
    cursor_ = nullptr;
    if (trace != nullptr) TraceCall("EndRows", trace);
}

bool OrdoOapUniparamAPI::HasNext() {
    // Cleared on entry, so that after false only a real end of rows reads as AtEnd.
    atEnd_ = false;
    if (client_ == nullptr) return false;
    // Since the end of the rows also clears the cursor, one more call after it sends a new fetch
    // request.
    if (cursor_ == nullptr && !StartRows()) return false;
    OapRowRespC& response = row_;
    const unsigned result = response.IsComplete() ? client_->FetchResponse(cursor_, response)
                                                  : static_cast<unsigned>(oap_c_Fatal);
    if (DebugStreamC(4, TRACE_MASK_OAP).IsEnabled())  // a line per row: built only when written
        TraceCall("HasNext", StringC(" Fetched response : result=") + OapClientResultName(result) +
                             StringC::Format(" responseResult=%u", response.GetResult()));
    if (result == oap_c_NoMoreData) {
        delete cursor_;
        cursor_ = nullptr;
        atEnd_ = true;
        return false;
    }
    // The cursor stays in place after a failed fetch, until Bind, Close or Disconnect ends it.
    if (result != oap_c_Success) {
        errorMessage_ = OapClientResultName(result);
        return false;
    }
    errorMessage_ = response.GetMessage();
    if (response.GetResult() != OapResultRespC::kSuccess) return false;
    // Clearing waits for a good row, so at the end or after a failed fetch the buffers still hold
    // the previous row.
    ClearBuffers();
    return StoreRow(response.Row());
}

// Each buffer is all zeros afterwards; only what the last row wrote needs clearing.
void OrdoOapUniparamAPI::ClearBuffers() {
    for (int i = bindings_.NextUsed(-1); i >= 0; i = bindings_.NextUsed(i)) {
        BindingC* binding = bindings_.At(i);
        // For a 64-byte buffer the first row clears all 64 bytes; once "abc" is stored, written is
        // 4 and the next row clears just those.
        memset(binding->buffer, 0, binding->written);
        binding->written = 0;
    }
}

bool OrdoOapUniparamAPI::StoreRow(const YMsgValueArrayC& row) {
    // Columns missing from the row are skipped and keep their zeros. A refused value stops the
    // walk, with the columns before it already stored.
    for (int i = row.NextUsed(-1); i >= 0; i = row.NextUsed(i)) {
        if (!StoreValue(i, *row.At(i))) return false;
    }
    return true;
}

// A value without inner bytes is a NULL and leaves the cleared buffer.
bool OrdoOapUniparamAPI::StoreValue(int column, const YMsgDynValueC& value) {
    BindingC* binding = bindings_.At(column);
    const uint32_t kind = binding != nullptr ? binding->kind : 0;
    // The value's flag must equal the bound kind. An unbound column counts as kind 0, so a value
    // of another kind in it fails the row.
    if (kind != value.Flag()) return false;
    if (binding != nullptr && value.WideSize() <= YMsgDynValueC::kHeaderSize) return true;
    if (kind == kInteger) {
        uint32_t number = 0;
        // The 32 bits are kept as they are: 0xFFFFFFFF arrives as -1.
        if (!GetIntegerValue(value, number)) return false;
        *static_cast<int32_t*>(binding->buffer) = static_cast<int32_t>(number);
        binding->written = binding->size;
        return true;
    }
    if (kind == kBuffer) {
        const unsigned char* data = nullptr;
        unsigned length = 0;
        if (!TextBytes(value, &data, &length)) return false;
        // One byte is kept for the NUL: a buffer of 8 takes a text of 7 whole, and a text of 8 or
        // more is cut to 7.
        const uint32_t count = length < binding->size ? length : binding->size - 1;
        if (count > 0) memcpy(binding->buffer, data, count);
        static_cast<char*>(binding->buffer)[count] = '\0';
        binding->written = count + 1;
        return true;
    }
    // Bind makes only the two kinds above, so this is reached by an unbound column whose value has
    // flag 0.
    TraceCall("HasNext", " Illegal column type in columns definition.", 1);
    errorMessage_ = "Illegal column type in response";
    return false;
}

// The bytes of a text value: code-6 octets read where they lie in the value,
// or a code-9 string through a holder reused from value to value.
bool OrdoOapUniparamAPI::TextBytes(const YMsgDynValueC& value, const unsigned char** data, unsigned* length) {
    *data = nullptr;
    *length = 0;
    if (value.ValueType() == 6) {
        value.ViewArray(octets_, data, length);
        return true;
    }
    if (value.ValueType() != 9) return false;
    // The returned pointer leads into text_ and holds only until the next such value, so
    // StoreValue copies the bytes at once.
    text_ = value.GetString();
    *data = reinterpret_cast<const unsigned char*>(text_.CStr());
    *length = text_.Length();
    return true;
}

bool OrdoOapUniparamAPI::Close() {
    if (client_ == nullptr) return false;
    if (cursor_ != nullptr) EndRows(" Cleaning cursor - this is the right place to do that.");
    unsigned result = oap_c_Fatal;
    const bool ok = Operation("Close", kClose, YMsgStructClass(), &result);
    // Any answer from the server drops the bindings, even one that reports an error; without an
    // answer they stay.
    if (result == oap_c_Success) {
        for (int i = bindings_.HighestUsed(); i >= 0; i = bindings_.HighestUsed()) bindings_.Remove(i);
    }
    return ok;
}
