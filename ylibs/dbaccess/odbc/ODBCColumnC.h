#pragma once

#include "dbaccess/odbc/ODBCTypes.h"

#include <cstdint>

// Describes one result column or statement parameter as the driver does, and
// holds the length/indicator word handed to the driver for it.
class ODBCColumnC {
public:
    ODBCColumnC(int16_t sqlType, ODBCULenT size, int16_t decimals, int16_t nullable)
        : sqlType_(sqlType), size_(size), decimals_(decimals), nullable_(nullable) {}
    virtual ~ODBCColumnC() = default;

    int16_t GetType() const { return sqlType_; }
    ODBCULenT GetSize() const { return size_; }
    ODBCLenT GetIndicator() const { return indicator_; }
    ODBCLenT* GetIndicatorPtr() { return &indicator_; }
    void SetIndicator(ODBCLenT value) { indicator_ = value; }

private:
    int16_t sqlType_;
    ODBCULenT size_;
    [[maybe_unused]] int16_t decimals_;  // as the driver described them; nothing reads them yet
    [[maybe_unused]] int16_t nullable_;
    ODBCLenT indicator_ = -1;
};
