#pragma once

#include <cstdint>

#include "foundation/PagedArrayC.h"
#include "storage/LogFilter.h"
#include "storage/ViewerDb.h"

// The user's saved filters ("filtersdb.db"), one of them the default.
class FiltersDb : public ViewerDb {
public:
    FiltersDb() : ViewerDb("FiltersDb") {}

    // Appends the names, ascending, after the list's highest used index.
    bool listFilters(PagedArrayC<StringC>& names);
    // The filter's id; -1 when there is none or the query failed.
    int32_t getFilterId(const StringC& name);
    // The stored form: patterns, dates, notOlderThan, masks, categories.
    bool getFilter(const StringC& name, LogFilter& filter);
    bool getDefaultFilterName(StringC& name);
    bool getDefaultFilter(LogFilter& filter);
    // A new filter is never the default.
    bool addFilter(const StringC& name, const LogFilter& filter);
    // Replaces the criteria; the name and the default mark stay.
    bool updateFilter(const StringC& name, const LogFilter& filter);
    bool setDefaultFilter(const StringC& name);
    bool deleteFilter(const StringC& name);

private:
    bool readCategories(int32_t id, LogFilter& filter);
    bool insertCategories(int32_t id, const LogFilter& filter);
};
