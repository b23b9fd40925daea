/*
 * Tests log entries against optional criteria and makes deep copies of such sets of criteria.
 * match goes from the text patterns over the time bounds and the masks to the categories, and the
 * first test that fails settles the answer. The filter owns its patterns and times, so copy
 * construction and assignment both go through assign, which empties the filter and then duplicates
 * what the other one has set.
 */
#include "sources/EntryFilter.h"

#include "sources/LogEntry.h"

namespace {

std::unique_ptr<StringC> CopyText(const char* text) {
    return text ? std::make_unique<StringC>(text) : nullptr;
}

std::unique_ptr<StringC> CopyText(const std::unique_ptr<StringC>& text) {
    return text ? std::make_unique<StringC>(*text) : nullptr;
}

// Null stays null, which match takes as no bound on that side.
std::unique_ptr<DateTimeC> CopyTime(const DateTimeC* time) {
    if (time == nullptr) return nullptr;
    auto copy = std::make_unique<DateTimeC>();
    copy->SetTime(time->GetTime());
    return copy;
}

std::string_view ViewOf(const StringC& text) { return {text.CStr(), static_cast<size_t>(text.Length())}; }

// An absent pattern accepts every field.
bool Contains(const StringC& field, const std::unique_ptr<StringC>& pattern) {
    return !pattern || EntryFilter::containsFolded(ViewOf(field), ViewOf(*pattern));
}

// Only a to z are changed, whatever the locale; the bytes of a UTF-8 umlaut are compared as they
// are.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

EntryFilter::EntryFilter(const char* remote, const char* local, const char* event, const DateTimeC* upper,
                         const DateTimeC* lower, int32_t modeMask, int32_t appMask)
    : remotePattern(CopyText(remote)),
      localPattern(CopyText(local)),
      eventPattern(CopyText(event)),
      upperTime(CopyTime(upper)),
      lowerTime(CopyTime(lower)),
      appMask(appMask),
      modeMask(modeMask) {}

// The default constructor runs first, because assign starts by clearing members that must already
// exist.
EntryFilter::EntryFilter(const EntryFilter& other) : EntryFilter() { assign(other); }

EntryFilter& EntryFilter::operator=(const EntryFilter& other) {
    if (this != &other) assign(other);
    return *this;
}

EntryFilter::~EntryFilter() = default;

void EntryFilter::addEventType(int32_t category) {
    // The first category goes to slot 0, later ones behind the highest in use. Without a slot the
    // category is dropped silently.
    if (int32_t* slot = eventTypes.At(eventTypes.HighestUsed() + 1, true)) *slot = category;
}

void EntryFilter::clear() {
    remotePattern.reset();
    localPattern.reset();
    eventPattern.reset();
    upperTime.reset();
    lowerTime.reset();
    appMask = 0;
    modeMask = 0;
    for (int i = eventTypes.HighestUsed(); i >= 0; i = eventTypes.HighestUsed()) eventTypes.Remove(i);
}

void EntryFilter::assign(const EntryFilter& other) {
    if (this == &other) return;
    // The loop below writes only the slots the other filter uses, so categories left from before
    // would otherwise stay in the rest.
    clear();
    remotePattern = CopyText(other.remotePattern);
    localPattern = CopyText(other.localPattern);
    eventPattern = CopyText(other.eventPattern);
    upperTime = CopyTime(other.upperTime.get());
    lowerTime = CopyTime(other.lowerTime.get());
    for (int i = other.eventTypes.NextUsed(-1); i >= 0; i = other.eventTypes.NextUsed(i)) {
        if (int32_t* slot = eventTypes.At(i, true)) *slot = *other.eventTypes.Get(i);
    }
    appMask = other.appMask;
    modeMask = other.modeMask;
}

bool EntryFilter::containsFolded(std::string_view field, std::string_view pattern) {
    const size_t n = field.size();
    const size_t m = pattern.size();
    // This comes before the pattern is looked at, so an empty field fails even an empty pattern,
    // which a field with text passes at start 0.
    if (n == 0 || m > n) return false;
    const char* f = field.data();
    const char* p = pattern.data();
    for (size_t start = 0; start + m <= n; ++start) {
        size_t k = 0;
        while (k < m && FoldAscii(f[start + k]) == FoldAscii(p[k])) ++k;
        if (k == m) return true;
    }
    return false;
}

bool EntryFilter::acceptsCategory(int32_t type) const {
    // No category listed means no restriction, not that nothing passes.
    if (eventTypes.Count() == 0) return true;
    for (int i = eventTypes.NextUsed(-1); i >= 0; i = eventTypes.NextUsed(i)) {
        if (*eventTypes.Get(i) == type) return true;
    }
    return false;
}

bool EntryFilter::match(const LogEntry& entry, const EntryFilter* filter) {
    if (filter == nullptr) return true;
    if (!Contains(entry.remote_addr, filter->remotePattern)) return false;
    if (!Contains(entry.local_addr, filter->localPattern)) return false;
    if (!Contains(entry.event, filter->eventPattern)) return false;
    // An entry without a date has time 0, so a lower bound of 0 or later rejects it, while a
    // positive upper bound lets it through.
    if (filter->lowerTime && !(entry.time.GetTime() > filter->lowerTime->GetTime())) return false;
    if (filter->upperTime && !(entry.time.GetTime() < filter->upperTime->GetTime())) return false;
    if (filter->modeMask > 0 && (entry.mode_type & filter->modeMask) <= 0) return false;
    // One common bit is enough: mask 5 accepts app types 1 and 4 but not 2. A mask of 0 or less
    // tests nothing.
    if (filter->appMask > 0 && (entry.app_type & filter->appMask) <= 0) return false;
    return filter->acceptsCategory(entry.type);
}
