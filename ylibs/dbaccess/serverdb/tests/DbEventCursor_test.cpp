// The security server's event query, run through DbEventCursorC on every
// driver against the table of the driver's script.

#include "ServerDbDriverTest.h"
#include "dbaccess/serverdb/DbEventCursorC.h"
#include "dbaccess/serverdb/DbQueryCodes.h"
#include "dbaccess/serverdb/DbStatementC.h"
#include "foundation/Trace.h"

#include <strings.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One row copied out of the cursor, so that it can be checked after the cursor is gone; an empty
// optional stands for a NULL column, as distinct from an empty text.
struct RowCopy {
    int32_t id = 0;
    std::optional<time_t> created;
    std::optional<std::string> eventType;
    int32_t serialNo = 0;
    std::optional<std::string> host;
    std::optional<std::string> description;
};

std::optional<std::string> Copy(const char* text) {
    if (text == nullptr) return std::nullopt;
    return std::string(text);
}

struct QueryResult {
    int32_t rowCount = -1;
    std::vector<RowCopy> rows;

    // Sorted, because the tests compare which rows came and not their order.
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const RowCopy& row : rows) ids.push_back(row.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Null when no row has the id; the pointer is into rows and lives no longer than this result.
    const RowCopy* Row(int32_t id) const {
        for (const RowCopy& row : rows)
            if (row.id == id) return &row;
        return nullptr;
    }
};

DateTimeC Local(int year, int month, int day, int hour, int minute, int second) {
    DateTimeC time;
    time.Set(year, month, day, hour, minute, second);
    return time;
}

class DbEventCursorTest : public ServerDbDriverTest {
protected:
    // Runs the request as the viewer does: count, every row, close with commit.
    QueryResult Query(const DbRequestC& request) {
        QueryResult out;
        DbEventCursorC cursor(connection_);
        DbResultC result;
        cursor.ExecuteRequest(result, request);
        EXPECT_EQ(result.status, 0) << result.message.CStr();
        EXPECT_EQ(result.handle, DB_ACTION_GETLIST) << result.message.CStr();
        // Without a handle there is nothing to read or close; the expectations above have already
        // failed the test.
        if (result.handle == -1) return out;
        EXPECT_TRUE(cursor.GetRowCount(result, &out.rowCount));
        const DbRequestBaseC* row = nullptr;
        // NextRow returns false at the end of the rows and on a failure alike; the null row, the
        // status and detail 0 checked below tell the two apart.
        while (cursor.NextRow(result, &row)) {
            out.rows.push_back({row->GetId(),
                                row->GetCreated() ? std::optional<time_t>(row->GetCreated()->GetTime()) : std::nullopt,
                                Copy(row->GetEventType()), row->GetSerialNo(), Copy(row->GetHost()),
                                Copy(row->GetDescription())});
        }
        EXPECT_EQ(row, nullptr);
        EXPECT_EQ(result.status, DB_RESULT_NO_MORE_DATA);
        EXPECT_EQ(result.detail, 0) << result.message.CStr();
        EXPECT_TRUE(cursor.CloseQuery(result, true));
        // The count comes from a "select count(*)" run apart from the query, so this checks that
        // both select the same rows.
        EXPECT_EQ(out.rowCount, static_cast<int32_t>(out.rows.size()));
        return out;
    }
};

// Null texts and times, age limit -1, application mask 7 and category mask 0 leave the query
// without a filter.
TEST_P(DbEventCursorTest, WithoutFilterEveryRowWithItsColumns) {
    QueryResult all = Query(DbRequestC(nullptr, nullptr, nullptr, nullptr, -1, nullptr, 7, 0));
    EXPECT_EQ(all.Ids(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    const RowCopy* first = all.Row(1);
    ASSERT_NE(first, nullptr);
    // The driver's text of the time is read as local time.
    EXPECT_EQ(first->created, Local(2016, 3, 4, 5, 6, 7).GetTime());
    EXPECT_EQ(first->eventType, "HCON01");
    EXPECT_EQ(first->serialNo, 11);
    EXPECT_EQ(first->host, "alpha.example");
    EXPECT_EQ(first->description, "connect from 10.0.0.1");
    // NULL columns: no time, serial number -1, no text.
    const RowCopy* nulls = all.Row(7);
    ASSERT_NE(nulls, nullptr);
    EXPECT_FALSE(nulls->created.has_value());
    EXPECT_EQ(nulls->serialNo, -1);
    EXPECT_FALSE(nulls->description.has_value());
    EXPECT_EQ(nulls->eventType, "XCON07");
    // A description longer than its buffer is read whole; its first 500
    // characters are kept.
    const RowCopy* longRow = all.Row(10);
    ASSERT_NE(longRow, nullptr);
    ASSERT_TRUE(longRow->description.has_value());
    // The loop stops at 501 characters (5 + 248 x 2), so substr is needed to cut the expected text
    // to 500.
    std::string expected = "long:";
    while (expected.size() < 500) expected += "ab";
    EXPECT_EQ(*longRow->description, expected.substr(0, 500));
    // The rows after the long one are unharmed.
    EXPECT_EQ(all.Row(11)->host, "o'brien");
}

// One filter and the ids it must find with each driver; a null text and a mask of 0 set no filter.
struct FilterCase {
    const char* name;
    const char* host;
    const char* eventType;
    const char* description;
    int32_t applications;
    int32_t categories;
    // LIKE in SQLite ignores the case of ASCII letters: "alpha*" also finds row 2 there, and
    // "BETA" finds rows 3 and 4, where PostgreSQL finds none.
    std::vector<int32_t> sqlite;
    std::vector<int32_t> postgres;  // where LIKE is case-sensitive
};

// Bits within a mask widen the result, and the two masks narrow each other: applications 5 gives
// {3, 6} of bit 1 plus {2, 5, 9, 11} of bit 4, while applications 2 with category 16 leaves row
// 10, the one id in both {1, 4, 8, 10} and {5, 10}. Row 7 is in no single application's list, yet
// mask 7 finds it: with all three bits set there is no application filter.
TEST_P(DbEventCursorTest, PatternsAndMasksSelectTheirRows) {
    const std::vector<int32_t> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const FilterCase cases[] = {
        {"host star", "alpha*", nullptr, nullptr, 0, 0, {1, 2, 10}, {1, 10}},
        {"host question mark", "?eta", nullptr, nullptr, 0, 0, {3, 4}, {3, 4}},
        {"host in other case", "BETA", nullptr, nullptr, 0, 0, {3, 4}, {}},
        {"host with quote", "o'brien", nullptr, nullptr, 0, 0, {11}, {11}},
        {"quote cannot break out", "x' or '1'='1", nullptr, nullptr, 0, 0, {}, {}},
        {"percent is a LIKE wildcard", "%a", nullptr, nullptr, 0, 0, {3, 4, 5, 6, 7}, {3, 4, 5, 6, 7}},
        {"event type pattern", nullptr, "H*", nullptr, 0, 0, {1, 4, 8, 10}, {1, 4, 8, 10}},
        {"description", nullptr, nullptr, "*event", 0, 0, {8, 9}, {8, 9}},
        {"host and description", "alpha*", nullptr, "*from*", 0, 0, {1}, {1}},
        {"applications *", nullptr, nullptr, nullptr, 1, 0, {3, 6}, {3, 6}},
        {"applications H", nullptr, nullptr, nullptr, 2, 0, {1, 4, 8, 10}, {1, 4, 8, 10}},
        {"applications G", nullptr, nullptr, nullptr, 4, 0, {2, 5, 9, 11}, {2, 5, 9, 11}},
        {"applications * and G", nullptr, nullptr, nullptr, 5, 0, {2, 3, 5, 6, 9, 11}, {2, 3, 5, 6, 9, 11}},
        {"all applications", nullptr, nullptr, nullptr, 7, 0, all, all},
        {"category CON", nullptr, nullptr, nullptr, 0, 1, {1, 7}, {1, 7}},
        {"category SES", nullptr, nullptr, nullptr, 0, 2, {2, 8}, {2, 8}},
        {"categories CON and ACT", nullptr, nullptr, nullptr, 0, 5, {1, 3, 7, 9}, {1, 3, 7, 9}},
        {"category SEC", nullptr, nullptr, nullptr, 0, 8, {4, 11}, {4, 11}},
        {"category CFG", nullptr, nullptr, nullptr, 0, 16, {5, 10}, {5, 10}},
        {"category GW", nullptr, nullptr, nullptr, 0, 32, {6}, {6}},
        {"all categories", nullptr, nullptr, nullptr, 0, 63, all, all},
        {"application and category", nullptr, nullptr, nullptr, 2, 16, {10}, {10}},
        {"host and mask", "alpha*", nullptr, nullptr, 0, 1, {1}, {1}},
    };
    for (const FilterCase& c : cases) {
        QueryResult found = Query(DbRequestC(c.host, c.eventType, nullptr, nullptr, -1, c.description,
                                             c.applications, c.categories));
        EXPECT_EQ(found.Ids(), IsPostgres() ? c.postgres : c.sqlite) << c.name;
    }
}

// The bounds are the exact times of rows 2 and 6, so a comparison that let a bound in would add
// one of them to {3, 4, 5}.
TEST_P(DbEventCursorTest, TimeBoundsExcludeTheBoundsThemselves) {
    DateTimeC after = Local(2016, 3, 5, 10, 0, 0);   // row 2
    DateTimeC before = Local(2016, 3, 9, 23, 59, 59);  // row 6
    EXPECT_EQ(Query(DbRequestC(nullptr, nullptr, &after, &before)).Ids(), (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(Query(DbRequestC(nullptr, nullptr, &after, nullptr, -1, nullptr, 0, 0)).Ids(),
              (std::vector<int32_t>{3, 4, 5, 6, 8, 9, 10, 11}));
    // Row 7 has no date, which is earlier than any.
    EXPECT_EQ(Query(DbRequestC(nullptr, nullptr, nullptr, &before)).Ids(), (std::vector<int32_t>{1, 2, 3, 4, 5, 7}));
    // Host pattern, times between, description: the texts keep markers 1 and 2.
    DateTimeC early = Local(2016, 3, 1, 0, 0, 0);
    // The host pattern and the time alone would also keep row 10; its description starts with
    // "long:", so "conn*" leaves only row 1.
    EXPECT_EQ(Query(DbRequestC("alpha*", nullptr, &early, nullptr, -1, "conn*")).Ids(), (std::vector<int32_t>{1}));
}

// The limits count back from now, so these ids hold only while row 8 is under 10 days old and row
// 9 between 10 and 60.
TEST_P(DbEventCursorTest, AgeLimitKeepsRecentRows) {
    EXPECT_EQ(Query(DbRequestC(nullptr, nullptr, nullptr, nullptr, 10)).Ids(), (std::vector<int32_t>{8}));
    EXPECT_EQ(Query(DbRequestC(nullptr, nullptr, nullptr, nullptr, 60)).Ids(), (std::vector<int32_t>{8, 9}));
}

// A cursor has one slot for list requests, held from a successful ExecuteRequest until CloseQuery;
// the handle lives in the caller's result, so a result can outlast its query.
TEST_P(DbEventCursorTest, QuerySlotAndHandleRules) {
    DbEventCursorC cursor(connection_);
    DbResultC first;
    cursor.ExecuteRequest(first, DbRequestC("alpha*"));
    ASSERT_EQ(first.handle, DB_ACTION_GETLIST) << first.message.CStr();
    int32_t count = -1;
    EXPECT_TRUE(cursor.GetRowCount(first, &count));
    EXPECT_GT(count, 0);

    // A second list request while the first is open is refused; the first goes on.
    DbResultC second;
    cursor.ExecuteRequest(second, DbRequestC());
    EXPECT_EQ(second.status, DB_RESULT_ALREADY_INITIALIZED);
    EXPECT_EQ(second.handle, -1);
    const DbRequestBaseC* row = nullptr;
    ASSERT_TRUE(cursor.NextRow(first, &row)) << first.message.CStr();
    // Compared without case, since SQLite may give row 2, whose host is spelled in another case.
    EXPECT_EQ(strncasecmp(row->GetHost(), "alpha", 5), 0) << row->GetHost();

    // No handle, and an invalid one for the count.
    DbResultC none;
    EXPECT_FALSE(cursor.NextRow(none, &row));
    EXPECT_EQ(none.status, DB_RESULT_INVALID_HANDLE);
    // Unlike NextRow, GetRowCount succeeds without a handle and gives 0, which replaces the count
    // of the first query.
    EXPECT_TRUE(cursor.GetRowCount(none, &count));
    EXPECT_EQ(count, 0);

    EXPECT_TRUE(cursor.CloseQuery(first, true));
    // After the close, first is refused for want of an open query (NO_REQUEST), not for its handle
    // (INVALID_HANDLE) as none was above.
    EXPECT_FALSE(cursor.NextRow(first, &row));
    EXPECT_EQ(first.status, DB_RESULT_NO_REQUEST);
    EXPECT_EQ(first.detail, kDbDetailNoObject);
    EXPECT_FALSE(cursor.CloseQuery(first, true));
    EXPECT_EQ(first.status, DB_RESULT_NO_REQUEST);

    // The slot is free again.
    cursor.ExecuteRequest(second, DbRequestC());
    EXPECT_EQ(second.handle, DB_ACTION_GETLIST) << second.message.CStr();
    EXPECT_TRUE(cursor.CloseQuery(second, false));
}

TEST_P(DbEventCursorTest, OtherSubQueryFailsToBind) {
    DbEventCursorC cursor(connection_);
    DbRequestC request("alpha*");
    // Only the sub-query differs from a request that works, so the bind error comes from it; the
    // handle is -1 and there is nothing to close.
    request.SetSubQuery(1);
    DbResultC result;
    cursor.ExecuteRequest(result, request);
    EXPECT_EQ(result.status, DB_RESULT_BIND_ERROR);
    EXPECT_EQ(result.detail, kDbDetailNoObject);
    EXPECT_EQ(result.handle, -1);
    EXPECT_STREQ(DbResultText(result.status), "Error occured during binding data to send");
}

TEST_P(DbEventCursorTest, WithoutCountingTheCountIsZero) {
    DbEventCursorC cursor(connection_);
    DbResultC result;
    // The last argument switches counting off; all 11 rows must still be there to fetch.
    cursor.ExecuteRequest(result, DbRequestC(), nullptr, false);
    ASSERT_EQ(result.handle, DB_ACTION_GETLIST) << result.message.CStr();
    int32_t count = -1;
    cursor.GetRowCount(result, &count);
    EXPECT_EQ(count, 0);
    const DbRequestBaseC* row = nullptr;
    int rows = 0;
    while (cursor.NextRow(result, &row)) ++rows;
    EXPECT_EQ(rows, 11);
    EXPECT_TRUE(cursor.CloseQuery(result, true));
}

TEST_P(DbEventCursorTest, MissingTableIsASendErrorWithTheDriversText) {
    ASSERT_EQ(RunOn(dsn_, {"DROP TABLE RZEVNT"}), "");
    DbEventCursorC cursor(connection_);
    DbResultC result;
    cursor.ExecuteRequest(result, DbRequestC("alpha*"));
    EXPECT_EQ(result.status, DB_RESULT_SEND_ERROR);
    EXPECT_EQ(result.handle, -1);
    std::string message = result.message.CStr();
    EXPECT_EQ(message.rfind("LAST ERROR\n", 0), 0u) << message;
    // PostgreSQL folds unquoted names to lower case, so the table's name is looked for without
    // regard to case.
    std::transform(message.begin(), message.end(), message.begin(), [](unsigned char c) { return tolower(c); });
    EXPECT_NE(message.find("rzevnt"), std::string::npos) << message;
    // The failed query was closed: the slot takes a new one.
    cursor.ExecuteRequest(result, DbRequestC());
    // ALREADY_INITIALIZED here would mean that the failed request still held the slot.
    EXPECT_EQ(result.status, DB_RESULT_SEND_ERROR);
}

TEST_P(DbEventCursorTest, CursorWithoutConnectionFailsToInitialize) {
    DbConnectionC notConnected(odbc_.get(), dsn_.c_str(), user_.c_str(), password_.c_str());
    DbEventCursorC cursor(&notConnected);
    DbResultC result;
    cursor.ExecuteRequest(result, DbRequestC());
    EXPECT_EQ(result.status, DB_RESULT_INIT_ERROR);
    EXPECT_EQ(result.handle, -1);
    DbEventCursorC noConnection(nullptr);
    EXPECT_FALSE(noConnection.IsConnected());
    noConnection.ExecuteRequest(result, DbRequestC());
    EXPECT_EQ(result.status, DB_RESULT_INIT_ERROR);
}

// Leaving the inner block destroys the cursor with its query still open, and that must trace
// exactly one line, which names the action and the object.
TEST_P(DbEventCursorTest, QueryLeftOpenIsReported) {
    std::vector<std::string> lines;
    {
        DbEventCursorC cursor(connection_);
        DbResultC result;
        cursor.ExecuteRequest(result, DbRequestC());
        ASSERT_EQ(result.handle, DB_ACTION_GETLIST);
        // Set only after the request, so that nothing traced while it runs is collected; lines is
        // declared outside the block because the writer fills it while the cursor is destroyed.
        SetTraceWriter([&lines](std::string_view line) { lines.emplace_back(line); });
        DebugStreamC::Enable(1);
    }
    DebugStreamC::Enable(0);
    // The writer refers to the local lines, so it is removed before the assertions, which may
    // return early.
    SetTraceWriter(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("OAP_ACTION_GETLIST"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("OAP_OBJECT_TSS_LOG"), std::string::npos) << lines[0];
}

// The TEST_P bodies above run only through this, once per driver.
SERVERDB_INSTANTIATE_FOR_DRIVERS(DbEventCursorTest);

}  // namespace
