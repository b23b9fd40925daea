#pragma once

#include <mutex>

// Where a statement's long driver call can be cancelled from another thread.
// The call runs while its statement handle is entered here; Cancel reaches
// only a handle that is still entered, so it never meets a freed statement.
class ODBCCancelPointC {
public:
    ODBCCancelPointC() = default;
    ODBCCancelPointC(const ODBCCancelPointC&) = delete;
    ODBCCancelPointC& operator=(const ODBCCancelPointC&) = delete;

    // Enters the handle for as long as it lives, on the thread of the call.
    class CallC {
    public:
        CallC(ODBCCancelPointC& point, void* statementHandle);
        ~CallC();
        CallC(const CallC&) = delete;
        CallC& operator=(const CallC&) = delete;

    private:
        ODBCCancelPointC& point_;
    };

    // From any thread: asks the driver to cancel the call that runs now
    // (SQLCancel); false when none runs. A call that starts later runs.
    bool Cancel();

private:
    std::mutex lock_;
    void* running_ = nullptr;  // the statement handle of the call that runs
};
