/*
 * Adds a name to the column description of the base class; a null name is stored as an empty
 * string.
 */
#pragma once

#include "dbaccess/odbc/ODBCColumnC.h"
#include "foundation/StringC.h"

// A result column with its name.
class ODBCNamedColumnC : public ODBCColumnC {
public:
    ODBCNamedColumnC(const char* name, int16_t sqlType, ODBCULenT size, int16_t decimals, int16_t nullable)
        : ODBCColumnC(sqlType, size, decimals, nullable), name_(name ? name : "") {}

    const char* GetName() const { return name_.CStr(); }

private:
    StringC name_;
};
