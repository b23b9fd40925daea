#pragma once

#include <cstdint>
#include <memory>

#include "foundation/HashTableC.h"
#include "foundation/PagedArrayC.h"
#include "foundation/StringC.h"
#include "sources/EntryFilter.h"
#include "sources/EventDefTable.h"
#include "sources/LogEntry.h"

// Languages of the event texts.
constexpr int32_t LANGUAGE_CODE = 0;
constexpr int32_t LANGUAGE_GERMAN = 2;

// A log that is read whole into entries and then walked with a filter.
class LogSource {
public:
    explicit LogSource(int32_t language);
    LogSource(const LogSource&) = delete;
    LogSource& operator=(const LogSource&) = delete;
    virtual ~LogSource();

    virtual bool Init() = 0;
    // Reads the whole log; a new call replaces the entries.
    virtual bool Read() = 0;
    virtual StringC lastError() const;
    virtual StringC name() const = 0;
    virtual bool first(LogEntry** out);
    virtual bool firstMatching(LogEntry** out, const EntryFilter* filter);
    virtual bool nextMatching(LogEntry** out);
    virtual bool match(const LogEntry& entry);

    // Exact bytes: case and blanks count.
    bool findEvent(const StringC& code, const EventDef** row) const;
    bool findEvent(const char* code, int length, const EventDef** row) const;

    int EntryCount() const { return entries.Count(); }
    int32_t Language() const { return language; }

    // The row's text in a language: the code, German or English.
    static const char* EventText(const EventDef& row, int32_t language);
    // 1 Host ('H'), 4 Guest ('G'), 2 either ('*'), 0 any other letter.
    static int32_t AppTypeOf(char first);
    // The row's category, application type and text into the entry; the text
    // keeps its "%1" for the caller to fill.
    void ApplyEvent(const EventDef& row, LogEntry& entry) const;
    // An unknown code: no category, the application by its first letter, the
    // code itself as the text.
    static void ApplyUnknownEvent(const StringC& code, LogEntry& entry);
    // Every "%1" of the text replaced by the value.
    static StringC FillPlaceholder(const char* text, const char* value, int valueLength);

protected:
    void ClearEntries();
    // Takes ownership; false when no slot could be made.
    bool AppendEntry(LogEntry* entry);
    void SetError(const StringC& text);

    int32_t language;
    StringC errorText;
    PagedArrayC<LogEntry> entries;
    int position = -1;

private:
    bool advanceMatching(LogEntry** out);

    mutable HashTableC<const EventDef*> eventIndex{3};
    std::unique_ptr<EntryFilter> filter;
    bool walkEnded = true;
};
