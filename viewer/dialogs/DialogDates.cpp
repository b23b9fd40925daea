/*
 * Converts between time values and calendar days, through seconds since the epoch one way and
 * year, month and day the other.
 */
#include "dialogs/DialogDates.h"

#include <QDateTime>

namespace dialogdates {

QDate LocalDate(const DateTimeC& time) { return QDateTime::fromSecsSinceEpoch(time.GetTime()).date(); }

std::unique_ptr<DateTimeC> StartOfDay(const QDate& day) {
    auto time = std::make_unique<DateTimeC>();
    time->Set(day.year(), day.month(), day.day(), 0, 0, 0);
    return time;
}

}  // namespace dialogdates
