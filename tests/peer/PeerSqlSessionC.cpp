/*
 * Carries out the SQL of one server transaction on its own SQLite connection. Execute begins a
 * transaction when auto-commit is off, starts the statement and notes whether a first row is
 * ready; NextRow then copies that row out and steps to the next. The operations share db_ and
 * rowPending_, and report through Result.
 */
#include "PeerSqlSessionC.h"

#include <algorithm>
#include <cstring>

#include "net/client/OapResultRespC.h"
#include "net/client/YMsgNamedValues.h"

namespace {

constexpr uint16_t kIntegerColumn = 1;
constexpr uint16_t kBufferColumn = 2;

}  // namespace

PeerSqlSessionC::~PeerSqlSessionC() {
    if (db_.InTransaction()) db_.Exec("ROLLBACK");
}

bool PeerSqlSessionC::Open(const std::string& path, int busyTimeoutMs) { return db_.Open(path.c_str(), busyTimeoutMs); }

// The operation has already run when its outcome arrives here, so the error text read is the one
// it left. Success empties the message, and failure gives 0.
uint8_t PeerSqlSessionC::Result(bool ok, StringC* message) {
    *message = ok ? StringC() : db_.ErrorText();
    return ok ? OapResultRespC::kSuccess : 0;
}

uint8_t PeerSqlSessionC::SetAutoCommit(bool on, StringC* message) {
    // Switching off only sets the mode; BEGIN waits for the next Execute.
    autoCommit_ = on;
    return Result(!on || !db_.InTransaction() || db_.Exec("COMMIT"), message);
}

uint8_t PeerSqlSessionC::Commit(StringC* message) {
    return Result(!db_.InTransaction() || db_.Exec("COMMIT"), message);
}

// A query stays open for the row requests: its rows are read as they are sent.
uint8_t PeerSqlSessionC::Execute(const char* sql, StringC* message) {
    db_.CloseQuery();
    // Cleared before anything can fail, so that a failed BEGIN leaves no row of the earlier query
    // on offer.
    rowPending_ = false;
    if (!autoCommit_ && !db_.InTransaction() && !db_.Exec("BEGIN")) return Result(false, message);
    return Result(db_.StartQuery(sql, &rowPending_), message);
}

uint8_t PeerSqlSessionC::Close(StringC* message) {
    db_.CloseQuery();
    rowPending_ = false;
    return Result(true, message);
}

// Fills row in place: the caller reuses one row for all of them.
bool PeerSqlSessionC::NextRow(const YMsgAnyArrayClass<OapColumnDefC>& columns, OapRowRespC* row) {
    if (!rowPending_) return false;
    const SQLiteRowC& current = db_.Row();
    for (int i = columns.NextUsed(-1); i >= 0; i = columns.NextUsed(i)) {
        const OapColumnDefC* column = columns.At(i);
        // Column indexes count from 1 and the SQLite row from 0: index 3 reads value 2, and in a
        // two-column row index 3 counts as absent.
        const bool present = i >= 1 && i <= current.Columns() && !current.IsNull(i - 1);
        YMsgDynValueC* slot = present ? row->Row().At(i, true) : nullptr;
        bool stored = false;
        if (slot != nullptr && column->GetType() == kIntegerColumn) {
            stored = slot->SetInteger(static_cast<uint32_t>(current.Int(i - 1)), YMSG_KIND_INTEGER);
        } else if (slot != nullptr && column->GetType() == kBufferColumn) {
            const char* text = current.Text(i - 1);
            // With a column size of 4, "abcdef" is sent as "abcd", while "ab" keeps its length of
            // 2.
            const unsigned length = static_cast<unsigned>(std::min<size_t>(strlen(text), column->GetSize()));
            stored = text_.SetData(text, length) && slot->SetValue(text_, YMSG_KIND_STRING);
        }
        // Since the row is reused, a slot left in place would send the previous row's value again.
        if (!stored) row->Row().Remove(i);  // NULL, no such column, or a type the row cannot carry
    }
    // Stepped only after the copying, because current refers to the row held by db_.
    rowPending_ = db_.NextRow();
    return true;
}
