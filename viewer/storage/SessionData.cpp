/*
 * Copies, compares and edits the lists of a session by index, not by position in the walk. The
 * indexes matter because an entry of unreadablePasswords belongs to the ODBC source at the same
 * index, so a copy keeps gaps and a comparison takes them into account.
 */
#include "storage/SessionData.h"

namespace {

// The target is emptied first, so none of its old entries survive at an index that the source
// leaves unused. Entries at 0 and 2 land at 0 and 2 again.
void CopyList(PagedArrayC<StringC>& to, const PagedArrayC<StringC>& from) {
    for (int i = to.HighestUsed(); i >= 0; i = to.HighestUsed()) to.Remove(i);
    for (int i = from.NextUsed(-1); i >= 0; i = from.NextUsed(i)) {
        if (StringC* slot = to.At(i, true)) *slot = *from.Get(i);
    }
}

bool SameList(const PagedArrayC<StringC>& a, const PagedArrayC<StringC>& b) {
    int i = a.NextUsed(-1), j = b.NextUsed(-1);
    for (; i >= 0 && i == j; i = a.NextUsed(i), j = b.NextUsed(j))
        if (*a.Get(i) != *b.Get(j)) return false;
    // The walks end with equal indexes only when both lists run out together; a longer list or a
    // shifted entry leaves them different.
    return i == j;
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

bool SessionData::sameSources(const SessionData& other) const {
    return SameList(fileSources, other.fileSources) && SameList(eventLogSources, other.eventLogSources) &&
           SameList(odbcSources, other.odbcSources) && SameList(unreadablePasswords, other.unreadablePasswords);
}

void SessionData::dropUnreadableSources() {
    // The kept passwords name the indexes to remove, so they are cleared only after this walk.
    for (int i = unreadablePasswords.NextUsed(-1); i >= 0; i = unreadablePasswords.NextUsed(i)) odbcSources.Remove(i);
    for (int i = unreadablePasswords.HighestUsed(); i >= 0; i = unreadablePasswords.HighestUsed())
        unreadablePasswords.Remove(i);
}
