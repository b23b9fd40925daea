#pragma once

#include <optional>
#include <string>
#include <vector>

// Result rows of one query, every column as text; NULL columns stay null.
class SQLiteTableC {
public:
    int Rows() const { return columns_ == 0 ? 0 : static_cast<int>(cells_.size()) / columns_; }
    int Columns() const { return columns_; }
    // Text of a cell; nullptr for NULL or a cell outside the table.
    const char* Value(int row, int column) const;
    // Text of a cell, "" for NULL.
    const char* Text(int row, int column) const;
    // Decimal value of a cell as atoi reads it; 0 for NULL.
    int Int(int row, int column) const;

    void Clear();
    void SetColumns(int columns) { columns_ = columns; }
    void AddCell(const char* text);

private:
    int columns_ = 0;
    std::vector<std::optional<std::string>> cells_;
};
