#pragma once

#include "dbaccess/odbc/ODBCTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// Type codes of the values a statement binds or reads.
enum DbValueTypeE : int32_t {
    DB_TYPE_NULL = 1,
    DB_TYPE_STRING = 3,
    DB_TYPE_TIMESTAMP = 5,
    DB_TYPE_DATETIME = 6,
    DB_TYPE_UBIGINT = 7,
    DB_TYPE_LONG = 8,
    DB_TYPE_INT = 9,
    DB_TYPE_BINARY = 10,
};

// Directions; any other value is in-out.
enum DbDirectionE : int32_t {
    DB_INPUT = 0,
    DB_OUTPUT = 1,
    DB_INOUT = 2,
};

// One typed value: an owned, zero-filled buffer of size bytes and the
// length/indicator word the driver reads and writes (-1 = SQL NULL).
class DbValueC {
public:
    // size 0: no buffer and a null indicator; otherwise the indicator is size.
    DbValueC(int32_t typeCode, int32_t size, const void* initial, int32_t direction);
    virtual ~DbValueC();
    DbValueC(const DbValueC&) = delete;
    DbValueC& operator=(const DbValueC&) = delete;

    int32_t GetDirection() const { return direction_; }
    int32_t GetTypeCode() const { return typeCode_; }
    int32_t GetSize() const { return size_; }
    void* GetData() { return data_.get(); }
    const void* GetData() const { return data_.get(); }
    ODBCLenT GetIndicator() const { return indicator_; }
    ODBCLenT* GetIndicatorPtr() { return &indicator_; }
    bool IsNullValue() const { return indicator_ == kODBCNullData; }

    // The buffer as a text, cut at its first NUL or its end; "" without
    // buffer. A text its buffer cut gives its whole text once that is set.
    const char* Text() const;
    // The whole of a text its buffer cut, read apart; empty for one it did not cut.
    void SetWholeText(std::string text) { wholeText_ = std::move(text); }
    // The first four bytes as an integer; 0 when the buffer is shorter.
    int32_t Int32() const;

private:
    int32_t direction_;
    std::unique_ptr<unsigned char[]> data_;
    int32_t typeCode_;
    int32_t size_;
    ODBCLenT indicator_;
    std::string wholeText_;
};
