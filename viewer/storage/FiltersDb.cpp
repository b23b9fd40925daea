/*
 * Keeps saved filters in two tables: a tel_filter row holds the patterns, dates, day limit and
 * masks, and tel_event_type holds one row per category, tied to it by tel_filter_id. Callers name
 * a filter; the methods that change the store look the name up with getFilterId before they enter
 * runTransaction, then work by id. Reads go through forEachRow with a callback that fills the
 * caller's object. A criterion that is not set travels as a null pointer, which %Q writes as SQL
 * NULL.
 */
#include "storage/FiltersDb.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kNoSuchFilter[] = "Filter '%1' does not exists.";
constexpr char kFilterExists[] = "Filter '%1' already exists.";
constexpr char kNoDefaultFilter[] = "Default filter not found";

// Times go in as decimal text cast in SQL: the wrapper binds 32-bit integers only.
constexpr char kInsertFilter[] =
    "INSERT INTO tel_filter (id, filter_name, filter_is_default, remote, local, entry, added_before, "
    "added_after, not_older_than, app_type_mask, mode_type_mask) "
    "VALUES (NULL, %Q, 0, %Q, %Q, %Q, CAST(%Q AS INTEGER), CAST(%Q AS INTEGER), %d, %d, %d)";
// The arguments must follow the order of the placeholders, so the id comes last here, while the
// insert takes none.
constexpr char kUpdateFilter[] =
    "UPDATE tel_filter SET remote=%Q, local=%Q, entry=%Q, added_before=CAST(%Q AS INTEGER), "
    "added_after=CAST(%Q AS INTEGER), not_older_than=%d, app_type_mask=%d, mode_type_mask=%d WHERE id=%d";
// getFilter reads these columns by position, 0 for id to 8 for mode_type_mask; a change to the
// list must be made there too.
constexpr char kSelectFilter[] =
    "SELECT id, remote, local, entry, added_before, added_after, not_older_than, app_type_mask, mode_type_mask "
    "FROM tel_filter WHERE filter_name=%Q";
constexpr char kInsertCategory[] = "INSERT INTO tel_event_type (tel_filter_id, type) VALUES (%d, %d)";

// The decimal text of a date, or none for SQL NULL.
class TimeText {
public:
    // A null date leaves the buffer unused and makes get() return null, so the column becomes
    // NULL: CAST(NULL AS INTEGER) is still NULL.
    explicit TimeText(const std::unique_ptr<DateTimeC>& date) : present(date != nullptr) {
        if (present) snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(date->GetTime()));
    }
    // Points into this object, so the text is valid only as long as the TimeText itself.
    const char* get() const { return present ? text : nullptr; }

private:
    // Room for any 64-bit value: at most 19 digits, a sign and the terminator.
    char text[24] = {};
    bool present;
};

const char* TextOrNull(const std::unique_ptr<StringC>& text) { return text ? text->CStr() : nullptr; }

// Replaces whatever the target held: a null value clears the pattern, so nothing of an earlier
// filter stays behind.
void ReadPattern(const SQLiteRowC& row, int column, std::unique_ptr<StringC>& pattern) {
    const char* text = row.Value(column);
    pattern = text ? std::make_unique<StringC>(text) : nullptr;
}

void ReadDate(const SQLiteRowC& row, int column, std::unique_ptr<DateTimeC>& date) {
    if (row.IsNull(column)) {
        date.reset();
        return;
    }
    long long value = 0;
    // Falls back to the column's text when it gives no integer; text that does not start with a
    // number yields 0.
    if (!row.IntegerValue(column, &value)) value = strtoll(row.Text(column), nullptr, 10);
    date = std::make_unique<DateTimeC>();
    date->SetTime(static_cast<time_t>(value));
}

// Removes from the top down and asks for the highest index again each time, so gaps in the array
// do no harm; a negative index means it is empty.
void ClearCategories(EntryFilter& filter) {
    for (int i = filter.eventTypes.HighestUsed(); i >= 0; i = filter.eventTypes.HighestUsed()) {
        filter.eventTypes.Remove(i);
    }
}

// The slot after the highest used one is created on demand; with no slot the name is dropped
// silently.
void AppendName(PagedArrayC<StringC>& names, const char* name) {
    if (StringC* slot = names.At(names.HighestUsed() + 1, true)) *slot = name;
}

}  // namespace

bool FiltersDb::listFilters(PagedArrayC<StringC>& names) {
    return forEachRow(
        [&](const SQLiteRowC& row) {
            // A row whose name is null is skipped rather than listed as an empty entry.
            if (const char* name = row.Value(0)) AppendName(names, name);
            return true;
        },
        "SELECT filter_name FROM tel_filter ORDER BY filter_name ASC");
}

int32_t FiltersDb::getFilterId(const StringC& name) {
    int32_t id = -1;
    const bool ok = forEachRow(
        [&](const SQLiteRowC& row) {
            // One row is enough, so the callback returns false here, as it does in getFilter.
            id = row.Int(0);
            return false;
        },
        "SELECT id FROM tel_filter WHERE filter_name=%Q", name.CStr());
    return ok ? id : -1;
}

// Writes straight into the caller's filter, so it may already be changed when readCategories
// fails; with no matching row it is left untouched.
bool FiltersDb::getFilter(const StringC& name, LogFilter& filter) {
    bool found = false;
    int32_t id = -1;
    auto read = [&](const SQLiteRowC& row) {
        found = true;
        id = row.IsNull(0) ? -1 : row.Int(0);
        ReadPattern(row, 1, filter.remotePattern);
        ReadPattern(row, 2, filter.localPattern);
        ReadPattern(row, 3, filter.eventPattern);
        ReadDate(row, 4, filter.addedBefore);
        ReadDate(row, 5, filter.addedAfter);
        // NULL becomes -1, the value LogFilter uses for no limit.
        filter.notOlderThan = row.IsNull(6) ? -1 : row.Int(6);
        filter.appMask = row.Int(7);
        filter.modeMask = row.Int(8);
        return false;
    };
    if (!forEachRow(read, kSelectFilter, name.CStr())) return false;
    // The query itself succeeded, so an unknown name needs an error text of its own.
    if (!found) return fail(tr(kNoSuchFilter, name));
    return id >= 1 && readCategories(id, filter);
}

// Emptied first: a filter stored without categories accepts them all.
bool FiltersDb::readCategories(int32_t id, LogFilter& filter) {
    ClearCategories(filter);
    return forEachRow(
        [&](const SQLiteRowC& row) {
            filter.addEventType(row.Int(0));
            return true;
        },
        "SELECT type FROM tel_event_type WHERE tel_filter_id=%d ORDER BY rowid", id);
}

bool FiltersDb::getDefaultFilterName(StringC& name) {
    return readDefaultName("SELECT filter_name FROM tel_filter WHERE filter_is_default=1", kNoDefaultFilter, name);
}

bool FiltersDb::getDefaultFilter(LogFilter& filter) {
    StringC name;
    return getDefaultFilterName(name) && getFilter(name, filter);
}

bool FiltersDb::addFilter(const StringC& name, const LogFilter& filter) {
    // Checked before the transaction begins. A failed lookup also gives -1 and passes this test,
    // so the insert then decides the outcome.
    if (getFilterId(name) > 0) return fail(tr(kFilterExists, name));
    return runTransaction([&] {
        // The TimeText temporaries live until the whole exec call has ended, which keeps the
        // pointers from get() valid while the statement is built.
        if (!exec(kInsertFilter, name.CStr(), TextOrNull(filter.remotePattern), TextOrNull(filter.localPattern),
                  TextOrNull(filter.eventPattern), TimeText(filter.addedBefore).get(),
                  TimeText(filter.addedAfter).get(), filter.notOlderThan, filter.appMask, filter.modeMask)) {
            return false;
        }
        const long long id = lastInsertRowId();
        // Tested while still 64 bits wide, before the cast to int32_t below.
        if (!usableId(id)) return fail(tr(kAddingFailed));
        return insertCategories(static_cast<int32_t>(id), filter);
    });
}

// Walks the used indexes in ascending order, starting from -1. readCategories sorts by rowid to
// read the types back in the order written; an empty list writes no rows.
bool FiltersDb::insertCategories(int32_t id, const LogFilter& filter) {
    for (int i = filter.eventTypes.NextUsed(-1); i >= 0; i = filter.eventTypes.NextUsed(i)) {
        if (!exec(kInsertCategory, id, *filter.eventTypes.Get(i))) return false;
    }
    return true;
}

bool FiltersDb::updateFilter(const StringC& name, const LogFilter& filter) {
    const int32_t id = getFilterId(name);
    if (id <= 0) return fail(tr(kNoSuchFilter, name));
    return runTransaction([&] {
        // Old categories are deleted before the new ones go in; otherwise removed types would
        // remain and kept ones would be doubled. The && chain stops at the first failing step.
        return exec(kUpdateFilter, TextOrNull(filter.remotePattern), TextOrNull(filter.localPattern),
                    TextOrNull(filter.eventPattern), TimeText(filter.addedBefore).get(),
                    TimeText(filter.addedAfter).get(), filter.notOlderThan, filter.appMask, filter.modeMask, id) &&
               exec("DELETE FROM tel_event_type WHERE tel_filter_id=%d", id) && insertCategories(id, filter);
    });
}

bool FiltersDb::setDefaultFilter(const StringC& name) {
    const int32_t id = getFilterId(name);
    if (id <= 0) return fail(tr(kNoSuchFilter, name));
    // Every mark is cleared before the one is set, so at most one filter ends up as default; the
    // other order would wipe the new mark as well.
    return runTransaction([&] {
        return exec("UPDATE tel_filter SET filter_is_default=0") &&
               exec("UPDATE tel_filter SET filter_is_default=1 WHERE id=%d", id);
    });
}

bool FiltersDb::deleteFilter(const StringC& name) {
    const int32_t id = getFilterId(name);
    if (id <= 0) return false;
    // Category rows go together with their filter, since they are reached only through its id.
    return runTransaction([&] {
        return exec("DELETE FROM tel_filter WHERE id=%d", id) &&
               exec("DELETE FROM tel_event_type WHERE tel_filter_id=%d", id);
    });
}
