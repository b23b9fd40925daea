#pragma once

#include "dbaccess/odbc/ODBCErrorC.h"
#include "dbaccess/odbc/ODBCNamedColumnC.h"
#include "dbaccess/odbc/ODBCTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ODBCStatementC;

// Result set of a statement: describes its columns, binds the caller's
// buffers by column number (from 1) and fetches rows into them. The statement
// owns the driver handle and the cursor.
class ODBCCursorC : public ODBCErrorC {
public:
    explicit ODBCCursorC(const ODBCStatementC& statement);
    ~ODBCCursorC() override;

    bool IsValid() const override;
    bool IsEmpty() const { return columnCount_ == 0; }
    int16_t GetColumnCount() const { return columnCount_; }
    // Descriptor of column 1..count; null outside or when it could not be made.
    const ODBCNamedColumnC* GetColumn(int column) const;

    // True for a row (also one with a cut value); false at the end of the rows
    // with error code 0, or on failure with the code set. After a failure the
    // driver is not called again: it keeps the first error.
    bool Fetch();
    bool BindLong(int column, int32_t* value, ODBCLenT* indicator);
    bool BindTimestamp(int column, ODBCTimestampC* value, ODBCLenT* indicator);
    // *length: the buffer size in; the value's length or kODBCNullData out
    // after each fetch (a cut value reports its full length).
    bool BindString(int column, char* buffer, ODBCLenT* length);
    bool BindBinary(int column, void* buffer, ODBCLenT* length);
    // The whole value of a column of the fetched row as text, read in pieces,
    // also where a bound buffer holds its start; empty for NULL. A failure
    // counts as one of the fetch.
    bool GetChars(int column, std::string& text);
    // After a fetch, the whole of a text column bound with bufferSize bytes
    // (its NUL included) whose length word tells that the buffer cut it, read
    // in pieces; empty when the buffer holds the value. restReadable: the
    // driver reads the rest of a bound column (ODBCConnectionC::
    // GetsDataOfBoundColumns); where it does not, a cut text fails. A failure
    // counts as one of the fetch.
    bool GetCutText(int column, ODBCLenT length, ODBCLenT bufferSize, bool restReadable, std::string& whole);
    // Closes the open result so the statement can run again; false without a
    // driver call after a failed fetch.
    bool Close();

private:
    void DescribeColumns();
    bool BindColumn(int column, int16_t cType, void* buffer, ODBCLenT bufferLength, ODBCLenT* indicator);

    int16_t columnCount_ = 0;
    // A driver whose connection broke may crash on the next call on the statement.
    bool fetchFailed_ = false;
    std::vector<std::unique_ptr<ODBCNamedColumnC>> columns_;
};
