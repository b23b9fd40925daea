/*
 * Hands out connection objects from a fixed array of slots and makes callers beyond the limit wait
 * their turn. A caller either creates its connection at once under poolLock_, or queues an event
 * and sleeps with the lock released. Closing a handle lowers active_ and wakes the oldest waiters,
 * and each woken caller then creates its own connection. The arithmetic rests on active_, pending_
 * and woken_, which change only under poolLock_. queueLock_ is taken only inside poolLock_.
 */
#include "dbaccess/odbc/ODBCEnvironmentC.h"

#include "dbaccess/odbc/ODBCConnectionC.h"
#include "foundation/EventClass.h"
#include "foundation/PollWait.h"
#include "foundation/Trace.h"

#include <sql.h>
#include <sqlext.h>

#include <mutex>
#include <new>

// Taken before poolLock_: a late close holds it while it counts its slot
// free, and the pool's end cuts the link under it first.
struct ODBCEnvironmentC::LinkC {
    explicit LinkC(ODBCEnvironmentC* pool) : pool(pool) {}

    // Holds the link's lock to the end, so the pool's destructor has to wait while a late close is
    // still using the pool; a close that comes after the cut finds null and does nothing.
    void HandleClosed() {
        std::lock_guard<std::mutex> guard(lock);
        if (pool == nullptr) return;
        CriticalSectionGuardC poolGuard(pool->poolLock_);
        pool->HandleClosed();
    }

    std::mutex lock;
    ODBCEnvironmentC* pool;
};

ODBCEnvironmentC::ODBCEnvironmentC() : ODBCErrorC(SQL_HANDLE_ENV), link_(std::make_shared<LinkC>(this)) { Init(); }

// Cutting the link waits out a late close that is under way. The callbacks share ownership of the
// link, so it may outlive the pool.
ODBCEnvironmentC::~ODBCEnvironmentC() {
    {
        std::lock_guard<std::mutex> guard(link_->lock);
        link_->pool = nullptr;
    }
    ReleaseAll();
}

void ODBCEnvironmentC::Init() {
    try {
        lastRc_ = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_);
        if (!Succeeded(lastRc_)) {
            handle_ = nullptr;
            // There is no handle to ask for a diagnostic, so only the code is recorded.
            SetErrorWithoutDiag(ODBC_ALLOC_ENV);
            return;
        }
    } catch (...) {
        handle_ = nullptr;
        SetErrorWithoutDiag(ODBC_INIT_ENV_HANDLE);
        return;
    }
    SetAttributes();
}

void ODBCEnvironmentC::SetAttributes() {
    auto set = [&](SQLINTEGER attribute, SQLULEN value) {
        return RunDriver(ODBC_SET_VERSION, ODBC_INIT_ENV, [&] {
            return SQLSetEnvAttr(handle_, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
        });
    };
    // The version comes first because ODBC wants it set before a connection is allocated. The
    // second call runs only after a success, since RunDriver clears the code on entry and would
    // wipe out the first error.
    if (set(SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3)) set(SQL_ATTR_OUTPUT_NTS, SQL_TRUE);
}

ODBCConnectionC* ODBCEnvironmentC::GetConnection(const char* dsn, const char* user, const char* password) {
    bool timedOut = false;
    return GetConnection(dsn, user, password, INFINITE, &timedOut);
}

ODBCConnectionC* ODBCEnvironmentC::GetConnection(const char* dsn, const char* user, const char* password,
                                                 int waitMs, bool* timedOut) {
    *timedOut = false;
    poolLock_.Enter();
    // pending_ also counts woken callers that have not taken their slot yet, so a newcomer cannot
    // overtake them: with 9 active and 1 woken it queues, although active_ is below 10.
    if (pending_ <= 0 && active_ != kMaxConnections) {
        ODBCConnectionC* connection = CreateConnection(dsn, user, password);
        poolLock_.Leave();
        return connection;
    }
    EventClass* turn = Enqueue();
    poolLock_.Leave();
    if (turn == nullptr) return nullptr;

    turn->Wait(waitMs);

    // The releaser posts under poolLock_: once we hold it, the event is ours
    // alone, and a waiter still in the queue was not woken.
    CriticalSectionGuardC guard(poolLock_);
    bool stillQueued = false;
    {
        CriticalSectionGuardC queueGuard(queueLock_);
        // Whether the event was still queued decides the outcome, not the result of the wait: a
        // caller woken just as its time ran out is served, because a slot is already reserved for
        // it.
        stillQueued = waiters_.Remove(turn);
    }
    delete turn;
    --pending_;
    if (stillQueued) {
        *timedOut = true;
        return nullptr;
    }
    // The reservation in woken_ turns into a count in active_ under one hold of the lock. If no
    // connection can be made, active_ stays put and WakeWaiters passes the slot on to the next
    // waiter.
    --woken_;
    ODBCConnectionC* connection = CreateConnection(dsn, user, password);
    WakeWaiters();
    return connection;
}

// Called with poolLock_ held: queues the caller behind every earlier one.
// Null when no event can be made for it.
EventClass* ODBCEnvironmentC::Enqueue() {
    EventClass* turn = new (std::nothrow) EventClass();
    bool queued = false;
    if (turn != nullptr && turn->GetHandle() >= 0) {
        CriticalSectionGuardC guard(queueLock_);
        queued = waiters_.Add(turn);
    }
    if (!queued) {
        delete turn;
        return nullptr;
    }
    ++pending_;
    // The new waiter may be woken at once: with 8 active and 1 woken, 10 - 8 - 1 leaves one slot.
    // The post can then come before the caller starts to wait.
    WakeWaiters();
    return turn;
}

// Called with poolLock_ held: wakes the oldest waiters while free slots are
// left over for them, so no waiter sleeps beside a free slot.
void ODBCEnvironmentC::WakeWaiters() {
    CriticalSectionGuardC guard(queueLock_);
    while (waiters_.Count() > 0 && kMaxConnections - active_ - woken_ > 0) {
        EventClass* event = waiters_.Oldest()->value;
        waiters_.RemoveOldest();
        // Reserves the slot before the post, so neither the next round of this loop nor a later
        // call gives it away twice.
        ++woken_;
        event->Post();
    }
}

int ODBCEnvironmentC::FirstFreeSlot() const {
    int index = 0;
    while (index < kMaxConnections && slots_[index] != nullptr) ++index;
    return index;
}

// Called with poolLock_ held. active_ is never below the number of filled slots, but can be above
// it: a released connection whose handle is still open has left its slot and still counts.
ODBCConnectionC* ODBCEnvironmentC::CreateConnection(const char* dsn, const char* user, const char* password) {
    int index = FirstFreeSlot();
    if (index >= kMaxConnections) {
        DebugPrintLevel(0, "ERROR: _CreateConnection() - Bad index = %d\n", index);
        return nullptr;
    }
    auto* connection = new (std::nothrow) ODBCConnectionC(*this, dsn, user, password);
    if (connection == nullptr) return nullptr;
    slots_[index] = connection;
    connection->SetBusy(true);
    ++active_;
    return connection;
}

void ODBCEnvironmentC::ReleaseConnection(ODBCConnectionC* connection) {
    CriticalSectionGuardC guard(poolLock_);
    for (ODBCConnectionC*& slot : slots_) {
        if (slot == nullptr || slot != connection) continue;
        connection->SetBusy(false);
        bool closed = false;
        try {
            // The callback captures the link and not the pool or the connection, both of which may
            // be gone when a late close runs it.
            closed = connection->CloseHandle([link = link_] { link->HandleClosed(); });
        } catch (const std::bad_alloc&) {
            connection->CloseHandle({});
            closed = true;  // a late close could not tell the pool: counted free now
        }
        delete connection;
        slot = nullptr;
        // When the close is still outstanding, active_ stays raised until the callback lowers it,
        // so each connection is counted free once.
        if (closed) HandleClosed();
        return;
    }
}

void ODBCEnvironmentC::HandleClosed() {
    --active_;
    WakeWaiters();
}

int ODBCEnvironmentC::GetActiveCount() {
    CriticalSectionGuardC guard(poolLock_);
    return active_;
}

int ODBCEnvironmentC::GetWaitingCount() {
    CriticalSectionGuardC guard(poolLock_);
    return pending_;
}

std::vector<std::string> ODBCEnvironmentC::GetDataSourceNames() {
    std::vector<std::string> names;
    if (handle_ == nullptr) return names;
    // Longer than SQL_MAX_DSN_LENGTH: the driver manager takes longer names.
    SQLCHAR name[256];
    SQLCHAR description[256];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The end of the list and a driver error both end the loop; the names read so far are returned
    // and the object's error code is not touched.
    while (SQL_SUCCEEDED(SQLDataSources(handle_, direction, name, sizeof name, &nameLength, description,
                                        sizeof description, &descriptionLength))) {
        names.emplace_back(reinterpret_cast<const char*>(name));
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

// Connections go before the environment, because ODBC does not free an environment that still has
// connections allocated. Exceptions stop here since the destructor calls this.
void ODBCEnvironmentC::ReleaseAll() {
    CriticalSectionGuardC guard(poolLock_);
    try {
        for (ODBCConnectionC*& slot : slots_) {
            if (slot == nullptr) continue;
            slot->Disconnect();
            delete slot;
            slot = nullptr;
            --active_;
        }
        if (handle_ != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, handle_);
        handle_ = nullptr;
    } catch (...) {
    }
}
