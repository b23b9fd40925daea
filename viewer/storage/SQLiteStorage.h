#pragma once

#include <memory>

#include "params/SQLiteDbC.h"
#include "params/SQLiteTableC.h"
#include "sources/EntrySet.h"
#include "storage/EntryStorage.h"

// Copies every entry into a private temporary SQLite database and lets SQL
// filter and sort them, so a new filter needs no new reading of the sources.
// Each query fills a fresh set with copies of the entries it hands out.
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
    LogEntry* query(const EntryFilter& filter, StringC& sourceName) override;
    LogEntry* next(StringC& sourceName) override;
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
    // A copy of the row the query stands on, in the query's set; null
    // without memory.
    LogEntry* readRow(StringC& sourceName);
    // A column's text in the query's set.
    ArenaTextC SharedText(const SQLiteRowC& row, int column);
    ArenaTextC KeptText(const SQLiteRowC& row, int column);

    StringC path;
    StringC errorText;
    SQLiteDbC db;
    SQLiteTableC scratch;  // the (empty) result of each insert
    std::shared_ptr<EntrySet> walkSet;
    std::shared_ptr<const EntryGeneration> generation;
};
