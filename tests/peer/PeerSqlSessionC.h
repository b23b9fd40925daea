#pragma once

#include <cstdint>
#include <string>

#include "foundation/StringC.h"
#include "foundation/YMsgArrayClass.h"
#include "net/client/OapColumnDefC.h"
#include "net/client/OapRowRespC.h"
#include "params/SQLiteDbC.h"

// One server transaction of the database service: its own connection to the
// SQLite parameter database, the auto-commit mode and the result of the last
// statement, whose rows are fetched in order. Each operation gives the result
// byte and message of its response. Not locked: its owner serialises the calls.
class PeerSqlSessionC {
public:
    PeerSqlSessionC() = default;
    // A transaction still running is rolled back before the connection closes.
    ~PeerSqlSessionC();
    PeerSqlSessionC(const PeerSqlSessionC&) = delete;
    PeerSqlSessionC& operator=(const PeerSqlSessionC&) = delete;

    bool Open(const std::string& path, int busyTimeoutMs);
    const StringC& OpenError() const { return db_.ErrorText(); }

    // With auto-commit on, a running transaction is committed.
    uint8_t SetAutoCommit(bool on, StringC* message);
    uint8_t Commit(StringC* message);
    // Without auto-commit a transaction is begun before the statement.
    uint8_t Execute(const char* sql, StringC* message);
    uint8_t Close(StringC* message);
    // The next row of the last statement as the columns ask for it: an integer
    // for type 1, the text's bytes (cut to the size) for type 2, nothing for a
    // NULL. False when no row is left.
    bool NextRow(const YMsgAnyArrayClass<OapColumnDefC>& columns, OapRowRespC* row);

private:
    uint8_t Result(bool ok, StringC* message);

    SQLiteDbC db_;
    bool rowPending_ = false;  // the open query has a row to send
    YMsgArrayClass text_;      // a text column's bytes, reused from row to row
    bool autoCommit_ = true;
};
