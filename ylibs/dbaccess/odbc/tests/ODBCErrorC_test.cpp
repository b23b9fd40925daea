/*
 * Checks, without any database, the texts that belong to the error codes and the way an error
 * holder keeps a code and a diagnostic. The first tests compare the code table directly; the
 * others feed return codes to a holder that has no driver handle and read back its state. In the
 * holder's text the table text comes first, then a colon, then the diagnostic, which is empty when
 * none is kept.
 */
#include "dbaccess/odbc/ODBCErrorC.h"

#include <sql.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

struct TextCase {
    int32_t code;
    const char* text;
};

TEST(ODBCErrorText, GivesTheTableTextOfEachCode) {
    const TextCase cases[] = {
        {0, "Success"},
        {1, "Allocate environment handle error"},
        {7, "Connection to database error"},
        {8, "Connection to database error (exception)"},
        {11, "Set commit mode error "},  // the trailing blank is part of the text
        {12, "Set commit mode error (exception)"},
        {29, "Execute query error"},
        {38, "Execute query error"},
        {39, "Execute query error (exception)"},
        {40, "Invalid index of parameter (out of range)"},
        {43, "Get number of statement paremeters error"},
        {45, "Init preparestatement error (exception)"},
        {54, "Close cursor error"},
        {56, "Init cursor error"},
        {57, "Execute procedure with warning"},
        {58, "Get connection state with error"},
        {59, "Unknown error"},
        {-1, "Unknown error"},
        {1000, "Unknown error"},
    };
    for (const TextCase& c : cases) EXPECT_STREQ(ODBCErrorText(c.code), c.text) << "code " << c.code;
}

TEST(ODBCErrorText, EveryCodeOfTheTableHasItsOwnText) {
    // 58 is the last code with an entry; from 59 on the lookup falls back to "Unknown error".
    for (int32_t code = 0; code <= 58; ++code) {
        EXPECT_STRNE(ODBCErrorText(code), "Unknown error") << code;
        EXPECT_GT(strlen(ODBCErrorText(code)), 5u) << code;
    }
}

// Exposes the protected recording operations on a holder without a handle.
class HolderC : public ODBCErrorC {
public:
    HolderC() : ODBCErrorC(SQL_HANDLE_STMT) {}
    bool IsValid() const override { return true; }
    using ODBCErrorC::SetDiag;
    using ODBCErrorC::SetError;
    using ODBCErrorC::SetErrorCode;
    // Plays a return code through RunDriver: the call it wraps only hands back rc, so each outcome
    // can be tried with no driver call behind it.
    bool Run(int rc, bool noDataIsSuccess = false) {
        return RunDriver(ODBC_FETCH, ODBC_FETCH_EX, [rc] { return rc; }, noDataIsSuccess);
    }
    bool Throw() {
        return RunDriver(ODBC_FETCH, ODBC_FETCH_EX, []() -> int { throw 1; });
    }
};

TEST(ODBCErrorC, FreshHolderReportsSuccessWithoutDiagnostic) {
    HolderC holder;
    EXPECT_EQ(holder.GetErrorCode(), 0);
    EXPECT_STREQ(holder.GetErrorText(), "Success:");
}

TEST(ODBCErrorC, TextIsTableTextColonDiagnostic) {
    HolderC holder;
    holder.SetDiag("driver says no");
    holder.SetErrorCode(ODBC_PROC_WARNING);
    EXPECT_STREQ(holder.GetErrorText(), "Execute procedure with warning:driver says no");
    holder.SetErrorCode(59);
    EXPECT_STREQ(holder.GetErrorText(), "Unknown error:driver says no");
}

TEST(ODBCErrorC, ReturnCodeWithoutDiagnosticClearsTheOldText) {
    // A fresh holder per code puts the stale text in place each time, so no code can pass on the
    // clearing done by an earlier one.
    for (int rc : {SQL_INVALID_HANDLE, SQL_NO_DATA, SQL_STILL_EXECUTING, SQL_NEED_DATA}) {
        HolderC holder;
        holder.SetDiag("stale message");
        holder.SetError(rc, ODBC_FETCH);
        EXPECT_EQ(holder.GetErrorCode(), ODBC_FETCH) << rc;
        EXPECT_STREQ(holder.GetErrorText(), "Fetch cursor error:") << rc;
    }
}

TEST(ODBCErrorC, ErrorWhoseDiagnosticCannotBeReadLeavesNone) {
    HolderC holder;  // no handle: the driver manager answers "invalid handle"
    holder.SetDiag("stale message");
    holder.SetError(SQL_ERROR, ODBC_FETCH);
    EXPECT_STREQ(holder.GetErrorText(), "Fetch cursor error:");
}

TEST(ODBCErrorC, DiagnosticIsCutToTheBuffer) {
    HolderC holder;
    // 700 characters exceed the 511 that are kept, so indexes 511 to 699 must be missing from the
    // text.
    std::string longText(700, 'd');
    holder.SetDiag(longText.c_str());
    holder.SetErrorCode(ODBC_FETCH);
    EXPECT_EQ(std::string(holder.GetErrorText()), "Fetch cursor error:" + longText.substr(0, 511));
}

TEST(ODBCErrorC, ErrorPatternRecordsAndClearsCodes) {
    HolderC holder;
    EXPECT_FALSE(holder.Run(SQL_ERROR));
    EXPECT_EQ(holder.GetErrorCode(), ODBC_FETCH);
    EXPECT_EQ(holder.GetLastReturnCode(), SQL_ERROR);
    // Success with info counts as success, and it also wipes the code left by the failure before
    // it.
    EXPECT_TRUE(holder.Run(SQL_SUCCESS_WITH_INFO));
    EXPECT_EQ(holder.GetErrorCode(), 0);
    EXPECT_FALSE(holder.Run(SQL_NO_DATA));
    // SQL_NO_DATA fails on the line above and succeeds here: the flag alone decides, while the raw
    // return code, 100, is kept even on success.
    EXPECT_TRUE(holder.Run(SQL_NO_DATA, true));
    EXPECT_EQ(holder.GetLastReturnCode(), 100);
    EXPECT_FALSE(holder.Run(SQL_INVALID_HANDLE));
    EXPECT_EQ(holder.GetLastReturnCode(), -2);
}

TEST(ODBCErrorC, ExceptionInDriverCallRecordsExceptionCode) {
    HolderC holder;
    holder.SetDiag("old");
    EXPECT_FALSE(holder.Throw());
    EXPECT_EQ(holder.GetErrorCode(), ODBC_FETCH_EX);
    EXPECT_STREQ(holder.GetErrorText(), "Fetch cursor error (exception):");
}

}  // namespace
