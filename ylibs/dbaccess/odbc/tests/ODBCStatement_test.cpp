// Direct, prepared and procedure statements and their cursors, run on every driver.

#include "OdbcDriverTest.h"
#include "dbaccess/odbc/ODBCCancelPointC.h"
#include "foundation/Trace.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A cancel of the SQLite driver that meets its statement's execution leaves
// an allocation of the driver behind, made inside libsqlite3. Without frame
// pointers in those libraries the fast unwinder stops there and misses the
// driver's frame that the leak suppressions name.
extern "C" __attribute__((used)) const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

// Gives each test a table with one column for every kind of value the binds handle. The tests
// reach it through Sql(), so the table's name is never written out in a statement.
class ODBCStatementTest : public OdbcDriverTest {
protected:
    void SetUp() override {
        OdbcDriverTest::SetUp();
        // A skip or a fatal failure inside the base set-up returns only from that function, not
        // from this one, so it has to be asked for here before the connection is used to create
        // the table.
        if (IsSkipped() || HasFatalFailure()) return;
        table_ = CreateTable("items", std::string("id integer, name varchar(700), data ") + BinaryType() +
                                          ", ts timestamp, n integer");
    }

    std::string Sql(const std::string& before, const std::string& after = "") const {
        return before + table_ + after;
    }

    std::string table_;
};

// The target of one fetched row. The columns are bound to these fields once, and each Fetch
// overwrites them, so a row has to be checked before the next one is fetched.
struct RowC {
    int32_t id = 0;
    // 700 characters, the width of the name column, and the terminating NUL.
    char name[701] = {};
    unsigned char data[400] = {};
    ODBCTimestampC ts = {};
    int32_t n = 0;
    // The length words work in both directions: nameLen and dataLen hold the buffer size when the
    // column is bound, and after a fetch they hold the value's length, or kODBCNullData for NULL.
    // They must stay alive as long as rows are fetched into them.
    ODBCLenT idInd = 0, nameLen = sizeof name, dataLen = sizeof data, tsInd = 0, nInd = 0;
};

// Writes two rows through one prepared insert, the first with a NULL only in n, the second with
// NULLs in the three middle columns, and reads both back through one set of column bindings.
// Between them the rows cover a value and a NULL for name, data, ts and n.
TEST_P(ODBCStatementTest, PreparedBindsOfEveryKindReadBack) {
    std::string insertSql = Sql("INSERT INTO ", " (id, name, data, ts, n) VALUES (?, ?, ?, ?, ?)");
    ODBCPreparedStatementC* insert = conn_->GetPrepared(insertSql.c_str());
    ASSERT_TRUE(insert->IsValid()) << insert->GetErrorText();
    ASSERT_EQ(insert->GetParamCount(), 5);
    int32_t id = 7;
    std::string name = "Grüße, 'quoted' \"text\"";
    unsigned char bytes[300];
    // 7 is odd, so the first 256 bytes take each value from 0 to 255 once: i = 36 gives 252 and i
    // = 37 gives 259, which is stored as 3. A conversion that spoils some byte values would show
    // in the comparison.
    for (int i = 0; i < 300; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    bytes[5] = 0;  // a NUL inside binary data must not end it
    // A leap day, with each part different from the others, so that swapped fields cannot pass.
    ODBCTimestampC ts{2024, 2, 29, 13, 45, 59, 0};
    EXPECT_TRUE(insert->BindLong(1, &id)) << insert->GetErrorText();
    EXPECT_TRUE(insert->BindString(2, name.c_str())) << insert->GetErrorText();
    EXPECT_TRUE(insert->BindBinary(3, bytes, sizeof bytes)) << insert->GetErrorText();
    EXPECT_TRUE(insert->BindTimestamp(4, &ts)) << insert->GetErrorText();
    EXPECT_TRUE(insert->BindNull(5)) << insert->GetErrorText();
    ASSERT_TRUE(insert->Execute()) << insert->GetErrorText();
    // The bindings are released by Execute: a second row binds anew.
    int32_t id2 = 8, n2 = -5;
    EXPECT_TRUE(insert->BindLong(1, &id2));
    EXPECT_TRUE(insert->BindNull(2));
    EXPECT_TRUE(insert->BindNull(3));
    EXPECT_TRUE(insert->BindNull(4));
    EXPECT_TRUE(insert->BindLong(5, &n2));
    ASSERT_TRUE(insert->Execute()) << insert->GetErrorText();
    conn_->ReleaseStatement(insert);

    std::string selectSql = Sql("SELECT id, name, data, ts, n FROM ", " WHERE id >= ? ORDER BY id");
    ODBCPreparedStatementC* select = conn_->GetPrepared(selectSql.c_str());
    ASSERT_TRUE(select->IsValid()) << select->GetErrorText();
    // The cursor of a prepared statement exists before the statement has run, and already knows
    // the five columns of the query.
    ODBCCursorC* cursor = select->GetResultSet();
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(cursor->GetColumnCount(), 5);
    EXPECT_STREQ(cursor->GetColumn(2)->GetName(), "name");
    int32_t from = 7;
    ASSERT_TRUE(select->BindLong(1, &from));
    ASSERT_TRUE(select->Execute()) << select->GetErrorText();
    RowC row;
    ASSERT_TRUE(cursor->BindLong(1, &row.id, &row.idInd));
    ASSERT_TRUE(cursor->BindString(2, row.name, &row.nameLen));
    ASSERT_TRUE(cursor->BindBinary(3, row.data, &row.dataLen));
    ASSERT_TRUE(cursor->BindTimestamp(4, &row.ts, &row.tsInd));
    ASSERT_TRUE(cursor->BindLong(5, &row.n, &row.nInd));

    ASSERT_TRUE(cursor->Fetch()) << cursor->GetErrorText();
    EXPECT_EQ(row.id, 7);
    EXPECT_EQ(std::string(row.name), name);
    // 300 is the length of the value, not the 400 bytes of the buffer that the word held at the
    // bind.
    ASSERT_EQ(row.dataLen, 300);
    EXPECT_EQ(memcmp(row.data, bytes, 300), 0);
    EXPECT_EQ(row.ts.year, 2024);
    EXPECT_EQ(row.ts.month, 2);
    EXPECT_EQ(row.ts.day, 29);
    EXPECT_EQ(row.ts.hour, 13);
    EXPECT_EQ(row.ts.minute, 45);
    EXPECT_EQ(row.ts.second, 59);
    EXPECT_EQ(row.nInd, kODBCNullData);

    ASSERT_TRUE(cursor->Fetch()) << cursor->GetErrorText();
    EXPECT_EQ(row.id, 8);
    // The same variable held the length of the first row's name a moment ago; NULL is told by this
    // word alone, not by the contents of the buffer.
    EXPECT_EQ(row.nameLen, kODBCNullData);
    EXPECT_EQ(row.dataLen, kODBCNullData);
    EXPECT_EQ(row.tsInd, kODBCNullData);
    EXPECT_EQ(row.n, -5);
    conn_->ReleaseStatement(select);
}

TEST_P(ODBCStatementTest, FetchPastTheEndIsFalseWithoutError) {
    ASSERT_EQ(Run(conn_, Sql("INSERT INTO ", " (id) VALUES (1)")), "");
    ODBCStatementC* select = conn_->CreateStatement(Sql("SELECT id FROM ").c_str());
    ASSERT_TRUE(select->Execute()) << select->GetErrorText();
    ODBCCursorC* cursor = select->GetResultSet();
    int32_t id = 0;
    ODBCLenT ind = 0;
    ASSERT_TRUE(cursor->BindLong(1, &id, &ind));
    EXPECT_TRUE(cursor->Fetch());
    // Fetching again after the end must give the same answer: false with error code 0, and 100,
    // which is SQL_NO_DATA, as the return code. A caller tells the end from a failure by the error
    // code.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(cursor->Fetch());
        EXPECT_EQ(cursor->GetErrorCode(), 0);
        EXPECT_EQ(cursor->GetLastReturnCode(), 100);
    }
    // Deletes the statement and sets the variable to null. The cursor belongs to the statement, so
    // it must not be used after this.
    DeleteAndClear(select);
    EXPECT_EQ(select, nullptr);
}

// A data source like the test's that fetches its rows one by one from the
// server, so that a row's error arrives at its fetch.
std::string RowByRowDsn(const OdbcTestSource& source) {
    const std::string name = source.dsn + "_row_by_row";
    // The flag lasts for the whole run, so a later call only hands back the name and does not add
    // the source again.
    static bool added = false;
    if (!added) {
        std::ifstream in(OdbcTestSources::Get().Folder() + "/odbc.ini");
        std::string body;
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            // A header line switches copying on when it names the test's source and off when it
            // names another, and is not copied itself. The body therefore ends up with just the
            // settings of that one section, without blank lines.
            if (!line.empty() && line[0] == '[') inside = line == "[" + source.dsn + "]";
            else if (inside && !line.empty()) body += line + "\n";
        }
        // UseDeclareFetch makes the PostgreSQL driver read through a cursor on the server, and
        // Fetch sets how many rows it asks for at a time. With more than one, the error of the
        // third row could arrive together with the first rows.
        OdbcTestSources::Get().AddDsn(name, body + "UseDeclareFetch=1\nFetch=1\n");
        added = true;
    }
    return name;
}

// After a failed fetch the driver is not asked again: the error stays, and
// the rows never seem to have ended well.
TEST_P(ODBCStatementTest, AFailedFetchIsFinal) {
    if (!IsPostgres()) GTEST_SKIP() << "the SQLite driver meets every row's error when the statement runs";
    ODBCConnectionC* connection = env_->GetConnection(RowByRowDsn(*source_).c_str(), source_->user.c_str(),
                                                      source_->password.c_str());
    ASSERT_TRUE(connection->Connect()) << connection->GetErrorText();
    // With auto-commit off the query and its fetches share one transaction, in which the server's
    // cursor stays open between fetches.
    ASSERT_TRUE(connection->SetAutoCommit(false));
    // The third row fails.
    ODBCStatementC* select = connection->CreateStatement("SELECT 1 / (3 - g) FROM generate_series(1, 5) g");
    // Execute succeeds although a row is going to fail: g = 1 gives 1 / 2 = 0, g = 2 gives 1 / 1 =
    // 1, and g = 3 divides by zero, which shows only when that row is fetched.
    ASSERT_TRUE(select->Execute()) << select->GetErrorText();
    ODBCCursorC* cursor = select->GetResultSet();
    int32_t value = 0;
    ODBCLenT ind = 0;
    ASSERT_TRUE(cursor->BindLong(1, &value, &ind));
    int rows = 0;
    while (cursor->Fetch()) ++rows;
    EXPECT_EQ(rows, 2);
    ASSERT_EQ(cursor->GetErrorCode(), ODBC_FETCH);
    // A copy, so that the later checks compare with the text of the first failure and not with
    // whatever the cursor holds by then.
    const std::string error = cursor->GetErrorText();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(cursor->Fetch());
        EXPECT_EQ(cursor->GetErrorCode(), ODBC_FETCH);
        EXPECT_EQ(cursor->GetErrorText(), error);
    }
    // Close reports failure as well once a fetch has failed, and keeps the error of that fetch
    // instead of replacing it with one of its own.
    EXPECT_FALSE(cursor->Close());
    EXPECT_EQ(cursor->GetErrorText(), error);
    connection->ReleaseStatement(select);
    // PostgreSQL refuses further work in a transaction after an error, so it is rolled back before
    // the connection is given back.
    connection->Rollback();
    env_->ReleaseConnection(connection);
}

TEST_P(ODBCStatementTest, BindOutsideTheMarkersFailsWith40) {
    ODBCPreparedStatementC* insert = conn_->GetPrepared(Sql("INSERT INTO ", " (id, name) VALUES (?, ?)").c_str());
    ASSERT_TRUE(insert->IsValid()) << insert->GetErrorText();
    int32_t value = 1;
    ODBCTimestampC ts{2020, 1, 1, 0, 0, 0, 0};
    // Markers count from 1, and this statement has two: 0 lies just below the range, 3 just above
    // it, and -1 is negative.
    for (int index : {0, 3, -1}) {
        // The five calls run in the order written, so the code and the text checked after the loop
        // are those left by BindNull, the last of them.
        const bool results[] = {insert->BindLong(index, &value), insert->BindString(index, "x"),
                                insert->BindBinary(index, "x", 1), insert->BindTimestamp(index, &ts),
                                insert->BindNull(index)};
        for (bool result : results) EXPECT_FALSE(result) << index;
        EXPECT_EQ(insert->GetErrorCode(), ODBC_BAD_PARAM_INDEX);
        EXPECT_STREQ(insert->GetErrorText(), "Invalid index of parameter (out of range):");
    }
    // The refused binds leave the statement usable: a valid index still binds after them.
    EXPECT_TRUE(insert->BindLong(2, &value)) << "index 2 is the last marker";
    conn_->ReleaseStatement(insert);

    ODBCPreparedStatementC* plain = conn_->GetPrepared(Sql("SELECT id FROM ").c_str());
    ASSERT_TRUE(plain->IsValid()) << plain->GetErrorText();
    // A statement without markers has no valid index at all, so even 1 is refused, yet it runs as
    // usual after the failed bind.
    EXPECT_EQ(plain->GetParamCount(), 0);
    EXPECT_EQ(plain->GetParam(1), nullptr);
    EXPECT_FALSE(plain->BindLong(1, &value));
    EXPECT_EQ(plain->GetErrorCode(), ODBC_BAD_PARAM_INDEX);
    EXPECT_TRUE(plain->Execute()) << plain->GetErrorText();
    conn_->ReleaseStatement(plain);
}

TEST_P(ODBCStatementTest, LongValueArrivesCutInASmallBuffer) {
    std::string value(600, 'v');
    value[499] = 'L';  // last character that fits
    value[500] = 'X';  // first one that does not
    ODBCPreparedStatementC* insert = conn_->GetPrepared(Sql("INSERT INTO ", " (id, name) VALUES (1, ?)").c_str());
    ASSERT_TRUE(insert->BindString(1, value.c_str())) << insert->GetErrorText();
    ASSERT_TRUE(insert->Execute()) << insert->GetErrorText();
    conn_->ReleaseStatement(insert);

    ODBCStatementC* select = conn_->CreateStatement(Sql("SELECT name FROM ").c_str());
    ASSERT_TRUE(select->Execute()) << select->GetErrorText();
    // Room for 500 characters and the terminating NUL. Of the 600 characters sent, indexes 0 to
    // 499 arrive, ending in the 'L', and the 'X' at index 500 is the first one dropped.
    constexpr int kSize = 501;
    std::unique_ptr<char[]> buffer(new char[kSize]);  // exact size, so an overrun shows under ASan
    ODBCLenT length = kSize;
    ASSERT_TRUE(select->GetResultSet()->BindString(1, buffer.get(), &length));
    EXPECT_TRUE(select->GetResultSet()->Fetch()) << "a cut row still counts as read";
    EXPECT_EQ(strlen(buffer.get()), 500u);
    EXPECT_EQ(std::string(buffer.get()), value.substr(0, 500));
    EXPECT_EQ(length, 600) << "the length word reports the full length";
    DeleteAndClear(select);
}

// A value is read whole in the driver's pieces, also where a bound buffer
// holds its start; NULL reads as an empty text.
TEST_P(ODBCStatementTest, GetCharsReadsAWholeValueInPieces) {
    const std::string table = CreateTable("texts", "id integer, t text");
    // The lengths lie around 8191 and its double, 16382: just below, exactly at and just above,
    // where reading in pieces of 8191 characters would start or save a further piece. 0 and 1 are
    // the smallest cases, and 20000 would need a third piece.
    const size_t lengths[] = {0, 1, 8190, 8191, 8192, 16382, 16383, 20000};
    std::vector<std::string> values;
    for (size_t length : lengths) {
        std::string value;
        // The letters run from 'a' to 'w' and start over. 23 does not divide 8191 (356 * 23 =
        // 8188, remainder 3), so pieces of that size start at different letters, and a repeated or
        // swapped one does not match.
        for (size_t i = 0; i < length; ++i) value += static_cast<char>('a' + i % 23);
        ODBCPreparedStatementC* insert = conn_->GetPrepared(("INSERT INTO " + table + " (id, t) VALUES (?, ?)").c_str());
        // The id is the position in values, so ORDER BY id returns the rows in the order in which
        // they are compared below.
        int32_t id = static_cast<int32_t>(values.size());
        ASSERT_TRUE(insert->BindLong(1, &id) && insert->BindString(2, value.c_str())) << insert->GetErrorText();
        ASSERT_TRUE(insert->Execute()) << insert->GetErrorText();
        conn_->ReleaseStatement(insert);
        values.push_back(value);
    }
    ASSERT_EQ(Run(conn_, "INSERT INTO " + table + " (id, t) VALUES (99, NULL)"), "");
    // Stands for the NULL row, which comes last because of its id 99 and must read as an empty
    // text.
    values.emplace_back();

    ODBCStatementC* select = conn_->CreateStatement(("SELECT t FROM " + table + " ORDER BY id").c_str());
    ASSERT_TRUE(select->Execute()) << select->GetErrorText();
    ODBCCursorC* cursor = select->GetResultSet();
    // Room for ten characters and the NUL, so the fetch itself already takes the start of the
    // longer values. GetChars has to return them from the first character all the same.
    char start[11];
    ODBCLenT length = sizeof start;
    ASSERT_TRUE(cursor->BindString(1, start, &length));
    for (const std::string& value : values) {
        SCOPED_TRACE(value.size());
        ASSERT_TRUE(cursor->Fetch()) << cursor->GetErrorText();
        // Old contents show that GetChars replaces the string, also when the value is empty or
        // NULL, and does not append to it.
        std::string read = "old";
        EXPECT_TRUE(cursor->GetChars(1, read)) << cursor->GetErrorText();
        EXPECT_EQ(read, value);
    }
    EXPECT_FALSE(cursor->Fetch());
    DeleteAndClear(select);
}

// A text that fits its bound buffer is left there; a cut one is read whole
// where the driver reads the rest of a bound column, and fails where not,
// rather than stay cut.
TEST_P(ODBCStatementTest, GetCutTextReadsTheRestOrFails) {
    const std::string table = CreateTable("cut", "id integer, t text");
    ASSERT_EQ(Run(conn_, "INSERT INTO " + table + " (id, t) VALUES (1, 'short'), (2, 'a text longer than ten')"), "");
    // The caller states whether the driver can read on in a bound column; GetCutText takes this as
    // an argument. Both branches can therefore be run on every driver.
    for (const bool restReadable : {true, false}) {
        SCOPED_TRACE(restReadable ? "the rest readable" : "the rest not readable");
        ODBCStatementC* select = conn_->CreateStatement(("SELECT t FROM " + table + " ORDER BY id").c_str());
        ASSERT_TRUE(select->Execute()) << select->GetErrorText();
        ODBCCursorC* cursor = select->GetResultSet();
        char start[11];
        ODBCLenT length = sizeof start;
        ASSERT_TRUE(cursor->BindString(1, start, &length));
        std::string whole = "old";
        ASSERT_TRUE(cursor->Fetch()) << cursor->GetErrorText();
        EXPECT_TRUE(cursor->GetCutText(1, length, sizeof start, restReadable, whole));
        // True with an empty string means that nothing was cut and the text is to be taken from
        // the bound buffer. The old contents are wiped, so they cannot be mistaken for a value.
        EXPECT_EQ(whole, "");
        EXPECT_STREQ(start, "short");
        ASSERT_TRUE(cursor->Fetch()) << cursor->GetErrorText();
        // The second text has 22 characters and the buffer holds ten, so length tells that it was
        // cut. The result then depends on restReadable: the whole text, or false with an empty
        // string.
        EXPECT_EQ(cursor->GetCutText(1, length, sizeof start, restReadable, whole), restReadable);
        EXPECT_EQ(whole, restReadable ? "a text longer than ten" : "");
        if (!restReadable) {
            EXPECT_NE(std::string(cursor->GetErrorText()).find("the rest of a bound column"), std::string::npos);
        }
        DeleteAndClear(select);
    }
}

// ODBC lets a driver answer SQL_NO_DATA to an update or delete that touches no row. Execute has to
// count this as success, for direct and for prepared statements.
TEST_P(ODBCStatementTest, UpdateOrDeleteTouchingNoRowSucceeds) {
    for (const char* sql : {"UPDATE %s SET n = 1 WHERE id = 99", "DELETE FROM %s WHERE id = 99"}) {
        std::string text = StringC::Format(sql, table_.c_str()).CStr();
        ODBCStatementC* direct = conn_->CreateStatement(text.c_str());
        EXPECT_TRUE(direct->Execute()) << text << ": " << direct->GetErrorText();
        // After a successful run there is a cursor even when the statement yields no rows, here an
        // empty but valid one. After a failed direct run it is null, as the next test shows.
        ASSERT_NE(direct->GetResultSet(), nullptr);
        EXPECT_TRUE(direct->GetResultSet()->IsEmpty());
        EXPECT_TRUE(direct->GetResultSet()->IsValid());
        DeleteAndClear(direct);
    }
    ODBCPreparedStatementC* prepared = conn_->GetPrepared(Sql("UPDATE ", " SET n = 1 WHERE id = ?").c_str());
    int32_t id = 99;
    ASSERT_TRUE(prepared->BindLong(1, &id));
    EXPECT_TRUE(prepared->Execute()) << prepared->GetErrorText();
    EXPECT_TRUE(prepared->GetResultSet()->IsEmpty());
    conn_->ReleaseStatement(prepared);
}

TEST_P(ODBCStatementTest, FailuresCarryTheDriverDiagnostic) {
    ODBCStatementC* direct = conn_->CreateStatement("SELECT * FROM no_such_table_at_all");
    EXPECT_FALSE(direct->Execute());
    EXPECT_EQ(direct->GetErrorCode(), ODBC_EXEC_DIRECT);
    EXPECT_EQ(direct->GetResultSet(), nullptr);
    std::string text = direct->GetErrorText();
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix.
    EXPECT_EQ(text.rfind("Execute query error:", 0), 0u) << text;
    EXPECT_NE(text.find("no_such_table_at_all"), std::string::npos) << text;
    DeleteAndClear(direct);

    // The SQLite driver checks the text only when it runs it.
    ODBCPreparedStatementC* prepared = conn_->GetPrepared("SELEKT nonsense FROM nowhere WHERE id = ?");
    // A driver that checks the text while preparing has already failed by now and skips this
    // block; its code is then the one for preparing or for describing the parameters.
    if (prepared->IsValid()) {
        int32_t id = 1;
        ASSERT_TRUE(prepared->BindLong(1, &id));
        EXPECT_FALSE(prepared->Execute());
        EXPECT_EQ(prepared->GetErrorCode(), ODBC_EXECUTE);
    }
    int32_t code = prepared->GetErrorCode();
    EXPECT_TRUE(code == ODBC_PREPARE || code == ODBC_DESCRIBE_PARAM || code == ODBC_EXECUTE) << code;
    // The added 1 is the colon, so at least one character of the driver's own message must follow
    // the table text.
    EXPECT_GT(strlen(prepared->GetErrorText()), strlen(ODBCErrorText(code)) + 1) << "diagnostic expected";
    conn_->ReleaseStatement(prepared);
}

TEST_P(ODBCStatementTest, LongDiagnosticIsKeptCutToTheBuffer) {
    // Both statements make the driver's message longer than the 511 characters that are kept: one
    // raises 700 letters as its message, the other names a missing table with 700 letters.
    std::string sql = IsPostgres() ? "DO $$BEGIN RAISE EXCEPTION '%', repeat('x', 700); END$$"
                                   : "SELECT * FROM " + std::string(700, 'x');
    ODBCStatementC* statement = conn_->CreateStatement(sql.c_str());
    EXPECT_FALSE(statement->Execute());
    std::string text = statement->GetErrorText();
    // The table text with its colon takes 20 characters, so the whole is 20 + 511 = 531 long.
    EXPECT_EQ(text.size(), strlen("Execute query error:") + 511) << text;
    EXPECT_NE(text.find("xxxxxxxxxx"), std::string::npos);
    DeleteAndClear(statement);
}

TEST_P(ODBCStatementTest, CursorCloseLetsThePreparedStatementRunAgain) {
    ASSERT_EQ(Run(conn_, Sql("INSERT INTO ", " (id) VALUES (1)")), "");
    ASSERT_EQ(Run(conn_, Sql("INSERT INTO ", " (id) VALUES (2)")), "");
    ODBCPreparedStatementC* select = conn_->GetPrepared(Sql("SELECT id FROM ", " WHERE id >= ? ORDER BY id").c_str());
    ODBCCursorC* cursor = select->GetResultSet();
    int32_t from = 1, id = 0;
    ODBCLenT ind = 0;
    // The column is bound once, before the first run, and this binding survives both Close and the
    // second Execute. The parameter's binding does not: it is released by Execute and made again
    // below.
    ASSERT_TRUE(cursor->BindLong(1, &id, &ind));
    ASSERT_TRUE(select->BindLong(1, &from));
    ASSERT_TRUE(select->Execute()) << select->GetErrorText();
    ASSERT_TRUE(cursor->Fetch());
    EXPECT_EQ(id, 1);
    // Row 2 of the first run is still unread here. ODBC does not execute a statement again while
    // its cursor is open, so without this Close the second Execute would fail.
    EXPECT_TRUE(cursor->Close()) << cursor->GetErrorText();
    from = 2;
    ASSERT_TRUE(select->BindLong(1, &from));
    ASSERT_TRUE(select->Execute()) << select->GetErrorText();
    ASSERT_TRUE(cursor->Fetch());
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(cursor->Fetch());
    EXPECT_EQ(cursor->GetErrorCode(), 0);
    conn_->ReleaseStatement(select);
}

TEST_P(ODBCStatementTest, ColumnNamesAreKeptUpTo99Characters) {
    if (IsPostgres()) GTEST_SKIP() << "PostgreSQL cuts identifiers to 63 characters itself";
    std::string name99(99, 'a'), name120(120, 'b');
    std::string sql = Sql("SELECT id AS " + name99 + ", n AS " + name120 + " FROM ");
    ODBCStatementC* select = conn_->CreateStatement(sql.c_str());
    ASSERT_TRUE(select->Execute()) << select->GetErrorText();
    ODBCCursorC* cursor = select->GetResultSet();
    ASSERT_EQ(cursor->GetColumnCount(), 2);
    EXPECT_EQ(std::string(cursor->GetColumn(1)->GetName()), name99);
    // Of the 120 characters the first 99 are kept, while a name of exactly 99 comes back whole.
    EXPECT_EQ(std::string(cursor->GetColumn(2)->GetName()), name120.substr(0, 99));
    // Columns count from 1, so with two of them 0 and 3 both lie outside and give null, not an
    // error.
    EXPECT_EQ(cursor->GetColumn(0), nullptr);
    EXPECT_EQ(cursor->GetColumn(3), nullptr);
    EXPECT_EQ(cursor->GetColumn(1)->GetIndicator(), -1) << "a fresh descriptor's indicator";
    DeleteAndClear(select);
}

TEST_P(ODBCStatementTest, ProcedureBindsInputsAndReportsFailures) {
    std::string sql = Sql("INSERT INTO ", " (id, name, data, n) VALUES (?, ?, ?, ?)");
    ODBCProcedureC* insert = conn_->CreateProcedure(sql.c_str());
    ASSERT_TRUE(insert->IsValid()) << insert->GetErrorText();
    int32_t id = 3;
    unsigned char bytes[] = {1, 0, 2};
    // The last argument tells the direction: 0 for an input, as in all binds here, and 1 for a
    // value that the call fills, as in the next test.
    EXPECT_TRUE(insert->BindLong(1, &id, 0)) << insert->GetErrorText();
    EXPECT_TRUE(insert->BindString(2, "three", 0)) << insert->GetErrorText();
    EXPECT_TRUE(insert->BindBinary(3, bytes, sizeof bytes, 0)) << insert->GetErrorText();
    EXPECT_TRUE(insert->BindNull(4)) << insert->GetErrorText();
    // The statement has four markers, so 5 is one too many. The refusal does not disturb the four
    // good binds, and Execute succeeds after it.
    EXPECT_FALSE(insert->BindLong(5, &id, 0));
    EXPECT_EQ(insert->GetErrorCode(), ODBC_BAD_PARAM_INDEX);
    ASSERT_TRUE(insert->Execute()) << insert->GetErrorText();
    conn_->ReleaseStatement(insert);
    EXPECT_EQ(Column(conn_, Sql("SELECT name FROM ", " WHERE id = 3")), std::vector<std::string>{"three"});
    EXPECT_EQ(Column(conn_, Sql("SELECT n FROM ", " WHERE id = 3")), std::vector<std::string>{"<null>"});

    // A duplicate of a unique key fails with 38 and the driver's message.
    ASSERT_EQ(Run(conn_, "CREATE UNIQUE INDEX " + table_ + "_id ON " + table_ + " (id)"), "");
    ODBCProcedureC* duplicate = conn_->CreateProcedure(Sql("INSERT INTO ", " (id) VALUES (?)").c_str());
    // id is still 3, the key of the row inserted above, so this insert breaks the unique index.
    ASSERT_TRUE(duplicate->BindLong(1, &id, 0));
    EXPECT_FALSE(duplicate->Execute());
    EXPECT_EQ(duplicate->GetErrorCode(), ODBC_EXECUTE);
    EXPECT_GT(strlen(duplicate->GetErrorText()), strlen("Execute query error:"));
    conn_->ReleaseStatement(duplicate);
}

TEST_P(ODBCStatementTest, ProcedureOutputWarningAndSeveralResults) {
    if (!IsPostgres()) GTEST_SKIP() << "the SQLite driver has no procedures, notices or batches";
    std::string function = OdbcTestSources::Table("twice");
    ASSERT_EQ(Run(conn_, "CREATE OR REPLACE FUNCTION " + function +
                             "(a integer) RETURNS integer AS $$ SELECT a * 2 $$ LANGUAGE sql"),
              "");
    // In this ODBC call form the first marker is the return value and the second the argument, so
    // they are bound as 1 and 2, the result as an output.
    ODBCProcedureC* call = conn_->CreateProcedure(("{? = call " + function + "(?)}").c_str());
    ASSERT_TRUE(call->IsValid()) << call->GetErrorText();
    int32_t result = 0, input = 21;
    ASSERT_TRUE(call->BindLong(1, &result, 1)) << call->GetErrorText();
    ASSERT_TRUE(call->BindLong(2, &input, 0)) << call->GetErrorText();
    EXPECT_TRUE(call->Execute()) << call->GetErrorText();
    // The output variable is filled by Execute: 21 * 2 = 42.
    EXPECT_EQ(result, 42);
    conn_->ReleaseStatement(call);
    Run(conn_, "DROP FUNCTION " + function);

    ODBCProcedureC* warning = conn_->CreateProcedure("DO $$BEGIN RAISE NOTICE 'look out'; END$$");
    SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
    DebugStreamC::Enable(1);
    std::vector<std::string> trace;
    // The writer keeps a reference to the local vector, so it has to be taken out again, as is
    // done below, before the vector goes away.
    SetTraceWriter([&](std::string_view line) { trace.emplace_back(line); });
    // The block itself runs through, but a notice from the server makes Execute of a procedure
    // return false, with the warning code and the notice as the diagnostic.
    EXPECT_FALSE(warning->Execute());
    DebugStreamC::Enable(0);
    SetTraceWriter(nullptr);
    EXPECT_EQ(trace, std::vector<std::string>{"PROCEDURE EXECUTED WITH ERROR\n"});
    EXPECT_EQ(warning->GetErrorCode(), ODBC_PROC_WARNING);
    EXPECT_NE(std::string(warning->GetErrorText()).find("look out"), std::string::npos) << warning->GetErrorText();
    conn_->ReleaseStatement(warning);

    ODBCProcedureC* batch = conn_->CreateProcedure("SELECT 1; SELECT 2; SELECT 3");
    EXPECT_TRUE(batch->Execute()) << batch->GetErrorText();
    // 100 is SQL_NO_DATA, the answer after the last result. Execute has gone through all three, so
    // nothing is left pending on the statement.
    EXPECT_EQ(batch->GetLastReturnCode(), 100) << "drained to the end";
    conn_->ReleaseStatement(batch);
}

// A statement that would run for minutes, cancelled from another thread
// while it runs, ends at once with an error; with nothing running a cancel
// does nothing. Prepared and direct statements alike.
TEST_P(ODBCStatementTest, AnExecutionIsCancelledFromAnotherThread) {
    using Clock = std::chrono::steady_clock;
    // Long enough for any cancel, short enough that one that fails ends the test soon after.
    const std::string slow = IsPostgres() ? "SELECT pg_sleep(40)"
                                          : "WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n "
                                            "WHERE g < 400000000) SELECT count(*) FROM n";
    const std::shared_ptr<ODBCCancelPointC> point = conn_->CancelPoint();
    // A query has begun, but no statement is executing under it, so there is nothing to reach and
    // Cancel answers false.
    const ODBCCancelPointC::QueryId idle = point->BeginQuery();
    EXPECT_FALSE(point->Cancel(idle));
    point->EndQuery(idle);
    for (bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "direct");
        // The id is taken before the statement is made and ended after the execution is over, so
        // the whole run falls under this query and Cancel(query) can reach it.
        const ODBCCancelPointC::QueryId query = point->BeginQuery();
        ODBCStatementC* statement =
            prepared ? conn_->GetPrepared(slow.c_str()) : conn_->CreateStatement(slow.c_str());
        ASSERT_TRUE(statement->IsValid()) << statement->GetErrorText();
        // The lambda uses statement by reference, so the statement must outlive the execution.
        // Should a check below leave the test early, the future's destructor waits for the thread
        // to finish.
        std::future<bool> executed = std::async(std::launch::async, [&] { return statement->Execute(); });
        const Clock::time_point start = Clock::now();
        // Asked again until the execution is back, as a reader does: a cancel
        // that comes before the driver has begun finds nothing to cancel.
        Clock::time_point cancelled{};
        // Waits at most 30 seconds, less than the 40 the PostgreSQL statement sleeps, so that one
        // cannot end by itself within the loop and be taken for cancelled.
        while (executed.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
               Clock::now() - start < std::chrono::seconds(30)) {
            // Keeps the time of the first cancel that reached the execution; later ones do not
            // move it, so the delay measured below is not understated.
            if (point->Cancel(query) && cancelled == Clock::time_point{}) cancelled = Clock::now();
        }
        // Well under a second on a quiet machine; the bound leaves room for a loaded one.
        ASSERT_EQ(executed.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "not cancelled";
        ASSERT_NE(cancelled, Clock::time_point{});
        EXPECT_LT(Clock::now() - cancelled, std::chrono::seconds(10));
        EXPECT_FALSE(executed.get());
        EXPECT_NE(statement->GetErrorCode(), ODBC_OK);
        // The query has not been ended yet, but its execution is over, so a cancel again finds
        // nothing.
        EXPECT_FALSE(point->Cancel(query));
        point->EndQuery(query);
        conn_->ReleaseStatement(statement);
    }
    // The connection still runs statements.
    EXPECT_EQ(Run(conn_, "SELECT 1"), "");
}

// Cancels that keep coming while statements run and fail, each round a
// query of its own: a cancel never meets a failed execution while its
// diagnostics are read (under the address sanitizer such a meeting is a use
// after free). The end of an execution does not wait for its cancel, so one
// still in flight may keep the next statement from being made: that fails
// like any other.
TEST_P(ODBCStatementTest, CancelsThatKeepComingNeverMeetAFailureBeingRecorded) {
    if (IsPostgres()) GTEST_SKIP() << "each cancel of the PostgreSQL driver opens a connection to the server";
    const std::string cancellable =
        "WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n WHERE g < 20000) SELECT count(*) FROM n";
    const std::shared_ptr<ODBCCancelPointC> point = conn_->CancelPoint();
    // Written by this thread each round while the canceller reads it, hence atomic. For a moment
    // the canceller may still hold the id of the round before.
    std::atomic<ODBCCancelPointC::QueryId> query{0};
    std::atomic<bool> running{true};
    // Cancels without any pause, so that some of them fall right at the end of an execution. The
    // thread uses locals by reference and has to be joined before they go.
    std::thread canceller([&] {
        while (running) point->Cancel(query);
    });
    int failed = 0;
    // The checks in the loop are EXPECTs, which carry on after a failure. Leaving the test with
    // the thread still running would end the whole program, as a std::thread must be joined before
    // it is destroyed.
    for (int round = 0; round < 400; ++round) {
        // Four rounds make a cycle: the counting query direct, SELECT 1 direct, then the same two
        // prepared. The quick statement in between shows whether a cancel from the round before
        // disturbs the next one.
        const bool prepared = round % 4 >= 2;
        const std::string& sql = round % 2 == 0 ? cancellable : std::string("SELECT 1");
        query = point->BeginQuery();
        ODBCStatementC* statement =
            prepared ? conn_->GetPrepared(sql.c_str()) : conn_->CreateStatement(sql.c_str());
        // A statement may fail already when it is made or only when it runs. In both cases it must
        // carry a code and a text.
        if (!statement->IsValid() || !statement->Execute()) {
            ++failed;
            EXPECT_NE(statement->GetErrorCode(), ODBC_OK);
            EXPECT_NE(std::string(statement->GetErrorText()), "");
        }
        point->EndQuery(query);
        conn_->ReleaseStatement(statement);
    }
    // The flag has to fall before the join, or the canceller would never leave its loop.
    running = false;
    canceller.join();
    // Guards against an empty pass: if no cancel had ever hit an execution, the checks on failures
    // above would not have run at all.
    EXPECT_GT(failed, 0) << "no execution was cancelled: the race was never met";
}

// A canceller that comes late, once its query has ended, reaches nothing:
// the next query on the connection runs to its end while cancels aimed at
// the one before keep coming.
TEST_P(ODBCStatementTest, ACancelAimedAtAnEndedQueryReachesNoLaterOne) {
    // Long enough for many late cancels to arrive, yet short, since this statement has to run to
    // its end.
    const std::string slow = IsPostgres() ? "SELECT count(*) FROM pg_sleep(1)"
                                          : "WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n "
                                            "WHERE g < 3000000) SELECT count(*) FROM n";
    const std::shared_ptr<ODBCCancelPointC> point = conn_->CancelPoint();
    // This query runs one statement and ends before the next begins. Its id is kept, and is the
    // only one cancelled below.
    const ODBCCancelPointC::QueryId ended = point->BeginQuery();
    EXPECT_EQ(Run(conn_, "SELECT 1"), "");
    point->EndQuery(ended);

    const ODBCCancelPointC::QueryId next = point->BeginQuery();
    ODBCStatementC* statement = conn_->CreateStatement(slow.c_str());
    ASSERT_TRUE(statement->IsValid()) << statement->GetErrorText();
    std::future<bool> executed = std::async(std::launch::async, [&] { return statement->Execute(); });
    int reached = 0;
    int late = 0;
    while (executed.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        // Cancel gives true when it has reached an execution, which adds 1, so the sum must stay 0
        // although the next query is executing all the while.
        reached += point->Cancel(ended);
        ++late;
    }
    EXPECT_TRUE(executed.get()) << statement->GetErrorText();
    EXPECT_EQ(reached, 0);
    // With a wait of one millisecond per turn, more than ten turns show that the late cancels
    // really overlapped the execution.
    EXPECT_GT(late, 10) << "the query ended before the late cancels could meet it";
    point->EndQuery(next);
    conn_->ReleaseStatement(statement);
}

// TEST_P only defines the tests; this line makes them run, once for each driver.
ODBC_INSTANTIATE_FOR_DRIVERS(ODBCStatementTest);

}  // namespace
