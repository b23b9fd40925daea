/*
 * Converts between request values and SQL text, and reads a driver's time text back into a
 * DateTimeC. The list functions fill the "###" of a statement template, so that its markers or
 * columns follow the length of a DbTextArrayC. The functions share no state; each works on its
 * arguments, and only the list functions change one, the sql text.
 */
#include "dbaccess/serverdb/DbTextHelpers.h"

#include "dbaccess/serverdb/DbTextArrayC.h"
#include "foundation/TimeFunctions.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr time_t kSecondsPerDay = 86400;

// Where the number after the first sep at or after text starts; null when none.
const char* After(const char* text, char sep) {
    const char* hit = text != nullptr ? strchr(text, sep) : nullptr;
    return hit != nullptr ? hit + 1 : nullptr;
}

int NumberAt(const char* text) { return text != nullptr ? atoi(text) : 0; }

}  // namespace

// A "%" or "_" already in text is left as it is and so works as a wildcard too: "a_b*" becomes
// "a_b%".
StringC LikePattern(const char* text) {
    StringC stars;
    StringC pattern;
    StringC(text != nullptr ? text : "").ReplaceAll(stars, "*", "%");
    return stars.ReplaceAll(pattern, "?", "_");
}

StringC IntegerText(int32_t value) { return StringC::Format("%d", value); }

// The fraction of the timestamp does not reach the literal, which ends at whole seconds.
StringC TimestampLiteral(const ODBCTimestampC& timestamp) {
    DateTimeC time;
    time.Set(timestamp.year, timestamp.month, timestamp.day, timestamp.hour, timestamp.minute, timestamp.second);
    return StringC("{ts '") + time.YearText() + "-" + time.MonthText() + "-" + time.DayText() + " " +
           time.HourText() + ":" + time.MinuteText() + ":" + time.SecondText() + "'} ";
}

ODBCTimestampC TimestampFromDateTime(const DateTimeC& time) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ODBCTimestampC timestamp{};
    if (!time.Split(&year, &month, &day, &hour, &minute, &second)) return timestamp;
    timestamp.year = static_cast<int16_t>(year);
    timestamp.month = static_cast<uint16_t>(month);
    timestamp.day = static_cast<uint16_t>(day);
    timestamp.hour = static_cast<uint16_t>(hour);
    timestamp.minute = static_cast<uint16_t>(minute);
    timestamp.second = static_cast<uint16_t>(second);
    return timestamp;
}

DateTimeC DaysAgo(int32_t days) {
    DateTimeC time;
    // Each day counts 86400 seconds, so across a clock change the local hour differs from that of
    // now.
    time.SetValue(TimeNow(nullptr) - static_cast<time_t>(days) * kSecondsPerDay);
    return time;
}

DateTimeC TimeFromDbText(const char* text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const char* p = text != nullptr ? text : "";
    while (*p == ' ') ++p;
    const char* blank = strchr(p, ' ');
    // A text with a blank has a date and a time; one without is read as a date unless it holds
    // ":". In "2016-03-04 05:06:07" the year is 2016, monthText starts at "03-04" and the day at
    // "04", and atoi stops at the first character that is no digit.
    if (blank != nullptr || strchr(p, ':') == nullptr) {
        year = atoi(p);
        const char* monthText = After(p, '-');
        if (NumberAt(monthText) > 0) month = NumberAt(monthText);
        day = NumberAt(After(monthText, '-'));
    }
    if (blank != nullptr) {
        hour = atoi(blank + 1);
        const char* minuteText = After(blank + 1, ':');
        minute = NumberAt(minuteText);
        second = NumberAt(After(minuteText, ':'));
    }
    DateTimeC time;
    time.Set(year, month, day, hour, minute, second);
    return time;
}

bool IsNull(const DbValueArrayC& values, int position) {
    const DbValueC* value = values.Get(position);
    return value == nullptr || value->IsNullValue();
}

// Each marker brings its own leading comma, so the template needs an item before "###": "(?###)"
// becomes "(?,?,?)" for 2 entries and "(?)" for none.
void MarkerList(const DbTextArrayC& array, StringC& sql) {
    StringC markers("");
    for (int i = 0; i < array.Count(); ++i) markers += ",?";
    StringC replaced;
    sql = sql.ReplaceAll(replaced, "###", markers.CStr());
}

void ParamColumnList(const DbTextArrayC& array, StringC& sql) {
    StringC columns("");
    for (int i = 1; i <= array.Count(); ++i) columns += StringC(",param") + IntegerText(i);
    StringC replaced;
    sql = sql.ReplaceAll(replaced, "###", columns.CStr());
}

StringC ParamLike(int32_t n) { return StringC("param") + IntegerText(n) + " like ? "; }
