/*
 * Runs a procedure call whose parameters can carry values in, out or both ways. The base class
 * prepares the text to describe the parameters, but Execute sends the text again with
 * SQLExecDirect. After a plain success it reads through the remaining results, since drivers may
 * fill output parameters only once these are used up.
 */
#include "dbaccess/odbc/ODBCProcedureC.h"

#include "foundation/Trace.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>

ODBCProcedureC::ODBCProcedureC(const ODBCConnectionC& connection, const char* sql)
    : ODBCPreparedStatementC(connection, sql, false) {}

// 0 is input, 1 is output, and any other value, such as 2, is both.
int ODBCProcedureC::IoType(int direction) {
    if (direction == 0) return kInput;
    return direction == 1 ? kOutput : kInputOutput;
}

bool ODBCProcedureC::BindUBigInt(int index, uint64_t* value, int direction) {
    return BindParameter(index, IoType(direction), SQL_C_UBIGINT, value, sizeof(uint64_t), 0);
}

bool ODBCProcedureC::BindLong(int index, int32_t* value, int direction) {
    return BindParameter(index, IoType(direction), SQL_C_SLONG, value, sizeof(int32_t), 0);
}

bool ODBCProcedureC::BindString(int index, const char* text, int direction) {
    ODBCLenT length = text ? static_cast<ODBCLenT>(strlen(text)) : 0;
    return BindParameter(index, IoType(direction), SQL_C_CHAR, const_cast<char*>(text), length, SQL_NTS);
}

bool ODBCProcedureC::BindChars(int index, char* buffer, ODBCLenT length, int direction) {
    return BindParameter(index, IoType(direction), SQL_C_CHAR, buffer, length, SQL_NTS);
}

bool ODBCProcedureC::BindTimestamp(int index, ODBCTimestampC* value, int direction) {
    return BindParameter(index, IoType(direction), SQL_C_TYPE_TIMESTAMP, value, 0, kTimestampLength);
}

bool ODBCProcedureC::BindBinary(int index, void* data, ODBCLenT length, int direction) {
    // -1 is also the value of SQL_NULL_DATA, so passing it on unchanged as the indicator would
    // send NULL.
    ODBCLenT indicator = length == -1 ? SQL_NTS : length;
    return BindParameter(index, IoType(direction), SQL_C_BINARY, data, length, indicator);
}

// Takes every further result until the driver reports none is left.
void ODBCProcedureC::DrainResults() {
    do {
        lastRc_ = SQLMoreResults(handle_);
    } while (Succeeded(lastRc_));
    // Any ending other than SQL_NO_DATA is a failure in a later result and makes Execute return
    // false, although the first result succeeded.
    if (lastRc_ != SQL_NO_DATA) SetError(lastRc_, ODBC_FETCH);
}

bool ODBCProcedureC::Execute() {
    ClearError();
    try {
        lastRc_ = RunCancellable([&] { return SQLExecDirect(handle_, SqlText(), SQL_NTS); });
        // A warning fails the call with code 57, unlike in RunDriver, where it counts as success;
        // the remaining results are not read in this case.
        if (lastRc_ == SQL_SUCCESS_WITH_INFO) {
            DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "PROCEDURE EXECUTED WITH ERROR\n");
            SetError(lastRc_, ODBC_PROC_WARNING);
        } else if (lastRc_ != SQL_SUCCESS && lastRc_ != SQL_NO_DATA) {
            SetError(lastRc_, ODBC_EXECUTE);
        } else {
            DrainResults();
        }
    } catch (...) {
        SetErrorWithoutDiag(ODBC_EXECUTE_EX);
    }
    int32_t code = GetErrorCode();
    if (GetParamCount() > 0 && !HeldByCancel() && !ResetParams()) return false;
    // Puts back the outcome of the run, which the reset has cleared; a failed reset has already
    // returned with its own code.
    SetErrorCode(code);
    return code == ODBC_OK;
}
