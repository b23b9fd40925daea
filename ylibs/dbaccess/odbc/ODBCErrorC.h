#pragma once

#include "foundation/StringC.h"

#include <cstdint>

// Error codes of the wrapper: indices into the table of ODBCErrorText.
enum ODBCErrorCodeE : int32_t {
    ODBC_OK = 0,
    ODBC_ALLOC_ENV = 1,
    ODBC_INIT_ENV_HANDLE = 2,
    ODBC_SET_VERSION = 3,
    ODBC_INIT_ENV = 4,
    ODBC_ALLOC_DBC = 5,
    ODBC_INIT_DBC = 6,
    ODBC_CONNECT = 7,
    ODBC_CONNECT_EX = 8,
    ODBC_DISCONNECT = 9,
    ODBC_DISCONNECT_EX = 10,
    ODBC_SET_COMMIT = 11,
    ODBC_SET_COMMIT_EX = 12,
    ODBC_GET_COMMIT = 13,
    ODBC_GET_COMMIT_EX = 14,
    ODBC_SET_LOGIN_TIMEOUT = 15,
    ODBC_SET_LOGIN_TIMEOUT_EX = 16,
    ODBC_ROLLBACK = 23,
    ODBC_ROLLBACK_EX = 24,
    ODBC_COMMIT = 25,
    ODBC_COMMIT_EX = 26,
    ODBC_ALLOC_STMT = 27,
    ODBC_ALLOC_STMT_EX = 28,
    ODBC_EXEC_DIRECT = 29,
    ODBC_EXEC_DIRECT_EX = 30,
    ODBC_DESCRIBE_PARAM = 31,
    ODBC_DESCRIBE_PARAM_EX = 32,
    ODBC_RESET_PARAMS = 34,
    ODBC_RESET_PARAMS_EX = 35,
    ODBC_BIND_PARAM = 36,
    ODBC_BIND_PARAM_EX = 37,
    ODBC_EXECUTE = 38,
    ODBC_EXECUTE_EX = 39,
    ODBC_BAD_PARAM_INDEX = 40,
    ODBC_PREPARE = 41,
    ODBC_PREPARE_EX = 42,
    ODBC_NUM_PARAMS = 43,
    ODBC_NUM_PARAMS_EX = 44,
    ODBC_NUM_COLS = 46,
    ODBC_NUM_COLS_EX = 47,
    ODBC_DESCRIBE_COL = 48,
    ODBC_DESCRIBE_COL_EX = 49,
    ODBC_FETCH = 50,
    ODBC_FETCH_EX = 51,
    ODBC_BIND_COL = 52,
    ODBC_BIND_COL_EX = 53,
    ODBC_CLOSE_CURSOR = 54,
    ODBC_CLOSE_CURSOR_EX = 55,
    ODBC_INIT_CURSOR = 56,
    ODBC_PROC_WARNING = 57,
    ODBC_CONN_STATE = 58,
};

// Table text of an error code; "Unknown error" outside 0..58.
const char* ODBCErrorText(int32_t code);

// Base of every wrapper class: keeps the last error code, the last driver
// return code and the driver's diagnostic; nothing is thrown to callers.
class ODBCErrorC {
public:
    static constexpr int kDiagSize = 512;

    virtual ~ODBCErrorC() = default;
    virtual bool IsValid() const = 0;

    int32_t GetErrorCode() const { return errorCode_; }
    int32_t GetLastReturnCode() const { return lastRc_; }
    // Table text, ":" and the diagnostic; never null.
    const char* GetErrorText();

protected:
    // handleType: the driver's handle type whose diagnostics this object reads.
    explicit ODBCErrorC(int16_t handleType) : handleType_(handleType) {}
    ODBCErrorC(const ODBCErrorC&) = delete;
    ODBCErrorC& operator=(const ODBCErrorC&) = delete;

    // Records code; a warning or error reads the first diagnostic of this
    // object's handle (or of the given one), any other return code leaves none.
    void SetError(int rc, int32_t code);
    void SetError(int rc, int32_t code, int16_t handleType, void* handle);
    // Records code without a driver call: the diagnostic is kept, or cleared.
    void SetErrorCode(int32_t code) { errorCode_ = code; }
    void SetErrorWithoutDiag(int32_t code);
    void ClearError() { errorCode_ = ODBC_OK; }
    void SetDiag(const char* text);
    bool FetchDiag(int16_t handleType, void* handle);

    // The error pattern: clear the code, run the driver call, record code
    // on failure and exceptionCode when the call throws.
    template <typename Call>
    bool RunDriver(int32_t code, int32_t exceptionCode, Call&& call, bool noDataIsSuccess = false) {
        errorCode_ = ODBC_OK;
        try {
            lastRc_ = call();
            if (!Succeeded(lastRc_, noDataIsSuccess)) SetError(lastRc_, code);
        } catch (...) {
            SetErrorWithoutDiag(exceptionCode);
        }
        return errorCode_ == ODBC_OK;
    }

    static bool Succeeded(int rc, bool noDataIsSuccess = false);
    static void* HandleOf(const ODBCErrorC& object) { return object.handle_; }

    // The handle this object's diagnostics come from; owned by the subclass.
    void* handle_ = nullptr;
    int32_t lastRc_ = 0;

private:
    StringC text_;
    char diag_[kDiagSize] = {};
    int32_t errorCode_ = ODBC_OK;
    int16_t handleType_;
};
