#include "dbaccess/odbc/ODBCCancelPointC.h"

#include <sql.h>

ODBCCancelPointC::CallC::CallC(ODBCCancelPointC& point, void* statementHandle) : point_(point) {
    std::lock_guard<std::mutex> guard(point_.lock_);
    point_.running_ = statementHandle;
}

ODBCCancelPointC::CallC::~CallC() {
    std::lock_guard<std::mutex> guard(point_.lock_);
    point_.running_ = nullptr;
}

// The lock is held over the driver call: the handle cannot leave, and so be
// freed, before SQLCancel is done with it.
bool ODBCCancelPointC::Cancel() {
    std::lock_guard<std::mutex> guard(lock_);
    if (running_ == nullptr) return false;
    const SQLRETURN rc = SQLCancel(running_);
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}
