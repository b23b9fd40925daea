#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/DateTimeC.h"
#include "foundation/PagedArrayC.h"
#include "foundation/StringC.h"

class LogEntry;

// Criteria on log entries; every criterion is optional.
class EntryFilter {
public:
    EntryFilter(const char* remote = nullptr, const char* local = nullptr, const char* event = nullptr,
                const DateTimeC* upper = nullptr, const DateTimeC* lower = nullptr, int32_t modeMask = 0,
                int32_t appMask = 0);
    EntryFilter(const EntryFilter& other);
    EntryFilter& operator=(const EntryFilter& other);
    virtual ~EntryFilter();

    void addEventType(int32_t category);
    void clear();
    void assign(const EntryFilter& other);

    // An absent filter accepts every entry.
    static bool match(const LogEntry& entry, const EntryFilter* filter);

    // Case-insensitive (ASCII letters) substring test; an empty field fails.
    static bool containsFolded(std::string_view field, std::string_view pattern);

    std::unique_ptr<StringC> remotePattern;
    std::unique_ptr<StringC> localPattern;
    std::unique_ptr<StringC> eventPattern;
    std::unique_ptr<DateTimeC> upperTime;  // entries must be strictly earlier
    std::unique_ptr<DateTimeC> lowerTime;  // entries must be strictly later
    int32_t appMask = 0;
    int32_t modeMask = 0;
    PagedArrayC<int32_t> eventTypes;

private:
    bool acceptsCategory(int32_t type) const;
};
