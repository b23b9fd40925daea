#include "PeerSqlSessionC.h"

#include <cstring>

#include "foundation/YMsgArrayClass.h"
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

uint8_t PeerSqlSessionC::Result(bool ok, StringC* message) {
    *message = ok ? StringC() : db_.ErrorText();
    return ok ? OapResultRespC::kSuccess : 0;
}

uint8_t PeerSqlSessionC::SetAutoCommit(bool on, StringC* message) {
    autoCommit_ = on;
    return Result(!on || !db_.InTransaction() || db_.Exec("COMMIT"), message);
}

uint8_t PeerSqlSessionC::Commit(StringC* message) {
    return Result(!db_.InTransaction() || db_.Exec("COMMIT"), message);
}

uint8_t PeerSqlSessionC::Execute(const char* sql, StringC* message) {
    table_.Clear();
    nextRow_ = 0;
    if (!autoCommit_ && !db_.InTransaction() && !db_.Exec("BEGIN")) return Result(false, message);
    return Result(db_.GetTable(sql, &table_), message);
}

uint8_t PeerSqlSessionC::Close(StringC* message) {
    table_.Clear();
    nextRow_ = 0;
    return Result(true, message);
}

// Fills row in place: the caller reuses one row for all of them.
bool PeerSqlSessionC::NextRow(const YMsgAnyArrayClass<OapColumnDefC>& columns, OapRowRespC* row) {
    if (nextRow_ >= table_.Rows()) return false;
    const int at = nextRow_++;
    YMsgArrayClass bytes;
    for (int i = columns.NextUsed(-1); i >= 0; i = columns.NextUsed(i)) {
        const OapColumnDefC* column = columns.At(i);
        const char* text = table_.Value(at, i - 1);
        YMsgDynValueC* slot = text != nullptr ? row->Row().At(i, true) : nullptr;
        bool stored = false;
        if (slot != nullptr && column->GetType() == kIntegerColumn) {
            stored = slot->SetInteger(static_cast<uint32_t>(table_.Int(at, i - 1)), YMSG_KIND_INTEGER);
        } else if (slot != nullptr && column->GetType() == kBufferColumn) {
            const size_t length = strlen(text);
            stored = bytes.SetData(text, static_cast<unsigned>(length < column->GetSize() ? length : column->GetSize())) &&
                     slot->SetValue(bytes, YMSG_KIND_STRING);
        }
        if (!stored) row->Row().Remove(i);  // NULL, no such column, or a type the row cannot carry
    }
    return true;
}
