#pragma once

#include "dbaccess/odbc/ODBCPreparedStatementC.h"

#include <cstdint>

// Call of a stored procedure with input, output and in-out parameters.
// direction: 0 input, 1 output, any other value in-out.
class ODBCProcedureC : public ODBCPreparedStatementC {
public:
    ODBCProcedureC(const ODBCConnectionC& connection, const char* sql);

    // Runs the text and drains every result; a warning fails with code 57,
    // output parameters then hold what the driver wrote.
    bool Execute() override;

    bool BindUBigInt(int index, uint64_t* value, int direction);
    bool BindLong(int index, int32_t* value, int direction);
    bool BindString(int index, const char* text, int direction);
    bool BindChars(int index, char* buffer, ODBCLenT length, int direction);
    bool BindTimestamp(int index, ODBCTimestampC* value, int direction);
    // length -1: the driver takes the bytes as NUL-terminated.
    bool BindBinary(int index, void* data, ODBCLenT length, int direction);

private:
    static int IoType(int direction);
    void DrainResults();
};
