/*
 * Prepares a statement in the constructor, has the driver describe its parameters, and later binds
 * values against those descriptions. The setup steps stop at the first failure and leave its code
 * on the object, so callers check the error code after construction. The typed binds all go
 * through BindParameter, which needs a descriptor made during setup. Execute then runs the
 * statement and drops the bindings.
 */
#include "dbaccess/odbc/ODBCPreparedStatementC.h"

#include <sql.h>
#include <sqlext.h>

#include <new>

// The header writes kInput, kInputOutput and kOutput as plain numbers; this stops the build if the
// ODBC constants differ from them.
static_assert(SQL_PARAM_INPUT == 1 && SQL_PARAM_INPUT_OUTPUT == 2 && SQL_PARAM_OUTPUT == 4);

ODBCPreparedStatementC::ODBCPreparedStatementC(const ODBCConnectionC& connection, const char* sql, bool withCursor)
    : ODBCStatementC(connection, sql) {
    Init(withCursor);
}

ODBCPreparedStatementC::~ODBCPreparedStatementC() = default;

void ODBCPreparedStatementC::Init(bool withCursor) {
    // An error from the base constructor is kept: going on would let RunDriver clear it.
    if (GetErrorCode() != ODBC_OK) return;
    if (!Prepare() || !NumParams() || !DescribeParams()) return;
    if (!withCursor || cursor_) return;
    CreateCursor();
    if (cursor_ && cursor_->IsValid()) return;
    SetErrorCode(ODBC_INIT_CURSOR);
    // Copies the cursor's own message into this object's diagnostic, so callers see the cause
    // without asking the cursor.
    SetDiag(cursor_ ? cursor_->GetErrorText() : "");
}

bool ODBCPreparedStatementC::Prepare() {
    return RunDriver(ODBC_PREPARE, ODBC_PREPARE_EX, [&] { return SQLPrepare(handle_, SqlText(), SQL_NTS); });
}

bool ODBCPreparedStatementC::NumParams() {
    SQLSMALLINT count = 0;
    bool ok = RunDriver(ODBC_NUM_PARAMS, ODBC_NUM_PARAMS_EX, [&] { return SQLNumParams(handle_, &count); });
    // A count of 0 after a failure makes GetParam and BindParameter turn down every index.
    paramCount_ = ok ? count : 0;
    return ok;
}

// Stops at the first parameter the driver cannot describe; the rest stay null.
bool ODBCPreparedStatementC::DescribeParams() {
    params_.clear();
    params_.resize(paramCount_);
    for (SQLUSMALLINT index = 1; index <= paramCount_; ++index) {
        SQLSMALLINT type = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        auto call = [&] { return SQLDescribeParam(handle_, index, &type, &size, &decimals, &nullable); };
        if (!RunDriver(ODBC_DESCRIBE_PARAM, ODBC_DESCRIBE_PARAM_EX, call)) return false;
        // A failed allocation leaves a null entry and the loop goes on; binding that index later
        // gives error 40.
        params_[index - 1].reset(new (std::nothrow) ODBCColumnC(type, size, decimals, nullable));
    }
    return true;
}

const ODBCColumnC* ODBCPreparedStatementC::GetParam(int index) const {
    if (index < 1 || index > paramCount_) return nullptr;
    return params_[index - 1].get();
}

bool ODBCPreparedStatementC::BindParameter(int index, int ioType, int16_t cType, void* value, ODBCLenT bufferLength,
                                           ODBCLenT indicator) {
    ODBCColumnC* param = index >= 1 && index <= paramCount_ ? params_[index - 1].get() : nullptr;
    if (param == nullptr) {
        SetErrorWithoutDiag(ODBC_BAD_PARAM_INDEX);
        return false;
    }
    // The driver keeps the indicator's address and reads it at execution, so it lives in the
    // descriptor and not in a local variable. The descriptor is held by pointer and stays in
    // place.
    param->SetIndicator(indicator);
    return RunDriver(ODBC_BIND_PARAM, ODBC_BIND_PARAM_EX, [&] {
        return SQLBindParameter(handle_, static_cast<SQLUSMALLINT>(index), static_cast<SQLSMALLINT>(ioType), cType,
                                param->GetType(), param->GetSize(), 0, value, bufferLength,
                                param->GetIndicatorPtr());
    });
}

bool ODBCPreparedStatementC::BindLong(int index, int32_t* value) {
    return BindParameter(index, kInput, SQL_C_SLONG, value, 0, 0);
}

bool ODBCPreparedStatementC::BindString(int index, const char* text) {
    return BindParameter(index, kInput, SQL_C_CHAR, const_cast<char*>(text), 0, SQL_NTS);
}

bool ODBCPreparedStatementC::BindBinary(int index, const void* data, ODBCLenT length) {
    return BindParameter(index, kInput, SQL_C_BINARY, const_cast<void*>(data), length, length);
}

bool ODBCPreparedStatementC::BindTimestamp(int index, ODBCTimestampC* value) {
    return BindParameter(index, kInput, SQL_C_TYPE_TIMESTAMP, value, 0, kTimestampLength);
}

// The indicator alone makes the value NULL, so no buffer is needed; the C type is only a
// placeholder, and the SQL type still comes from the descriptor.
bool ODBCPreparedStatementC::BindNull(int index) {
    return BindParameter(index, kInput, SQL_C_CHAR, nullptr, 0, SQL_NULL_DATA);
}

bool ODBCPreparedStatementC::ResetParams() {
    return RunDriver(ODBC_RESET_PARAMS, ODBC_RESET_PARAMS_EX, [&] { return SQLFreeStmt(handle_, SQL_RESET_PARAMS); });
}

// A failed reset outranks the failed execution; otherwise the execution's code stays.
bool ODBCPreparedStatementC::Execute() {
    auto run = [&] { return RunCancellable([&] { return SQLExecute(handle_); }); };
    const bool executed = RunDriver(ODBC_EXECUTE, ODBC_EXECUTE_EX, run, true);
    // Saved because ResetParams runs through RunDriver, which clears the code even when the reset
    // succeeds.
    int32_t code = GetErrorCode();
    // While a cancel holds the statement the driver is not called for a reset, so the bindings
    // stay.
    if (paramCount_ > 0 && !HeldByCancel() && !ResetParams()) return false;
    // Only the code needs restoring: a successful reset leaves the diagnostic of the failed
    // execution alone. The last return code is then that of the reset.
    if (!executed) SetErrorCode(code);
    return executed;
}
