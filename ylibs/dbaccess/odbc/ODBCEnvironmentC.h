#pragma once

#include "dbaccess/odbc/ODBCErrorC.h"
#include "foundation/CriticalSectionClass.h"
#include "foundation/LinkedListC.h"

#include <memory>
#include <string>
#include <vector>

class EventClass;
class ODBCConnectionC;

// The driver environment and a pool that limits how many connections are
// open at once. Callers beyond the limit wait and are served in arrival
// order; a released connection is deleted, not reused, and counts until its
// handle is closed.
class ODBCEnvironmentC : public ODBCErrorC {
public:
    static constexpr int kMaxConnections = 10;

    ODBCEnvironmentC();
    // Disconnects and deletes every connection still out.
    ~ODBCEnvironmentC() override;

    bool IsValid() const override { return handle_ != nullptr; }

    // A new, not yet connected connection for the caller alone; blocks while
    // the pool is full or earlier callers wait. Null when no object can be made.
    ODBCConnectionC* GetConnection(const char* dsn, const char* user, const char* password);
    // The same, waiting at most waitMs (INFINITE: without bound) for a slot;
    // null with *timedOut set when none came free in time.
    ODBCConnectionC* GetConnection(const char* dsn, const char* user, const char* password, int waitMs,
                                   bool* timedOut);
    // Deletes the connection (disconnect it first) and lets the next waiter
    // in once its handle is closed: a cancel still in flight on it keeps the
    // handle, and the server's session, open until it is back. A pointer the
    // pool does not hold is ignored.
    void ReleaseConnection(ODBCConnectionC* connection);
    // Connections out or not closed yet, and callers waiting for one (for
    // tests and reports).
    int GetActiveCount();
    int GetWaitingCount();
    // The driver manager's data-source names, user and system ones alike.
    std::vector<std::string> GetDataSourceNames();

private:
    struct LinkC;

    void Init();
    void SetAttributes();
    ODBCConnectionC* CreateConnection(const char* dsn, const char* user, const char* password);
    int FirstFreeSlot() const;
    EventClass* Enqueue();
    void WakeWaiters();
    // Under poolLock_: a released connection's handle is closed.
    void HandleClosed();
    void ReleaseAll();

    ODBCConnectionC* slots_[kMaxConnections] = {};
    // Connections in slots_, and released ones whose handle a cancel keeps open.
    int active_ = 0;
    // Callers queued or woken and not yet served; later callers queue behind them.
    int pending_ = 0;
    // Woken callers that have not taken their slot yet.
    int woken_ = 0;
    CriticalSectionClass poolLock_;
    // Newest first; the oldest is woken first.
    LinkedListC<EventClass*> waiters_;
    CriticalSectionClass queueLock_;
    // How the thread of a late close reaches the pool; cut when the pool ends.
    std::shared_ptr<LinkC> link_;
};
