#include "sources/TavoOdbcLog.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "dbaccess/odbc/ODBCCancelPointC.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/serverdb/DbConnectionC.h"
#include "dbaccess/serverdb/DbEnvironmentC.h"
#include "dbaccess/serverdb/DbEventCursorC.h"
#include "foundation/Trace.h"
#include "sources/WorkAside.h"

namespace {

constexpr int32_t kAllApplications = 7;
constexpr int kCategoryCount = 6;
// Codes of these categories do not all begin with the query's prefixes
// (HESCGUEST+, *SECGWPW!), so they are never narrowed in SQL.
constexpr int32_t kUnsafeCategories[] = {3, 5};
// Created is local wall-clock text, which repeats an hour when daylight
// saving ends; the filter cuts exactly what the wider bounds let through.
constexpr time_t kBoundSlack = 3600;
// A login waits this long at most for a free connection of the pool and for
// the driver's login; the wait for both on their thread has some slack.
constexpr int kPoolWaitMs = 5000;
constexpr int kLoginTimeoutSeconds = 10;
constexpr std::chrono::milliseconds kConnectWait{20000};
// The read only reads: it runs in auto-commit, so that a connection left to
// a cancel that the server never answers holds no transaction, no snapshot
// and no lock once its query is back.
constexpr DbTxOptionsC kReadOptions = {0, 1};

// The cursor hands out texts decoded and cut to what the viewer keeps.
StringC Text(const char* column) { return column != nullptr ? StringC(column) : StringC(); }

StringC Trimmed(const StringC& text) {
    const char* begin = text.CStr();
    const char* end = begin + text.Length();
    while (begin < end && strchr(" \t\r\n\v\f", *begin) != nullptr) ++begin;
    while (end > begin && strchr(" \t\r\n\v\f", end[-1]) != nullptr) --end;
    return StringC(begin, 0, static_cast<int>(end - begin));
}

StringC WithoutBlanks(const StringC& text) {
    StringC out;
    for (const char* p = text.CStr(); *p != '\0'; ++p)
        if (*p != ' ') out += *p;
    return out;
}

// Bit 1 << category for each chosen category; 0 (no condition) when a
// category could miss rows.
int32_t CategoryMask(const PagedArrayC<int32_t>& categories) {
    int32_t mask = 0;
    for (int i = categories.NextUsed(-1); i >= 0; i = categories.NextUsed(i)) {
        const int32_t category = *categories.Get(i);
        if (category < 0 || category >= kCategoryCount) return 0;
        for (int32_t unsafe : kUnsafeCategories)
            if (category == unsafe) return 0;
        mask |= 1 << category;
    }
    return mask;
}

DateTimeC Shifted(const DateTimeC& time, time_t by) {
    DateTimeC shifted;
    shifted.SetTime(time.GetTime() + by);
    return shifted;
}

}  // namespace

// A connection and the environment holder that opened it, closed when its
// last user lets it go: the source, its queries, or a login left running.
// The holders of one source share its environment and so its login.
struct TavoOdbcLog::Holder {
    Holder(std::shared_ptr<DbEnvironmentC> environment, DbConnectionC* opened)
        : environment(std::move(environment)), opened(opened) {}
    ~Holder() { environment->CloseConnection(opened); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    std::shared_ptr<DbEnvironmentC> environment;
    DbConnectionC* opened;
    bool connected = false;  // by the login's thread, read once it is back
};

// Set as a query's first member, it is let go of last: the connection counts
// as free only once the query's end is done with it.
struct TavoOdbcLog::UseMark {
    explicit UseMark(std::shared_ptr<std::atomic<bool>> inUse) : inUse(std::move(inUse)) {
        this->inUse->store(true, std::memory_order_relaxed);
    }
    ~UseMark() { inUse->store(false, std::memory_order_release); }
    UseMark(const UseMark&) = delete;
    UseMark& operator=(const UseMark&) = delete;

    std::shared_ptr<std::atomic<bool>> inUse;
};

// One read of the table. A query whose read stopped before it was back ends
// on its own thread as soon as it is back, and lets go of the connection
// then. A cancel aimed at it reaches no later query.
struct TavoOdbcLog::Query {
    Query(std::shared_ptr<std::atomic<bool>> inUse, std::shared_ptr<Holder> holder, DbConnectionC* connection,
          const DbRequestC& request)
        : mark(std::move(inUse)),
          holder(std::move(holder)),
          point(connection->CancelPoint()),
          id(point->BeginQuery()),
          cursor(connection),
          request(request) {}
    ~Query() { Close(); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // No row count: the rows are fetched to the end in any case.
    void Execute() { cursor.ExecuteRequest(result, request, &kReadOptions, false); }
    // Releases the query; in auto-commit there is no transaction to end.
    void Close() {
        point->EndQuery(id);
        if (result.handle != -1) cursor.CloseQuery(result, true, true);
        result.handle = -1;
    }

    UseMark mark;
    std::shared_ptr<Holder> holder;  // before the cursor: the connection outlives it
    std::shared_ptr<ODBCCancelPointC> point;
    ODBCCancelPointC::QueryId id;
    DbEventCursorC cursor;
    DbRequestC request;
    DbResultC result;
};

ODBCEnvironmentC* TavoOdbcLog::sharedEnvironment = nullptr;

TavoOdbcLog::TavoOdbcLog(int32_t language)
    : LogSource(language), connectionInUse(std::make_shared<std::atomic<bool>>(false)) {}

TavoOdbcLog::~TavoOdbcLog() { releaseHolder(); }

void TavoOdbcLog::releaseEnvironment() {
    if (WorkAside::Running() > 0) return;  // a query left running still uses it
    delete sharedEnvironment;
    sharedEnvironment = nullptr;
}

void TavoOdbcLog::releaseHolder() {
    if (!environmentHolder) return;
    if (connection == environmentHolder->opened) connection = nullptr;
    environmentHolder.reset();
}

DbConnectionC* TavoOdbcLog::connect(const char* dataSource, const char* user, const char* password,
                                    SourceError& error) {
    releaseHolder();
    error = {};
    ClearEntries();  // the checks of the wait below count from here
    if (sharedEnvironment == nullptr) sharedEnvironment = new (std::nothrow) ODBCEnvironmentC();
    auto environment = std::make_shared<DbEnvironmentC>();
    if (!environment->Init(dataSource, user, password, sharedEnvironment)) {
        error = SourceError::Id::ConnectFailed;
        error.Because({SourceError::Id::DriverMessage, {environment->GetLastErrorText()}});
        return nullptr;
    }
    return login(std::move(environment), error);
}

DbConnectionC* TavoOdbcLog::login(std::shared_ptr<DbEnvironmentC> environment, SourceError& error) {
    DbConnectionC* made = environment->OpenConnection();
    if (made == nullptr) {
        error = ConnectFailure(environment->GetLastErrorText());
        return nullptr;
    }
    auto holder = std::make_shared<Holder>(std::move(environment), made);
    made->SetConnectLimits(kPoolWaitMs, kLoginTimeoutSeconds);
    // The login may wait for the pool or for a server that does not answer:
    // the window keeps answering meanwhile, and one left running closes what
    // it opened once it is back.
    const AsideEnd end = RunAside([holder] { holder->connected = holder->opened->Connect(); }, {}, kConnectWait);
    if (end == AsideEnd::Back && holder->connected) {
        environmentHolder = std::move(holder);
        connectionInUse = std::make_shared<std::atomic<bool>>(false);  // a query on an earlier one has no say
        return made;
    }
    if (end == AsideEnd::TimedOut) {
        error = SourceError(SourceError::Id::ConnectFailed)
                    .Because({SourceError::Id::NoAnswer, {std::to_string(kConnectWait.count() / 1000)}});
    } else if (end != AsideEnd::Back) {
        error = errorText;  // stopped, or short of memory
    } else if (made->GetErrorCode() == DB_CONN_POOL_FULL) {
        error = SourceError(SourceError::Id::ConnectFailed)
                    .Because({SourceError::Id::NoFreeConnection, {std::to_string(ODBCEnvironmentC::kMaxConnections)}});
    } else {
        error = ConnectFailure(made->GetErrorText());
    }
    return nullptr;
}

SourceError TavoOdbcLog::ConnectFailure(const char* reason) {
    SourceError error(SourceError::Id::ConnectFailed);
    if (reason[0] != '\0') error.Because({SourceError::Id::DriverMessage, {reason}});
    return error;
}

void TavoOdbcLog::setConnection(DbConnectionC* given) { connection = given; }

bool TavoOdbcLog::Init() {
    DbConnectionC* free = freeConnection();
    if (free != nullptr && free->IsInitialized() && free->Connect()) return true;
    SetError(SourceError::Id::NotConnected);
    return false;
}

bool TavoOdbcLog::Read() {
    ClearEntries();
    errorText = {};
    return true;
}

StringC TavoOdbcLog::name() const {
    if (connection == nullptr) return "odbc://";
    return "odbc://" + connection->GetUser() + "@" + dataSource();
}

// Read with acquire: once the query has let go, what its thread did to the
// connection is seen here. A cancel still in flight could reach a later
// query on the same server session.
DbConnectionC* TavoOdbcLog::freeConnection() const {
    if (connection == nullptr || connectionInUse->load(std::memory_order_acquire)) return nullptr;
    const std::shared_ptr<ODBCCancelPointC> point = connection->CancelPoint();
    return point != nullptr && point->Busy() ? nullptr : connection;
}

StringC TavoOdbcLog::dataSource() const { return connection != nullptr ? connection->GetDataSource() : StringC(); }

bool TavoOdbcLog::first(const LogEntry** out) {
    if (!readFromDatabase(nullptr)) {
        *out = nullptr;
        return false;
    }
    return LogSource::first(out);
}

bool TavoOdbcLog::firstMatching(const LogEntry** out, const EntryFilter* filter) {
    if (filter == nullptr) return first(out);
    if (!readFromDatabase(filter)) {
        *out = nullptr;
        return false;
    }
    return LogSource::firstMatching(out, filter);
}

DbRequestC TavoOdbcLog::buildConditions(const EntryFilter* filter) {
    if (filter == nullptr) return DbRequestC(nullptr, nullptr, nullptr, nullptr, -1, nullptr, kAllApplications, 0);
    // Host and description patterns stay out of SQL: LIKE may compare case,
    // the filter does not. The event pattern tests texts, not codes.
    // A row without a date has time 0, which a lower bound before it lets
    // through and "Created >" never does.
    const bool lower = filter->lowerTime && filter->lowerTime->GetTime() >= 0;
    const DateTimeC after = lower ? Shifted(*filter->lowerTime, -kBoundSlack) : DateTimeC();
    const DateTimeC before = filter->upperTime ? Shifted(*filter->upperTime, kBoundSlack) : DateTimeC();
    return DbRequestC(nullptr, nullptr, lower ? &after : nullptr, filter->upperTime ? &before : nullptr, -1, nullptr,
                      kAllApplications, CategoryMask(filter->eventTypes));
}

bool TavoOdbcLog::takeFreeConnection() {
    if (freeConnection() != nullptr) return true;
    if (!leftToCancels()) {
        SetError(SourceError::Id::NotConnected);
        return false;
    }
    SourceError error;
    DbConnectionC* other = login(environmentHolder->environment, error);
    if (other == nullptr) {
        SetError(error);
        return false;
    }
    connection = other;
    return true;
}

bool TavoOdbcLog::leftToCancels() const {
    if (connection == nullptr || !environmentHolder || connection != environmentHolder->opened ||
        connectionInUse->load(std::memory_order_acquire))
        return false;
    const std::shared_ptr<ODBCCancelPointC> point = connection->CancelPoint();
    return point != nullptr && point->Busy();
}

bool TavoOdbcLog::readFromDatabase(const EntryFilter* filter) {
    ClearEntries();
    errorText = {};
    failed = true;
    if (!takeFreeConnection()) return false;
    auto query = std::make_shared<Query>(connectionInUse, environmentHolder, connection, buildConditions(filter));
    // A driver may fetch the whole result before the call returns: the
    // window keeps answering meanwhile, and a stop cancels the query. The
    // cancel holds the cancel point alone, so that a cancel the server never
    // answers keeps nothing of the query, and it is aimed at this query: one
    // made late does nothing.
    const AsideEnd end = RunAside([query] { query->Execute(); },
                                  [point = query->point, id = query->id] { point->Cancel(id); });
    if (end == AsideEnd::LeftRunning) return false;
    // Cut by a stop or by memory: the error is already set.
    bool cut = end == AsideEnd::Stopped;
    DbResultC& result = query->result;
    bool ok = !cut && result.handle != -1 && result.status == DB_RESULT_OK;
    const DbRequestBaseC* row = nullptr;
    while (ok && !cut && query->cursor.NextRow(result, &row)) {
        rowToEntry(*row);
        cut = !ReadGoesOn();
    }
    ok = ok && !cut && result.detail == 0;
    failed = !ok;
    if (!ok && !cut) {
        // Rows read before the failure are never shown as the whole table.
        ClearEntries();
        errorText =
            SourceError(SourceError::Id::DatabaseReadFailed, {DbResultText(result.status), result.message.CStr()});
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "%s\n", errorText.English().CStr());
    }
    query->Close();
    return ok;
}

void TavoOdbcLog::rowToEntry(const DbRequestBaseC& row) {
    LogEntry* entry = NewEntry();
    if (entry == nullptr) return;
    entry->local_addr = SharedText(Trimmed(Text(row.GetHost())));
    const StringC code = WithoutBlanks(Text(row.GetEventType()));
    const EventDef* def = nullptr;
    const bool found = findEvent(code, &def);
    if (found) {
        ApplyEvent(*def, *entry);
    } else {
        ApplyUnknownEvent(code, *entry);
    }
    if (row.GetDescription() != nullptr) {
        entry->arg = KeptText(Trimmed(Text(row.GetDescription())));
        if (found && def->argKind == 1) entry->remote_addr = SameText(entry->arg);
    }
    if (found) entry->event = FilledText(EventText(*def, language), entry->arg.CStr(), entry->arg.Length());
    entry->mode_type = 1;
    if (row.GetCreated() != nullptr) entry->time.SetValue(row.GetCreated()->GetTime());
}
