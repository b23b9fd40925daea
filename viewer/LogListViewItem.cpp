/*
 * Takes a row's sort keys from its entry and compares two rows by one of them, giving only the
 * sign of an ascending order.
 */
#include "LogListViewItem.h"

#include <cstring>

#include "sources/LogEntry.h"

namespace {

// The pointer holds only while the entry's text stays alive and unchanged.
const char* ViewOf(const StringC& text) { return text.IsNull() ? nullptr : text.CStr(); }

// Compares instead of subtracting: 2000000000 against -2000000000 gives 1, where the difference
// would overflow int32_t.
template <typename T>
int CompareValues(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// strcmp must not get a null pointer, so a null text sorts as equal to an empty one.
int CompareTexts(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

}  // namespace

LogListViewItem::LogListViewItem(const LogEntry& entry, int number, int sourceIndex)
    : time(entry.time.GetTime()),
      partner(ViewOf(entry.remote_addr)),
      source(ViewOf(entry.local_addr)),
      event(ViewOf(entry.event)),
      number(number),
      appType(entry.app_type),
      type(entry.type),
      sourceIndex(sourceIndex) {}

int LogListViewItem::compare(const LogListViewItem& other, Column kind) const {
    switch (kind) {
        case Number:
            return CompareValues(number, other.number);
        case Timestamp:
            return CompareValues(time, other.time);
        case Partner:
            return CompareTexts(partner, other.partner);
        case Source:
            return CompareTexts(source, other.source);
        case Event:
            return CompareTexts(event, other.event);
        default:
            return 0;
    }
}
