#include "params/SQLiteRowC.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>

const char* SQLiteRowC::Value(int column) const {
    return reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
}

const char* SQLiteRowC::Text(int column) const {
    const char* text = Value(column);
    return text ? text : "";
}

bool SQLiteRowC::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int SQLiteRowC::Columns() const { return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0; }

int SQLiteRowC::Int(int column) const {
    int value = 0;
    Int(column, &value);
    return value;
}

// An integer's text read by atoi gives its low 32 bits; the text is not made.
// The column's value is fetched once and read in place: a connection is used
// by one thread only, so its unprotected value is safe to read.
bool SQLiteRowC::Int(int column, int* value) const {
    sqlite3_value* cell = sqlite3_column_value(stmt_, column);
    switch (sqlite3_value_type(cell)) {
        case SQLITE_NULL:
            *value = 0;
            return false;
        case SQLITE_INTEGER:
            *value = static_cast<int>(sqlite3_value_int64(cell));
            return true;
        default:
            *value = atoi(Text(column));
            return true;
    }
}

bool SQLiteRowC::IntegerValue(int column, long long* value) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            *value = sqlite3_column_int64(stmt_, column);
            return true;
        case SQLITE_FLOAT: {
            const double number = sqlite3_column_double(stmt_, column);
            // Beyond 2^62 no 32-bit id can match anyway.
            if (std::trunc(number) != number || std::fabs(number) > 4.6e18) return false;
            *value = static_cast<long long>(number);
            return true;
        }
        default:
            return false;
    }
}
