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

// An integer's text read by atoi gives its low 32 bits; the text is not made.
int SQLiteRowC::Int(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_INTEGER) {
        return static_cast<int>(sqlite3_column_int64(stmt_, column));
    }
    return atoi(Text(column));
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
