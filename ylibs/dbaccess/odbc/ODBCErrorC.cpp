/*
 * Keeps a wrapper object's error state and turns it into one message. RunDriver hands a failed
 * return code to SetError, which stores the wrapper's code and asks the driver for a diagnostic
 * where the return code promises one. GetErrorText joins the table text and that diagnostic only
 * when someone asks.
 */
#include "dbaccess/odbc/ODBCErrorC.h"

#include <sql.h>

#include <cstring>

namespace {

// The position is the error code, so the order must match ODBCErrorCodeE: entry 50 is the text of
// ODBC_FETCH. Codes without an enumerator, such as 17 to 22, 33 and 45, still need their entry, or
// the later texts would shift.
constexpr const char* kErrorTexts[] = {
    "Success",
    "Allocate environment handle error",
    "Init environment handle error",
    "Set ODBC version error",
    "Init ODBC environment error",
    "Allocate connection handle error",
    "Init connection handle error",
    "Connection to database error",
    "Connection to database error (exception)",
    "Disconnect from database error",
    "Disconnect from database error (exception)",
    "Set commit mode error ",
    "Set commit mode error (exception)",
    "Get commit mode error",
    "Get commit mode error (exception)",
    "Set login time out error",
    "Set login time out error (exception)",
    "Get login time out error",
    "Get login time out error (exception)",
    "Set connection time out error",
    "Set connection time out error (exception)",
    "Get connection time out error",
    "Get connection time out error (exception)",
    "Rollback transaction error",
    "Rollback transaction error (exception)",
    "Commit transaction error",
    "Commit transaction error (exception)",
    "Allocate statement handle error",
    "Allocate statement handle error (exception)",
    "Execute query error",
    "Execute query error (exception)",
    "Get info about statement parameter error",
    "Get info about statement parameter error (exception)",
    "Get number of parameters error",
    "Reset state of parameters error",
    "Reset state of parameters error (exception)",
    "Bind statement parameter error",
    "Bind statement parameter error (exception)",
    "Execute query error",
    "Execute query error (exception)",
    "Invalid index of parameter (out of range)",
    "Prepare statement error",
    "Prepare statement error (exception)",
    "Get number of statement paremeters error",
    "Get number of statement paremeters error (exception)",
    "Init preparestatement error (exception)",
    "Get cursor columns number",
    "Get cursor columns number (exception)",
    "Get info about cursor column error",
    "Get info about cursor column error (exception)",
    "Fetch cursor error",
    "Fetch cursor error (exception)",
    "Bind cursor column error",
    "Bind cursor column error (exception)",
    "Close cursor error",
    "Close cursor error (exception)",
    "Init cursor error",
    "Execute procedure with warning",
    "Get connection state with error",
};
constexpr int32_t kErrorTextCount = sizeof(kErrorTexts) / sizeof(kErrorTexts[0]);
// Stops the build when an entry is added or lost; it cannot notice two texts that changed places.
static_assert(kErrorTextCount == 59);

}  // namespace

const char* ODBCErrorText(int32_t code) {
    if (code < 0 || code >= kErrorTextCount) return "Unknown error";
    return kErrorTexts[code];
}

// The result lives in text_, which the next call rebuilds, so copy it to keep it. Without a
// diagnostic the colon still stands: code 50 gives "Fetch cursor error:".
const char* ODBCErrorC::GetErrorText() {
    text_ = ODBCErrorText(errorCode_);
    text_ += ":";
    text_ += diag_;
    return text_.CStr();
}

// SQL_NO_DATA counts as success only on request, as for an execution that touched no row.
bool ODBCErrorC::Succeeded(int rc, bool noDataIsSuccess) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || (noDataIsSuccess && rc == SQL_NO_DATA);
}

void ODBCErrorC::SetError(int rc, int32_t code) { SetError(rc, code, handleType_, handle_); }

void ODBCErrorC::SetError(int rc, int32_t code, int16_t handleType, void* handle) {
    errorCode_ = code;
    // Other return codes, such as SQL_INVALID_HANDLE, have no record to read; clearing the buffer
    // keeps an older message from appearing beside the new code.
    if (rc == SQL_SUCCESS_WITH_INFO || rc == SQL_ERROR)
        FetchDiag(handleType, handle);
    else
        diag_[0] = '\0';
}

void ODBCErrorC::SetErrorWithoutDiag(int32_t code) {
    errorCode_ = code;
    diag_[0] = '\0';
}

void ODBCErrorC::SetDiag(const char* text) {
    strncpy(diag_, text, kDiagSize - 1);
    // strncpy writes no NUL when the text fills the space, so the last byte is set by hand; at
    // most 511 characters are kept. The text must not be null.
    diag_[kDiagSize - 1] = '\0';
}

// A message longer than the buffer arrives cut (SQL_SUCCESS_WITH_INFO) and is kept.
bool ODBCErrorC::FetchDiag(int16_t handleType, void* handle) {
    // Five characters of SQLSTATE and the NUL. The state and the native code are fetched because
    // the call delivers them, but only the message is kept.
    SQLCHAR state[6];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQL_ERROR;
    try {
        rc = SQLGetDiagRec(handleType, handle, 1, state, &native, reinterpret_cast<SQLCHAR*>(diag_),
                           kDiagSize, &length);
    } catch (...) {
        rc = SQL_ERROR;
    }
    // SQL_NO_DATA, meaning the handle holds no record, ends here too and leaves an empty
    // diagnostic.
    if (!Succeeded(rc)) diag_[0] = '\0';
    diag_[kDiagSize - 1] = '\0';
    return Succeeded(rc);
}
