#include "LogListViewItem.h"

#include <cstring>

#include "RowTextPool.h"
#include "sources/LogEntry.h"

namespace {

const char* Share(const StringC& text, RowTextPool* texts) {
    if (text.IsNull()) return nullptr;
    return texts ? texts->addShared(text.CStr(), text.Length()) : text.CStr();
}

const char* Copy(const char* text, RowTextPool& texts) {
    return text ? texts.addShared(text, static_cast<int>(std::strlen(text))) : nullptr;
}

template <typename T>
int CompareValues(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareTexts(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

}  // namespace

LogListViewItem::LogListViewItem(const LogEntry& entry, int number, int sourceIndex, RowTextPool* texts)
    : time(entry.time.GetTime()),
      partner(Share(entry.remote_addr, texts)),
      source(Share(entry.local_addr, texts)),
      event(Share(entry.event, texts)),
      number(number),
      appType(entry.app_type),
      type(entry.type),
      sourceIndex(sourceIndex) {}

void LogListViewItem::copyTexts(RowTextPool& texts) {
    partner = Copy(partner, texts);
    source = Copy(source, texts);
    event = Copy(event, texts);
}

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
