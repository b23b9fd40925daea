#pragma once

#include <array>
#include <functional>
#include <memory>

#include "params/SQLiteDbC.h"
#include "params/SQLiteTableC.h"
#include "sources/EntrySet.h"
#include "sources/LogEntry.h"
#include "storage/EntryStorage.h"

// Copies every entry into a private temporary SQLite database and lets SQL
// filter and sort them, so a new filter needs no new reading of the sources.
// The entry handed out is the row last read, until the next query or next;
// the texts a list shows of it (addresses and event) stay in the query's
// set, the argument does not.
class SQLiteStorage : public EntryStorage {
public:
    // Makes the temporary file ("TELSTORAGE..." in $TMPDIR, else /tmp).
    SQLiteStorage();
    // Closes the database and removes the file.
    ~SQLiteStorage() override;

    bool init() override;
    // Stores every entry of the source in the one open transaction. A failed
    // insert does not stop the others but makes the result false.
    bool RegisterSource(LogSource* source) override;
    // Asked every few thousand entries stored, so that a window takes input
    // meanwhile; false stops the storing (RegisterSource is then false).
    void setKeepStoring(std::function<bool()> ask) { keepStoring = std::move(ask); }
    const LogEntry* query(const EntryFilter& filter, StringC& sourceName) override;
    const LogEntry* next(StringC& sourceName) override;
    StringC lastError() const override { return errorText; }
    std::shared_ptr<const EntryGeneration> entries() const override { return generation; }

    const StringC& filePath() const { return path; }

private:
    bool open();
    bool createTables();
    bool beginTransaction();
    bool commit();
    bool exec(const char* sql);
    bool startQuery(const char* sql, bool* hasRow);
    bool notOpen();
    bool insertEntry(const LogEntry& row, const StringC& sourceName);
    // The row the query stands on into entry; null without memory.
    const LogEntry* readRow(StringC& sourceName);
    // A column's text in the query's set; a text equal to one kept recently
    // shares its copy. Null without memory.
    ArenaTextC ShownText(const SQLiteRowC& row, int column);

    StringC path;
    StringC errorText;
    std::function<bool()> keepStoring;
    SQLiteDbC db;
    SQLiteTableC scratch;  // the (empty) result of each insert
    std::shared_ptr<EntrySet> walkSet;  // the shown texts of the query's rows
    std::shared_ptr<const EntryGeneration> generation;
    LogEntry entry;  // the row last read
    // The texts kept last, by a hash of the text: host names, partners and
    // the event texts without an argument repeat on most rows, each filled
    // text is kept once and forgotten.
    static constexpr size_t kRecentTexts = 4096;
    std::array<ArenaTextC, kRecentTexts> recentTexts;
};
