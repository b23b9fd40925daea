// Text helpers, typed values and value lists of the server-database layer.

#include "dbaccess/serverdb/DbDateTimeValueC.h"
#include "dbaccess/serverdb/DbIntValueC.h"
#include "dbaccess/serverdb/DbLongValueC.h"
#include "dbaccess/serverdb/DbNullValueC.h"
#include "dbaccess/serverdb/DbStringValueC.h"
#include "dbaccess/serverdb/DbTextArrayC.h"
#include "dbaccess/serverdb/DbTextHelpers.h"
#include "foundation/TimeFunctions.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Checks the conversions between program values and what the database layer sends or reads:
// wildcard patterns, marker lists, timestamps, typed values and the list that holds them by
// position. No connection is needed. Expected times are built here from local calendar parts and
// compared as time values, so the results do not depend on the machine's time zone.
DateTimeC Local(int year, int month, int day, int hour, int minute, int second) {
    DateTimeC time;
    time.Set(year, month, day, hour, minute, second);
    return time;
}

TEST(DbTextHelpers, LikePatternTurnsWildcards) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a*b?c", "a%b_c"}, {"*", "%"}, {"??", "__"}, {"plain", "plain"}, {"", ""}, {nullptr, ""},
        {"it's", "it's"},  // quotes stay: the pattern is bound, never spliced
    };
    // A null input gives an empty pattern. It is replaced in the message because a null char
    // pointer must not be streamed.
    for (const Case& c : cases) EXPECT_STREQ(LikePattern(c.in).CStr(), c.out) << (c.in ? c.in : "(null)");
}

TEST(DbTextHelpers, IntegerAndParamTexts) {
    EXPECT_STREQ(IntegerText(-42).CStr(), "-42");
    EXPECT_STREQ(ParamLike(3).CStr(), "param3 like ? ");
    DbTextArrayC three(3);
    EXPECT_EQ(three.Get(0), nullptr);
    // Positions run from 1 to the size given, here 3. Setting position 5 is ignored without an
    // error, and reading it gives null.
    three.Set(1, "x");
    three.Set(5, "ignored");
    EXPECT_STREQ(three.Get(1), "x");
    EXPECT_EQ(three.Get(5), nullptr);
    StringC call("{call UpdateHost  (?,?###)}");
    // The ### becomes one ",?" for each position of the array, so two markers and three positions
    // make five. Positions that were never set count too: only the size matters.
    MarkerList(three, call);
    EXPECT_STREQ(call.CStr(), "{call UpdateHost  (?,?,?,?,?)}");
    StringC columns("select h.id### from ordo_host h ");
    ParamColumnList(three, columns);
    EXPECT_STREQ(columns.CStr(), "select h.id,param1,param2,param3 from ordo_host h ");
    StringC none("select a### from t");
    // With no positions the ### is still removed, otherwise it would reach the database.
    MarkerList(DbTextArrayC(0), none);
    EXPECT_STREQ(none.CStr(), "select a from t");
}

TEST(DbTextHelpers, TimestampLiteralHasTwoDigitParts) {
    // Month, day and time parts are padded to two digits, and the blank at the end separates the
    // literal from the next condition.
    EXPECT_STREQ(TimestampLiteral({2016, 3, 4, 5, 6, 7, 0}).CStr(), "{ts '2016-03-04 05:06:07'} ");
    EXPECT_STREQ(TimestampLiteral({1999, 12, 31, 23, 59, 59, 0}).CStr(), "{ts '1999-12-31 23:59:59'} ");
}

TEST(DbTextHelpers, TimestampFromDateTimeSplitsLocalTime) {
    ODBCTimestampC ts = TimestampFromDateTime(Local(2016, 3, 4, 5, 6, 7));
    EXPECT_EQ(ts.year, 2016);
    EXPECT_EQ(ts.month, 3);
    EXPECT_EQ(ts.day, 4);
    EXPECT_EQ(ts.hour, 5);
    EXPECT_EQ(ts.minute, 6);
    EXPECT_EQ(ts.second, 7);
    EXPECT_EQ(ts.fraction, 0u);
    DbDateTimeValueC value(Local(2016, 3, 4, 5, 6, 7));
    EXPECT_EQ(value.GetTypeCode(), DB_TYPE_DATETIME);
    // 16 bytes match the ODBC timestamp: six two-byte parts and a four-byte fraction, 6*2+4.
    EXPECT_EQ(value.GetSize(), 16);
    EXPECT_EQ(memcmp(&ts, value.GetData(), sizeof ts), 0);
}

TEST(DbTextHelpers, DaysAgoCountsWholeDays) {
    // The clock is read before and after the call, so a second that passes in between cannot fail
    // the test. Ten days are 10 * 86400 = 864000 seconds.
    time_t before = TimeNow(nullptr);
    time_t ago = DaysAgo(10).GetTime();
    time_t after = TimeNow(nullptr);
    EXPECT_GE(ago, before - 10 * 86400);
    EXPECT_LE(ago, after - 10 * 86400);
    EXPECT_GE(DaysAgo(0).GetTime(), before);
}

TEST(DbTextHelpers, TimeFromDbTextReadsTheDatabaseForm) {
    struct Case {
        const char* text;
        DateTimeC expected;
    };
    // Leading blanks are skipped, a fraction of a second is dropped, and missing time parts count
    // as zero.
    const Case cases[] = {
        {"2016-03-04 05:06:07", Local(2016, 3, 4, 5, 6, 7)},
        {"  2016-03-04 05:06:07", Local(2016, 3, 4, 5, 6, 7)},
        {"2016-03-04 05:06:07.250", Local(2016, 3, 4, 5, 6, 7)},
        {"2016-03-04", Local(2016, 3, 4, 0, 0, 0)},
        {"2016-03-04 05", Local(2016, 3, 4, 5, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeFromDbText(c.text).GetTime(), c.expected.GetTime()) << c.text;
    // A time without a date has no year: no calendar value.
    EXPECT_EQ(TimeFromDbText("05:06:07").GetTime(), -1);
    EXPECT_EQ(TimeFromDbText(nullptr).GetTime(), -1);
}

TEST(DbValues, TypesSizesAndIndicators) {
    DbNullValueC null;
    EXPECT_EQ(null.GetTypeCode(), DB_TYPE_NULL);
    EXPECT_EQ(null.GetData(), nullptr);
    EXPECT_TRUE(null.IsNullValue());
    EXPECT_STREQ(null.Text(), "");

    DbStringValueC text("abc");
    // The size includes the terminator: three letters give 4, a buffer for 500 gives 501, and a
    // null text gives 1.
    EXPECT_EQ(text.GetSize(), 4);
    EXPECT_EQ(text.GetIndicator(), 4);
    EXPECT_EQ(text.GetDirection(), DB_INPUT);
    EXPECT_STREQ(text.Text(), "abc");

    DbStringValueC buffer(500, DB_OUTPUT);
    EXPECT_EQ(buffer.GetSize(), 501);
    EXPECT_EQ(buffer.GetIndicator(), 501);
    EXPECT_STREQ(buffer.Text(), "");
    // A buffer filled to its end still reads as a text of that length.
    memset(buffer.GetData(), 'x', buffer.GetSize());
    EXPECT_EQ(strlen(buffer.Text()), 501u);

    DbLongValueC output;
    EXPECT_EQ(output.GetTypeCode(), DB_TYPE_LONG);
    EXPECT_EQ(output.GetDirection(), DB_OUTPUT);
    EXPECT_EQ(output.Int32(), 0);
    EXPECT_EQ(DbIntValueC(-7).Int32(), -7);
    EXPECT_EQ(DbIntValueC(-7).GetDirection(), DB_INPUT);
    EXPECT_EQ(DbStringValueC(nullptr).GetSize(), 1);
}

TEST(DbValueArray, PositionsFromOneWithGrowth) {
    DbValueArrayC values;
    EXPECT_EQ(values.Capacity(), 32);
    auto* first = new DbIntValueC(1);
    EXPECT_TRUE(values.Add(first));
    EXPECT_EQ(values.Get(1), first);
    // A local object, unlike the accepted values made with new: a refused value stays with the
    // caller, so the list must not keep it.
    DbIntValueC refused(2);
    EXPECT_FALSE(values.SetAt(0, &refused));
    EXPECT_FALSE(values.SetAt(1, &refused));  // occupied
    // The capacity is 32 and one call can at most double it to 64, so 65 is out of reach.
    EXPECT_FALSE(values.SetAt(65, &refused));  // beyond the doubled capacity
    EXPECT_FALSE(values.Add(nullptr));
    // Filling the last position doubles the capacity at once: 32 gives 64, and then 64 gives 128.
    EXPECT_TRUE(values.SetAt(32, new DbIntValueC(32)));  // reaching the end doubles
    EXPECT_EQ(values.Capacity(), 64);
    EXPECT_TRUE(values.SetAt(64, new DbIntValueC(64)));
    EXPECT_EQ(values.Capacity(), 128);
    // Count gives the occupied positions, here 1, 32 and 64, and not the highest one.
    EXPECT_EQ(values.Count(), 3);
    EXPECT_EQ(values.Get(2), nullptr);
    EXPECT_EQ(values.Get(0), nullptr);
    EXPECT_EQ(values.Get(129), nullptr);
    // Position 2 was never filled, and an empty position counts as null.
    EXPECT_TRUE(IsNull(values, 2));
    EXPECT_FALSE(IsNull(values, 1));
    values.Add(new DbNullValueC());
    EXPECT_TRUE(IsNull(values, 2));
    values.Clear();
    EXPECT_EQ(values.Count(), 0);
    EXPECT_EQ(values.Get(1), nullptr);
}

}  // namespace
