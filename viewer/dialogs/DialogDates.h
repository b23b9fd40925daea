#pragma once

#include <QDate>
#include <memory>

#include "foundation/DateTimeC.h"

// The days the dialogs show and take, in the local zone.
namespace dialogdates {

QDate LocalDate(const DateTimeC& time);
// The day's midnight, by the viewer's rule for a local time that repeats or
// is skipped.
std::unique_ptr<DateTimeC> StartOfDay(const QDate& day);

}  // namespace dialogdates
