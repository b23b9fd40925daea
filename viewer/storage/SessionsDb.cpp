/*
 * Stores sessions as one row in tel_sessions plus one row per source in three tables joined by
 * session_id. Callers name a session; getSessionId turns the name into the id that the other
 * statements use. Each change runs in one transaction, so a failure halfway leaves the stored
 * session as it was. ODBC URIs pass through the cipher on the way in and out, and only their
 * "pass" values are changed.
 */
#include "storage/SessionsDb.h"

#include "storage/UriQuery.h"

namespace {

// The "%1" is filled by tr after translation, so a translation may put the name elsewhere in the
// sentence.
constexpr char kNoSuchSession[] = "Session '%1' does not exists.";
constexpr char kNoDefaultSession[] = "Default session not found";

constexpr char kPassKey[] = "pass";

// Source rows have no order column: they come back in the order they were stored.
constexpr char kSelectFiles[] = "SELECT source FROM tavo_file_source WHERE session_id=%d ORDER BY rowid";
constexpr char kSelectEventLogs[] = "SELECT source FROM tavo_syslog_source WHERE session_id=%d ORDER BY rowid";
constexpr char kSelectOdbc[] = "SELECT source FROM tavo_odbc_source WHERE session_id=%d ORDER BY rowid";
// %Q quotes the text and doubles its inner quotes, so a path such as C:\it's.log stays one SQL
// value.
constexpr char kInsertFile[] = "INSERT INTO tavo_file_source (session_id, source) VALUES (%d, %Q)";
constexpr char kInsertEventLog[] = "INSERT INTO tavo_syslog_source (session_id, source) VALUES (%d, %Q)";
constexpr char kInsertOdbc[] = "INSERT INTO tavo_odbc_source (session_id, source) VALUES (%d, %Q)";

}  // namespace

SessionsDb::SessionsDb(const StringC& keyFile) : ViewerDb("SessionsDb"), cipher(keyFile) {}

bool SessionsDb::listSessions(PagedArrayC<StringC>& names) {
    return forEachRow(
        [&](const SQLiteRowC& row) {
            if (const char* name = row.Value(0)) SessionData::append(names, name);
            return true;
        },
        "SELECT session_name FROM tel_sessions ORDER BY session_name ASC");
}

// The id starts at 0 and stays so when no row calls the visitor, which tells a missing session
// from a failed query. Returning false ends the walk after the first row and does not count as a
// failure.
int32_t SessionsDb::getSessionId(const StringC& name) {
    int32_t id = 0;
    const bool ok = forEachRow(
        [&](const SQLiteRowC& row) {
            id = row.Int(0);
            return false;
        },
        "SELECT session_id FROM tel_sessions WHERE session_name=%Q", name.CStr());
    return ok ? id : -1;
}

bool SessionsDb::getSession(const StringC& name, SessionData& data) {
    const int32_t id = getSessionId(name);
    if (id < 0) return false;
    if (id == 0) return fail(tr(kNoSuchSession, name));
    return readSources(kSelectFiles, id, data.fileSources) &&
           readSources(kSelectEventLogs, id, data.eventLogSources) && readOdbcSources(id, data);
}

bool SessionsDb::readSources(const char* format, int32_t id, PagedArrayC<StringC>& list) {
    return forEachRow(
        [&](const SQLiteRowC& row) {
            if (const char* text = row.Value(0)) SessionData::append(list, text);
            return true;
        },
        format, id);
}

// A password that cannot be revealed does not end the walk. The cipher's message outlives the
// query because finishStatement changes lastErrorText only on failure.
bool SessionsDb::readOdbcSources(int32_t id, SessionData& data) {
    return forEachRow(
        [&](const SQLiteRowC& row) {
            const char* text = row.Value(0);
            if (text == nullptr) return true;
            StringC uri;
            if (!revealPasswords(StringC(text), uri)) {
                // The stored value goes to the index that append gives this URI further down, one
                // above the highest used. This must therefore come before the append: with sources
                // at 0 and 1, both use index 2.
                StringC* kept = data.unreadablePasswords.At(data.odbcSources.HighestUsed() + 1, true);
                auto blank = [&](const StringC& stored, StringC& empty) {
                    if (kept->Length() == 0) *kept = stored;
                    empty = StringC();
                    return true;
                };
                // The second pass starts again from the stored text and blanks the values, so a
                // protected text is never handed out as if it were the password.
                UriQuery::replaceValues(StringC(text), kPassKey, blank, uri);
            }
            SessionData::append(data.odbcSources, uri);
            return true;
        },
        kSelectOdbc, id);
}

bool SessionsDb::addSession(const StringC& name, const SessionData& data) {
    // Both an existing name (an id above 0) and a failed lookup (-1) end here; only 0 lets the
    // insert go ahead.
    if (getSessionId(name) != 0) return false;
    return runTransaction([&] {
        if (!exec("INSERT INTO tel_sessions (session_id, session_name, is_default) VALUES (NULL, %Q, 0)",
                  name.CStr())) {
            return false;
        }
        // Read before the sources are inserted, since each of those inserts changes the last row
        // id.
        const long long id = lastInsertRowId();
        // The session row is already in the table here; failing inside the transaction body takes
        // it out again.
        if (!usableId(id)) return fail(tr(kAddingFailed) + " " + name);
        return insertSources(static_cast<int32_t>(id), data);
    });
}

bool SessionsDb::insertSources(int32_t id, const SessionData& data) {
    return insertList(kInsertFile, id, data.fileSources) && insertList(kInsertEventLog, id, data.eventLogSources) &&
           insertOdbcSources(id, data);
}

// Rows are inserted in ascending index order, which the selects rely on through rowid. Gaps are
// not stored: entries at 0 and 2 come back at 0 and 1.
bool SessionsDb::insertList(const char* format, int32_t id, const PagedArrayC<StringC>& list) {
    for (int i = list.NextUsed(-1); i >= 0; i = list.NextUsed(i)) {
        if (!exec(format, id, list.Get(i)->CStr())) return false;
    }
    return true;
}

bool SessionsDb::insertOdbcSources(int32_t id, const SessionData& data) {
    const PagedArrayC<StringC>& list = data.odbcSources;
    for (int i = list.NextUsed(-1); i >= 0; i = list.NextUsed(i)) {
        StringC stored;
        // The kept password is looked up at the source's own index. A cipher failure returns
        // before the insert, and the caller's transaction undoes the rows already written.
        if (!protectPasswords(*list.Get(i), data.unreadablePasswords.Get(i), stored)) return false;
        if (!exec(kInsertOdbc, id, stored.CStr())) return false;
    }
    return true;
}

bool SessionsDb::updateSession(const StringC& name, const SessionData& data) {
    const int32_t id = getSessionId(name);
    if (id < 0) return false;
    if (id == 0) return fail(tr(kNoSuchSession, name));
    // The old rows are deleted and the new ones inserted in the same transaction, so a source that
    // cannot be stored brings the old list back.
    return runTransaction([&] { return deleteSources(id) && insertSources(id, data); });
}

bool SessionsDb::deleteSources(int32_t id) {
    return exec("DELETE FROM tavo_file_source WHERE session_id=%d", id) &&
           exec("DELETE FROM tavo_syslog_source WHERE session_id=%d", id) &&
           exec("DELETE FROM tavo_odbc_source WHERE session_id=%d", id);
}

bool SessionsDb::deleteSession(const StringC& name) {
    const int32_t id = getSessionId(name);
    if (id <= 0) return false;
    return runTransaction(
        [&] { return exec("DELETE FROM tel_sessions WHERE session_id=%d", id) && deleteSources(id); });
}

bool SessionsDb::setDefaultSession(const StringC& name) {
    const int32_t id = getSessionId(name);
    if (id < 1) return fail(tr(kNoSuchSession, name));
    // The flag is cleared on all rows before it is set on one, which leaves a single default.
    // Without the transaction, a failure between the two updates would leave none.
    return runTransaction([&] {
        return exec("UPDATE tel_sessions SET is_default=0") &&
               exec("UPDATE tel_sessions SET is_default=1 WHERE session_id=%d", id);
    });
}

bool SessionsDb::getDefaultSessionName(StringC& name) {
    return readDefaultName("SELECT session_name FROM tel_sessions WHERE is_default=1", kNoDefaultSession, name);
}

bool SessionsDb::getDefaultSession(SessionData& data) {
    StringC name;
    return getDefaultSessionName(name) && getSession(name, data);
}

// SQLite keeps this setting per connection, so it is set again each time the file is opened.
bool SessionsDb::prepareConnection() { return exec("PRAGMA secure_delete=ON"); }

// The kept value is used only while the URI's password is still empty. A password typed in since
// then is protected as usual and replaces the kept one.
bool SessionsDb::protectPasswords(const StringC& uri, const StringC* kept, StringC& stored) {
    auto protect = [&](const StringC& clear, StringC& sealed) {
        if (kept != nullptr && kept->Length() > 0 && clear.Length() == 0) {
            sealed = *kept;
            return true;
        }
        return cipher.protect(clear, sealed);
    };
    return UriQuery::replaceValues(uri, kPassKey, protect, stored) || failWithCipherError();
}

// On failure uri keeps its former content, as replaceValues writes its output only at the end.
bool SessionsDb::revealPasswords(const StringC& stored, StringC& uri) {
    auto reveal = [&](const StringC& sealed, StringC& clear) { return cipher.reveal(sealed, clear); };
    return UriQuery::replaceValues(stored, kPassKey, reveal, uri) || failWithCipherError();
}

bool SessionsDb::failWithCipherError() { return fail(tr(cipher.lastError().CStr())); }
