#include "storage/SessionData.h"

namespace {

void CopyList(PagedArrayC<StringC>& to, const PagedArrayC<StringC>& from) {
    for (int i = to.HighestUsed(); i >= 0; i = to.HighestUsed()) to.Remove(i);
    for (int i = from.NextUsed(-1); i >= 0; i = from.NextUsed(i)) {
        if (StringC* slot = to.At(i, true)) *slot = *from.Get(i);
    }
}

}  // namespace

SessionData::SessionData(const SessionData& other) { *this = other; }

SessionData& SessionData::operator=(const SessionData& other) {
    if (this == &other) return *this;
    name = other.name;
    CopyList(fileSources, other.fileSources);
    CopyList(eventLogSources, other.eventLogSources);
    CopyList(odbcSources, other.odbcSources);
    CopyList(unreadablePasswords, other.unreadablePasswords);
    return *this;
}

void SessionData::append(PagedArrayC<StringC>& list, const StringC& text) {
    if (StringC* slot = list.At(list.HighestUsed() + 1, true)) *slot = text;
}

void SessionData::dropUnreadableSources() {
    for (int i = unreadablePasswords.NextUsed(-1); i >= 0; i = unreadablePasswords.NextUsed(i)) odbcSources.Remove(i);
    for (int i = unreadablePasswords.HighestUsed(); i >= 0; i = unreadablePasswords.HighestUsed())
        unreadablePasswords.Remove(i);
}
