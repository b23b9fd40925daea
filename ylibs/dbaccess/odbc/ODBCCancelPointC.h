#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Where a connection's long driver calls can be cancelled from another
// thread. Shared by the connection, its statements and each cancel in flight,
// so that a cancel the server never answers holds up none of their steps: the
// handles such a cancel may still use are freed by whichever ends last.
// A cancel is aimed at one query on the connection and reaches no other: a
// canceller that comes late finds that query ended, and the connection takes
// no further step while a cancel is in flight on it. Besides the call it is
// aimed at, no driver call on the statement overlaps its cancel, but where
// the driver is known to allow it.
class ODBCCancelPointC {
public:
    using QueryId = uint64_t;

    // The diagnostic of a step refused while a cancel is in flight.
    static constexpr const char* kInFlightText = "A cancel is still in flight on the connection";

    ODBCCancelPointC() = default;
    ODBCCancelPointC(const ODBCCancelPointC&) = delete;
    ODBCCancelPointC& operator=(const ODBCCancelPointC&) = delete;

    // Enters the statement handle while its call runs, on the thread of the call.
    class CallC {
    public:
        CallC(ODBCCancelPointC& point, void* statementHandle);
        ~CallC() { End(); }
        CallC(const CallC&) = delete;
        CallC& operator=(const CallC&) = delete;

        // Leaves, without waiting for anything; true when a cancel of this
        // call is still in flight: the handle is then that cancel's until it
        // is back, and takes no driver call, not even for its diagnostics,
        // but the close of its cursor where the driver allows it
        // (CloseCursorLeftToCancel). The cancel's thread closes that cursor
        // otherwise, once the cancel is back.
        bool End();

    private:
        ODBCCancelPointC& point_;
        void* handle_;
        bool ended_ = false;
    };

    // A query on the connection runs from BeginQuery to EndQuery, one at a
    // time; the calls made meanwhile are the ones a cancel aimed at it reaches.
    QueryId BeginQuery();
    // From now on a cancel aimed at the query does nothing, also one whose
    // caller was just about to make it. Cancels already in flight go on.
    void EndQuery(QueryId query);
    // From any thread: asks the driver to cancel the call that the query runs
    // now (SQLCancel); false when it runs none, has ended, or a cancel of
    // that call is still in flight. A call that starts later runs. The caller
    // keeps this object alive until it returns.
    bool Cancel(QueryId query);
    // A cancel is in flight, or the handles it held are being freed.
    bool Busy();
    // Waits a moment (kSettleWait) for the cancels in flight and the frees
    // after them: some drivers' cancel works on the connection's state, and
    // a cancel that reaches the server late may stop whatever runs then.
    // False when one is still in flight: the connection is then left to it
    // and takes no further step, as a cancel that the server never answers
    // must hold nothing for long.
    bool AwaitCancels();

    static constexpr std::chrono::milliseconds kSettleWait{250};
    // Whether the driver's cancel of an executing statement leaves that
    // statement alone, by the driver's name (SQL_DRIVER_NAME): the PostgreSQL
    // driver's cancel only sends the server a request with the connection's
    // key. Such a statement's cursor may be closed while its cancel is in
    // flight; any other driver's statement is never touched under its cancel.
    static bool CancelLeavesStatementAlone(const char* driverName);
    // The connection's driver, named once it is connected.
    void SetDriverName(const char* driverName);
    // A cancel that a server answers is back within it: only one held up by
    // a server outlasts it.
    static constexpr std::chrono::milliseconds kCloseWait{1000};
    // Frees the statement handle, now or once the cancel that holds it is back.
    void FreeStatement(void* statementHandle);
    // For a statement whose execution came back while its cancel is in
    // flight. A driver may fetch through a cursor of the server, in a
    // transaction it opened itself even in auto-commit, and ends both with
    // the cursor: the cancel's thread closes it once the cancel is back,
    // before the handle is given back. Where the driver's cancel leaves the
    // statement alone, this waits a while (kCloseWait) for the cancel and,
    // where it is still in flight, held up by a server, closes the cursor
    // now: the connection then holds nothing on the server while it is left
    // to the cancel. A cancel that reaches the server late can stop only this
    // end of the query it was aimed at, which has nothing to keep.
    void CloseCursorLeftToCancel(void* statementHandle);
    // Disconnects (rolling back a transaction that keeps it from that) and
    // frees the connection handle, now or once no cancel is in flight; true
    // when now. Later, closedLate is called after it, on the cancel's thread.
    bool CloseConnection(void* connectionHandle, bool connected, std::function<void()> closedLate = {});

private:
    // SQLCancel; true when the driver took the request.
    __attribute__((noinline)) static bool DriverCancel(void* statementHandle);
    // One cancel in flight, on the statement of the call it was aimed at.
    struct InFlightC {
        void* statement;
        bool executionBack = false;  // the call came back while the cancel was in flight
        bool closing = false;        // the close of its cursor is taken, under the cancel or after it
    };

    std::vector<InFlightC>::iterator FindLocked(void* statementHandle);
    bool HeldLocked(void* statementHandle) const;
    // After a cancel: closes the cursor of a call that came back under it,
    // then frees what waited for it, the connection last.
    void FinishCancel(void* statementHandle);
    static void CloseCursorNow(void* statementHandle);
    static void FreeStatementNow(void* statementHandle);
    static void CloseConnectionNow(void* connectionHandle, bool connected);

    bool IdleLocked() const { return cancelling_.empty() && freeing_ == 0; }

    std::mutex lock_;
    std::condition_variable idle_;      // notified when the last cancel in flight and its frees end
    QueryId lastQuery_ = 0;
    QueryId current_ = 0;               // the query that runs; 0: none
    void* running_ = nullptr;           // the statement handle of the call that runs
    std::vector<InFlightC> cancelling_; // one per statement at most
    bool closeUnderCancel_ = false;     // CancelLeavesStatementAlone
    std::vector<void*> left_;           // statement handles freed while their cancel was in flight
    int freeing_ = 0;                   // handles of left_ a cancel's thread frees now
    void* connectionLeft_ = nullptr;    // closed while a cancel was in flight
    bool connectionLeftConnected_ = false;
    std::function<void()> connectionClosedLate_;
};
