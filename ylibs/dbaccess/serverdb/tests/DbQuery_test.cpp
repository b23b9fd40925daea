// Codes and names, the SQL text table, the query factory and the event
// query's conditions, without a database.

#include "dbaccess/serverdb/DbDateTimeValueC.h"
#include "dbaccess/serverdb/DbIntValueC.h"
#include "dbaccess/serverdb/DbNullValueC.h"
#include "dbaccess/serverdb/DbQueryCodes.h"
#include "dbaccess/serverdb/DbQueryFactory.h"
#include "dbaccess/serverdb/DbResultC.h"
#include "dbaccess/serverdb/DbSqlTexts.h"
#include "dbaccess/serverdb/DbStringValueC.h"
#include "foundation/DateTimeC.h"
#include "foundation/Trace.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks code-to-name lookups and generated SQL by comparing exact strings, blanks included,
// without opening a database. Build runs the query factory for an object, action and sub-query;
// EventInputs lays out the positional filter values, and EventList joins the two for object 26
// with GETLIST. Expected event queries are this constant plus a condition text. The constant ends
// in a blank and each condition text starts with one, which is why two blanks meet before "where".
// The trace test alone changes global state and has to put it back.
constexpr const char* kEventList = "select ID, Created, EventType,SerialNo,Host, Description from RZEVNT ";

// The target string starts with other text, so a factory that appended to it, or left it alone for
// an object without queries, would fail the comparison. The cases that expect "" depend on this.
std::string Build(int32_t object, int32_t action, int32_t subQuery, const DbValueArrayC& values = DbValueArrayC()) {
    StringC sql("left over");
    DbQueryFactory().Build(object, action, subQuery, values, sql);
    return sql.CStr();
}

// Actions count from 1 and objects from 0, so 0 is unknown as an action but a real name as an
// object. The numbers just outside each range must give the UNKNOWN name instead of reading past a
// table.
TEST(DbQueryCodes, NamesOfActionsAndObjects) {
    EXPECT_STREQ(ActionName(1), "OAP_ACTION_UPDATE");
    EXPECT_STREQ(ActionName(4), "OAP_ACTION_GETLIST");
    EXPECT_STREQ(ActionName(0), "OAP_ACTION_UNKNOWN");
    EXPECT_STREQ(ActionName(5), "OAP_ACTION_UNKNOWN");
    EXPECT_STREQ(ObjectName(0), "OAP_OBJECT_COUNTER");
    // The equals sign at the end is part of the expected name, as the comparison is exact.
    EXPECT_STREQ(ObjectName(15), "OAP_OBJECT_BACKUP_METHOD=");
    EXPECT_STREQ(ObjectName(26), "OAP_OBJECT_TSS_LOG");
    EXPECT_STREQ(ObjectName(32), "OAP_OBJECT_ACCESS_SLOT");
    EXPECT_STREQ(ObjectName(33), "OAP_OBJECT_UNKNOWN");
    EXPECT_STREQ(ObjectName(-1), "OAP_OBJECT_UNKNOWN");
}

TEST(DbResultText, TableAndUnknown) {
    EXPECT_STREQ(DbResultText(0), "OK");
    EXPECT_STREQ(DbResultText(3), "Send request error ");
    EXPECT_STREQ(DbResultText(5), "Error occured during binding data to send");
    EXPECT_STREQ(DbResultText(9), "No more data ");
    EXPECT_STREQ(DbResultText(17), "Object cannot be deleted");
    // 17 is the last code with a text of its own; 18 and -1 check both sides of the range.
    EXPECT_STREQ(DbResultText(18), "Unknown");
    EXPECT_STREQ(DbResultText(-1), "Unknown");
}

TEST(DbSqlTexts, TableHoldsTheServersTexts) {
    // An index outside the table gives a null pointer, which callers can tell from an entry that
    // exists but is empty, such as 262.
    EXPECT_EQ(DbSqlText(-1), nullptr);
    EXPECT_EQ(DbSqlText(kDbSqlTextCount), nullptr);
    for (int i = 0; i < kDbSqlTextCount; ++i) EXPECT_NE(DbSqlText(i), nullptr) << i;
    EXPECT_STREQ(DbSqlText(125), kEventList);
    EXPECT_STREQ(DbSqlText(109), "{call UpdateLog1 (?,?,?,?,?,?,?,?,?)}");
    // The ### stays in the stored text. It marks the place where a variable number of further
    // markers or columns is put in later.
    EXPECT_STREQ(DbSqlText(55), "{call UpdateHost  (?,?,?,?,?,?,?###)}");
    EXPECT_STREQ(DbSqlText(66), "select h.host_id,h.host_name,h.host_secret_key,h.secondary_name,"
                                "h.authentication_method### from ordo_host h  where h.host_id= ? ");
    EXPECT_STREQ(DbSqlText(113),
                 "select l.log_msg_id, l.severity,l.event_code,l.log_msg_text,l.entry_date,ev.event_text,"
                 "l.event_source,s.log_source_name, ser.server_name from ordo_log l left outer join "
                 "ordo_log_event_code ev on l.event_code=ev.event_code left outer join ordo_log_source s on "
                 "l.event_source=s.log_source_code left outer join ordo_server ser on l.log_server_id =ser.server_id ");
    EXPECT_STREQ(DbSqlText(20), "SELECT COUNT(*) FROM ordo_log");
    EXPECT_STREQ(DbSqlText(46), "SELECT COUNT(*) FROM rzevnt");
    // Entry 19 holds the word UNKNOWN itself, while 262 is empty. The factory cases below expect
    // UNKNOWN for both.
    EXPECT_STREQ(DbSqlText(19), "UNKNOWN");
    EXPECT_STREQ(DbSqlText(262), "");
}

struct FactoryCase {
    int32_t object, action, subQuery;
    const char* sql;
};

TEST(DbQueryFactory, PicksTheVariantOrUnknown) {
    // A sub-query is an offset from the first entry of its object and action. Object 0 with GET
    // starts at entry 19, so 27 gives entry 46, the RZEVNT count, and 31 would give 50, past the
    // last one, 49. Objects 8, 9, 10, 33 and -1 give an empty text, even with an action such as 7,
    // whereas object 26 with action 7 gives UNKNOWN.
    const FactoryCase cases[] = {
        {26, DB_ACTION_GETLIST, 0, kEventList},
        {26, DB_ACTION_GET, 0, "UNKNOWN"},
        {26, DB_ACTION_GETLIST, 1, "UNKNOWN"},
        {26, DB_ACTION_UPDATE, 0, "UNKNOWN"},
        {0, DB_ACTION_GET, 27, "SELECT COUNT(*) FROM rzevnt"},
        {0, DB_ACTION_GET, 0, "UNKNOWN"},   // entry 19
        {0, DB_ACTION_GET, 31, "UNKNOWN"},  // past entry 49
        {32, DB_ACTION_UPDATE, 2, "UNKNOWN"},  // the empty entry 262
        {32, DB_ACTION_UPDATE, -1, "UNKNOWN"},
        {32, DB_ACTION_UPDATE, 1, "{call UpdateUserHostAccessSlot_1 ()}"},
        {32, DB_ACTION_GETLIST, 0, "select * from ordo_user_host_access_slot "},
        {1, DB_ACTION_UPDATE, 0, "{call UpdateLog1 (?,?,?,?,?,?,?,?,?)}"},
        {1, DB_ACTION_GETLIST, 0, DbSqlText(113)},
        {3, DB_ACTION_DELETE, 1, "UNKNOWN"},  // entry 63
        {3, DB_ACTION_GET, 0, DbSqlText(66)},
        {17, DB_ACTION_GETLIST, 0, "select * from ordo_backup "},
        {17, DB_ACTION_GETLIST, 1, "UNKNOWN"},
        {30, DB_ACTION_UPDATE, 0, "{call GetVersionNumber ()}"},
        {9, DB_ACTION_GET, 0, ""},
        {8, DB_ACTION_UPDATE, 0, ""},
        {10, DB_ACTION_GETLIST, 0, ""},
        {33, DB_ACTION_GET, 0, ""},
        {-1, DB_ACTION_GET, 0, ""},
        {26, 7, 0, "UNKNOWN"},
        {9, 7, 0, ""},
        {4, 0, 0, "UNKNOWN"},
    };
    // The three codes are printed on failure because all rows share this one assertion.
    for (const FactoryCase& c : cases)
        EXPECT_EQ(Build(c.object, c.action, c.subQuery), c.sql) << c.object << "/" << c.action << "/" << c.subQuery;
}

// The eight inputs of the event query; null pointers and -1 leave positions null.
DbValueArrayC EventInputs(const char* host, const char* type, const DateTimeC* after, const DateTimeC* before,
                          const DateTimeC* from, const char* description, int32_t applications,
                          int32_t categories) {
    // The order of the Add calls is the contract with the event query: it finds each filter by
    // position, from host at 1 to the category mask at 8.
    DbValueArrayC values;
    // A missing text is added as a null value, not skipped, so the values after it keep their
    // positions. The return type is spelled out because the two branches return different pointer
    // types.
    auto text = [](const char* t) -> DbValueC* {
        if (t == nullptr) return new DbNullValueC();
        return new DbStringValueC(t);
    };
    auto time = [](const DateTimeC* t) -> DbValueC* {
        if (t == nullptr) return new DbNullValueC();
        return new DbDateTimeValueC(*t);
    };
    values.Add(text(host));
    values.Add(text(type));
    values.Add(time(after));
    values.Add(time(before));
    values.Add(time(from));
    values.Add(text(description));
    // Both masks are added as integers whatever their number, 0 and -1 included; the query decides
    // whether they filter.
    values.Add(new DbIntValueC(applications));
    values.Add(new DbIntValueC(categories));
    return values;
}

std::string EventList(const DbValueArrayC& values) { return Build(26, DB_ACTION_GETLIST, 0, values); }

TEST(DbEventQuery, NoFilterGivesTheBareText) {
    // 7 is 1+2+4, every application bit, and 63 is all six category bits. A full mask excludes
    // nothing, so it adds no condition, just like 0.
    EXPECT_EQ(EventList(EventInputs(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 7, 0)), kEventList);
    EXPECT_EQ(EventList(EventInputs(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 63)), kEventList);
    EXPECT_EQ(EventList(EventInputs(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1, -5)), kEventList);
    // 9 and 64 lie above the full masks 7 and 63. Although 9 contains bit 1, the whole number is
    // ignored, not cut down to its known bits.
    EXPECT_EQ(EventList(EventInputs(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 9, 64)), kEventList);
    EXPECT_EQ(EventList(DbValueArrayC()), kEventList);
}

TEST(DbEventQuery, PatternsBecomeMarkersNeverText) {
    // The caller's texts stay out of the SQL, quotes and all.
    std::string sql = EventList(EventInputs("x' or '1'='1", nullptr, nullptr, nullptr, nullptr, "a%b", 0, 0));
    // The first condition is led by "where" and later ones by "and". Markers follow the order of
    // the positions, here host before description.
    EXPECT_EQ(sql, std::string(kEventList) + " where  Host like ?  and   Description like ? ");
    sql = EventList(EventInputs("h", "t", nullptr, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_EQ(sql, std::string(kEventList) + " where  Host like ?  and   EventType like ? ");
}

TEST(DbEventQuery, MasksBecomeOrGroups) {
    struct Case {
        int32_t applications, categories;
        const char* conditions;
    };
    // Each set bit adds one alternative, lowest bit first: categories 5 is 1+4, giving _CON and
    // _ACT, and 62 is all bits but 1, so _CON is missing. Applications test the first letter of
    // EventType and categories the letters after it, the leading underscore being LIKE's wildcard
    // for one character.
    const Case cases[] = {
        {0, 5, " where  (  EventType like '_CON%'  or  EventType like '_ACT%' ) "},
        {0, 32, " where  (  EventType like '_GW%' ) "},
        {0, 62,
         " where  (  EventType like '_SES%'  or  EventType like '_ACT%'  or  EventType like '_SEC%'  or "
         " EventType like '_CFG%'  or  EventType like '_GW%' ) "},
        {1, 0, " where  (  EventType like '*%' ) "},
        {6, 0, " where  (  EventType like 'H%'  or  EventType like 'G%' ) "},
        {2, 8, " where  (  EventType like 'H%' )  and   (  EventType like '_SEC%' ) "},
        {7, 63, ""},
    };
    for (const Case& c : cases) {
        std::string sql = EventList(EventInputs(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                c.applications, c.categories));
        EXPECT_EQ(sql, std::string(kEventList) + c.conditions) << c.applications << "/" << c.categories;
    }
}

TEST(DbEventQuery, TimesBecomeLiteralsInTheirOrder) {
    DateTimeC after, before, from;
    after.Set(2016, 3, 4, 5, 6, 7);
    before.Set(2017, 12, 31, 23, 59, 58);
    from.Set(2015, 1, 2, 3, 4, 5);
    std::string sql = EventList(EventInputs("h*", "H?", &after, &before, &from, "d", 3, 1));
    // Conditions come in position order whichever are set. The upper time limit also lets rows
    // without a Created value through, and its parentheses are needed because "and" binds tighter
    // than "or". Masks 3 and 1 give two alternatives and one.
    EXPECT_EQ(sql, std::string(kEventList) +
                       " where  Host like ?  and   EventType like ?  and   Created > {ts '2016-03-04 05:06:07'}  and  "
                       " ( Created < {ts '2017-12-31 23:59:58'} or Created is null )  and   Created >= "
                       "{ts '2015-01-02 03:04:05'}  and  "
                       " Description like ?  and   (  EventType like '*%'  or  EventType like 'H%' )  and  "
                       " (  EventType like '_CON%' ) ");
}

TEST(DbEventQuery, ValuesOfAnotherTypeAddNoCondition) {
    // A marker without a bound text would shift every later marker.
    DbValueArrayC values;
    // Position 1 wants a text and position 3 a time, so both are passed over and only the text at
    // position 2 gets a marker. Positions 4 to 8 are absent and add nothing either.
    values.Add(new DbIntValueC(5));
    values.Add(new DbStringValueC("t"));
    values.Add(new DbStringValueC("not a time"));
    EXPECT_EQ(EventList(values), std::string(kEventList) + " where  EventType like ? ");
}

TEST(DbEventQuery, FinishedTextGoesToTheTrace) {
    std::vector<std::string> lines;
    // The writer refers to the local vector, so it has to be removed before the test ends.
    SetTraceWriter([&lines](std::string_view line) { lines.emplace_back(line); });
    DebugStreamC::Enable(1);
    EventList(EventInputs("h", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0));
    DebugStreamC::Enable(0);
    SetTraceWriter(nullptr);
    // Stops the test here if nothing was traced, since the next line reads the first element.
    ASSERT_EQ(lines.size(), 1u);
    // The trace shows the marker, not the host value "h", and ends with a line break.
    EXPECT_EQ(lines[0], std::string(kEventList) + " where  Host like ? \n");
}

}  // namespace
