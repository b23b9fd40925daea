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

bool PeerSqlSessionC::NextRow(const YMsgAnyArrayClass<OapColumnDefC>& columns, OapRowRespC* row) {
    if (nextRow_ >= table_.Rows()) return false;
    const int at = nextRow_++;
    for (int i = columns.NextUsed(-1); i >= 0; i = columns.NextUsed(i)) {
        const OapColumnDefC* column = columns.At(i);
        const char* text = table_.Value(at, i - 1);
        if (text == nullptr) continue;  // NULL, or no such column
        YMsgDynValueC value;
        if (column->GetType() == kIntegerColumn) {
            value.SetInteger(static_cast<uint32_t>(table_.Int(at, i - 1)), YMSG_KIND_INTEGER);
        } else if (column->GetType() == kBufferColumn) {
            YMsgArrayClass bytes;
            const size_t length = strlen(text);
            bytes.SetData(text, static_cast<unsigned>(length < column->GetSize() ? length : column->GetSize()));
            value.SetValue(bytes, YMSG_KIND_STRING);
        } else {
            continue;
        }
        YMsgDynValueC* slot = row->Row().At(i, true);
        if (slot != nullptr) *slot = value;
    }
    return true;
}
