#pragma once

struct sqlite3_stmt;

// The current row of a running query, valid only while SQLiteDbC hands it
// out. Read each column once (IsNull may come first): reading a column as
// text may convert it.
class SQLiteRowC {
public:
    explicit SQLiteRowC(sqlite3_stmt* stmt) : stmt_(stmt) {}

    int Columns() const;
    bool IsNull(int column) const;
    // Text of a column; nullptr for NULL.
    const char* Value(int column) const;
    // Text of a column, "" for NULL.
    const char* Text(int column) const;
    // Decimal value of a column as atoi reads its text; 0 for NULL.
    int Int(int column) const;
    // The same in *value, and false for NULL: one look at the column's type.
    bool Int(int column, int* value) const;
    // The number a column holds when SQL compares it equal to an integer: an
    // integer, or a real without fraction. False for texts, blobs and NULL.
    bool IntegerValue(int column, long long* value) const;

private:
    sqlite3_stmt* stmt_;
};
