#pragma once

#include <atomic>
#include <memory>

#include "dbaccess/serverdb/DbRequestC.h"
#include "sources/LogSource.h"

class DbConnectionC;
class DbEnvironmentC;
class DbRequestBaseC;
class ODBCEnvironmentC;

// The security server's event table RZEVNT read through an ODBC data
// source. Each walk reads the table afresh: the query narrows the rows by the
// filter's dates and, where that is safe, its categories; the whole filter is
// then applied to the entries.
class TavoOdbcLog : public LogSource {
public:
    explicit TavoOdbcLog(int32_t language);
    // Closes the connection that connect opened.
    ~TavoOdbcLog() override;

    // A connected connection for setConnection, or null with the reason in
    // error. A second call releases what the first one opened. The login
    // runs aside as a read's query does: KeepReading is asked meanwhile, a
    // stop ends the wait (error: the read was stopped) and a login that is
    // not back in time is left to end by itself.
    DbConnectionC* connect(const char* dataSource, const char* user, const char* password, SourceError& error);
    void setConnection(DbConnectionC* connection);

    bool Init() override;
    // Empties the entries; the rows are read by each walk.
    bool Read() override;
    // "odbc://user@DSN"; never the password.
    StringC name() const override;
    // Reads the table without conditions.
    bool first(const LogEntry** out) override;
    bool firstMatching(const LogEntry** out, const EntryFilter* filter) override;

    // The last walk could not read the table (lastError says why) and holds no entries.
    bool readFailed() const { return failed; }
    // The data source name of the connection; empty without one.
    StringC dataSource() const;

    // Deletes the ODBC environment that every source shares; at program end.
    // It stays while a query left running uses it.
    static void releaseEnvironment();

    // The request whose rows include every row the filter accepts; null filter: every row.
    static DbRequestC buildConditions(const EntryFilter* filter);

private:
    struct Holder;
    struct UseMark;
    struct Query;

    // "Connection to database failed." and the reason, when there is one.
    static SourceError ConnectFailure(const char* reason);
    // Opens a connection of the environment's login and logs in aside, as
    // connect says; on success the source holds it.
    DbConnectionC* login(std::shared_ptr<DbEnvironmentC> environment, SourceError& error);
    // The connection, unless a query that a stop left running still uses it
    // or a cancel is in flight on it.
    DbConnectionC* freeConnection() const;
    // No query uses the connection any more, but a cancel is still in flight on it.
    bool leftToCancels() const;
    // A free connection to read from: one left to its cancels gives way to
    // another of the same login. False with the error set.
    bool takeFreeConnection();
    bool readFromDatabase(const EntryFilter* filter);
    void rowToEntry(const DbRequestBaseC& row);
    void releaseHolder();

    DbConnectionC* connection = nullptr;
    // Made by connect, or by a read that takes another connection. Shared
    // with the queries on its connection: a query left running keeps the
    // connection until it ends.
    std::shared_ptr<Holder> environmentHolder;
    std::shared_ptr<std::atomic<bool>> connectionInUse;  // by a query, until its end is done
    bool failed = false;

    static ODBCEnvironmentC* sharedEnvironment;
};
