#pragma once

#include <ctime>

#include "foundation/LocalTimeC.h"
#include "foundation/StringC.h"

static_assert(sizeof(time_t) == 8, "calendar values are kept in 64 bits");

// A calendar time (seconds since 1970 UTC) shown in local time as
// "%2d-%02d-%4d %02d:%02d.%02d" (day-month-year hour:minute.second).
class DateTimeC {
public:
    DateTimeC() = default;

    // Sets the value and clears the last formatted text.
    void SetTime(time_t t);
    time_t GetTime() const { return value_; }
    // Sets the value and returns it; the last formatted text stays.
    time_t SetValue(time_t t);
    // Local time, month 1 to 12; a year below 1900 gives the value -1. A
    // repeated local time gives its first instant, a skipped one is moved
    // forward by the gap (LocalTimeC::Convert). Returns the value.
    time_t Set(int year, int month, int day, int hour, int minute, int second);
    // The same through the caller's converter, for times in the order a log
    // wrote them (LocalTimeC::ConvertInOrder).
    time_t Set(LocalTimeC& zone, int year, int month, int day, int hour, int minute, int second);
    // Local time of the value, year in full, month 1 to 12. False, and nothing
    // written, when the value has no local time.
    bool Split(int* year, int* month, int* day, int* hour, int* minute, int* second) const;
    time_t SetNow();
    // The text form, or null for -1 and when the value does not split into a plausible date.
    const char* ToString();
    // Sets the value from the text form; a missing date or time part keeps the
    // current day or time of day. Fields are not range-checked: they carry
    // over. Local time as Set reads it. Returns the value, -1 when it has no instant.
    time_t Parse(const char* text);
    // The "day-month-year" part in struct tm units (month 0-11, year - 1900 for
    // a year of 1900 or more); returns where the time part begins.
    static const char* ParseDate(int* year, int* month, int* day, const char* text);
    // The "hour:minute.second" part; nothing is set without a ':'. Returns the
    // text after the next blank.
    static const char* ParseTime(int* hour, int* minute, int* second, const char* text);

    // One field of the value, "%4d" or "%02d"; 0 in that format when the value has no local time.
    StringC YearText() const;
    StringC MonthText() const;
    StringC DayText() const;
    StringC HourText() const;
    StringC MinuteText() const;
    StringC SecondText() const;

private:
    StringC PartText(int index, const char* format) const;

    char text_[32] = {};
    time_t value_ = 0;
};
