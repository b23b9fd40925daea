/*
 * Converts between a count of seconds and local calendar fields. Split breaks the stored value
 * into fields, which ToString and the single-field texts then format. Parse goes the other way: it
 * starts from the current local time, lets ParseDate and then ParseTime overwrite the fields the
 * text holds, and converts the result back through the calling thread's own converter. The
 * formatted text is kept in the object and only SetTime clears it, so after any other change it
 * stays stale until ToString succeeds again.
 */
#include "foundation/DateTimeC.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace {

// This thread's converter, made anew when TZ names another zone.
LocalTimeC& ThreadZone() {
    thread_local std::optional<LocalTimeC> zone;
    thread_local std::string zoneName;
    const char* tz = getenv("TZ");
    // The "=" keeps an unset TZ (empty name) apart from one set to an empty string ("=").
    const std::string name = tz ? std::string("=") + tz : std::string();
    if (!zone || name != zoneName) {
        zone.emplace();
        zoneName = name;
    }
    return *zone;
}

// atoi, clamped so that the field arithmetic cannot overflow.
int Number(const char* text) {
    // Reading stops at the first character that is no digit, so "07-03-2024" gives 7.
    const long value = strtol(text, nullptr, 10);
    constexpr long kLimit = 1000000000L;
    return static_cast<int>(value < -kLimit ? -kLimit : (value > kLimit ? kLimit : value));
}

}  // namespace

void DateTimeC::SetTime(time_t t) {
    value_ = t;
    text_[0] = '\0';
}

time_t DateTimeC::SetValue(time_t t) { return value_ = t; }

time_t DateTimeC::Set(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1900) return value_ = -1;
    return value_ = ThreadZone().Convert(year, month, day, hour, minute, second);
}

time_t DateTimeC::Set(LocalTimeC& zone, int year, int month, int day, int hour, int minute, int second) {
    if (year < 1900) return value_ = -1;
    return value_ = zone.ConvertInOrder(year, month, day, hour, minute, second);
}

bool DateTimeC::Split(int* year, int* month, int* day, int* hour, int* minute, int* second) const {
    struct tm parts;
    {
        // The lock covers just the conversion; parts is local, so copying it out needs no lock.
        std::lock_guard<std::mutex> guard(LocalTimeC::ZoneLock());
        if (localtime_r(&value_, &parts) == nullptr) return false;
    }
    *year = parts.tm_year + 1900;
    *month = parts.tm_mon + 1;
    *day = parts.tm_mday;
    *hour = parts.tm_hour;
    *minute = parts.tm_min;
    *second = parts.tm_sec;
    return true;
}

time_t DateTimeC::SetNow() { return value_ = time(nullptr); }

const char* DateTimeC::ToString() {
    // -1 is Set's "before 1900" and a time beyond the calendar: no time to show.
    if (value_ == -1) return nullptr;
    int year, month, day, hour, minute, second;
    if (!Split(&year, &month, &day, &hour, &minute, &second)) return nullptr;
    // Compared unsigned: a negative year (the only part that can be one) is refused too.
    auto above = [](int part, unsigned limit) { return static_cast<unsigned>(part) > limit; };
    if (above(day, 31) || above(month, 12) || above(year, 3000) || above(hour, 24) || above(minute, 60) ||
        above(second, 60)) {
        return nullptr;
    }
    // The limits above keep this to 19 characters, as in "31-12-2024 23:59.59", well within text_.
    snprintf(text_, sizeof text_, "%2d-%02d-%4d %02d:%02d.%02d", day, month, year, hour, minute, second);
    return text_;
}

time_t DateTimeC::Parse(const char* text) {
    if (text == nullptr) text = "";
    value_ = time(nullptr);
    struct tm parts = {};
    {
        std::lock_guard<std::mutex> guard(LocalTimeC::ZoneLock());
        if (localtime_r(&value_, &parts) == nullptr) return value_ = -1;
    }
    const char* rest = ParseDate(&parts.tm_year, &parts.tm_mon, &parts.tm_mday, text);
    ParseTime(&parts.tm_hour, &parts.tm_min, &parts.tm_sec, rest);
    // Daylight saving as the parsed date has it, not as today has it: a text of
    // the other season would otherwise come back an hour off.
    return value_ = ThreadZone().Convert(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                                         parts.tm_min, parts.tm_sec);
}

const char* DateTimeC::ParseDate(int* year, int* month, int* day, const char* text) {
    while (*text == ' ') ++text;
    // A lone time such as "12:30.05" has a colon but no blank: it goes to ParseTime whole and the
    // date stays as it was.
    if (*text == '\0' || (strchr(text, ' ') == nullptr && strchr(text, ':') != nullptr)) return text;
    *day = Number(text);
    const char* dash = strchr(text, '-');
    if (dash == nullptr) return text;
    *month = Number(dash + 1) - 1;
    // Month 0 or a month that is no number counts as January.
    if (*month < 0) *month = 0;
    // Without a second dash the year is left alone, so "7-03 12:30" keeps the caller's year.
    if (const char* second = strchr(dash + 1, '-')) {
        dash = second;
        *year = Number(dash + 1);
        // 2024 becomes 124. A smaller number is taken as already counted from 1900, so 99 ends up
        // as 1999 in Parse.
        if (*year >= 1900) *year -= 1900;
    }
    const char* blank = strchr(dash, ' ');
    // With no blank after the date, as in "7-03-2024", the rest is "2024"; it has no colon, so
    // ParseTime changes nothing.
    return blank ? blank + 1 : dash + 1;
}

const char* DateTimeC::ParseTime(int* hour, int* minute, int* second, const char* text) {
    const char* colon = strchr(text, ':');
    if (colon == nullptr) return text;
    *second = 0;
    *hour = Number(text);
    *minute = Number(colon + 1);
    // Seconds were zeroed above, so "12:30" means 12:30.00 and not the current second.
    if (const char* dot = strchr(colon + 1, '.')) *second = Number(dot + 1);
    const char* blank = strchr(colon, ' ');
    return blank ? blank + 1 : text + strlen(text);
}

// index: 0 year .. 5 second, in the order Split gives them.
StringC DateTimeC::PartText(int index, const char* format) const {
    // Split writes nothing when it fails, so these zeros are what gets formatted then.
    int parts[6] = {};
    Split(&parts[0], &parts[1], &parts[2], &parts[3], &parts[4], &parts[5]);
    char text[16];
    snprintf(text, sizeof text, format, parts[index]);
    return StringC(text);
}

StringC DateTimeC::YearText() const { return PartText(0, "%4d"); }
StringC DateTimeC::MonthText() const { return PartText(1, "%02d"); }
StringC DateTimeC::DayText() const { return PartText(2, "%02d"); }
StringC DateTimeC::HourText() const { return PartText(3, "%02d"); }
StringC DateTimeC::MinuteText() const { return PartText(4, "%02d"); }
StringC DateTimeC::SecondText() const { return PartText(5, "%02d"); }
