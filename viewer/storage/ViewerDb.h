#pragma once

#include <cstdint>
#include <functional>

#include "foundation/StringC.h"
#include "params/SQLiteDbC.h"
#include "params/SQLiteTableC.h"

// What the filter and session databases share: the open file with its busy
// time-out, traced statements whose values are bound, transactions, and the
// text of the last failure for the caller's message box.
class ViewerDb {
public:
    static constexpr int kBusyTimeoutMs = 2000;

    // Puts a message into the user's language (the application's catalogue,
    // by class name as context); without one the English text stands.
    using Translator = StringC (*)(const char* context, const char* text);
    static void setTranslator(Translator translator);

    ViewerDb(const ViewerDb&) = delete;
    ViewerDb& operator=(const ViewerDb&) = delete;
    virtual ~ViewerDb() = default;

    // Opens an existing database file; false when one is already open. A file
    // that could not be opened (locked by another program) is opened again
    // by the next statement.
    bool open(const StringC& path);
    bool openDatabase();
    StringC lastError() const { return lastErrorText; }
    // True when the last failure was another program's lock on the file.
    bool lastFailureWasBusy() const { return db.LastFailureWasBusy(); }

protected:
    explicit ViewerDb(const char* context) : context(context) {}

    // Runs on every new connection; false closes it again.
    virtual bool prepareConnection() { return true; }

    // A statement in SQLite's format (%Q, '%q', %d); its values are bound.
    template <typename... Args>
    bool exec(const char* format, Args... args) {
        return startStatement(format) && finishStatement(db.GetTablePrintf(&scratch, format, args...));
    }

    // A query in the same format, its texts quoted by SQLite; the rows go to
    // visit one by one.
    template <typename... Args>
    bool forEachRow(const SQLiteDbC::RowVisitor& visit, const char* format, Args... args) {
        return startStatement(format) && finishStatement(db.ForEachRowPrintf(visit, format, args...));
    }

    // The text of the one row a query finds (the default entry's name); a
    // missing row fails with the given message, translated.
    bool readDefaultName(const char* query, const char* missing, StringC& name);

    // BEGIN, the body, then COMMIT; a body that fails, or a failed COMMIT,
    // is rolled back and its message kept.
    bool runTransaction(const std::function<bool()>& body);
    long long lastInsertRowId() const { return db.LastInsertRowId(); }
    // A row id that the 32-bit id columns can hold.
    static bool usableId(long long id) { return id >= 1 && id <= INT32_MAX; }
    static constexpr char kAddingFailed[] = "Adding failed. Internal error.";
    bool fail(const StringC& text);

    StringC tr(const char* text) const;
    // The translated text with its "%1" filled with the name.
    StringC tr(const char* text, const StringC& name) const;

    StringC lastErrorText;
    StringC fileName;
    SQLiteDbC db;

private:
    bool startStatement(const char* format);
    bool finishStatement(bool ok);
    void rollback();

    const char* context;
    SQLiteTableC scratch;
};
