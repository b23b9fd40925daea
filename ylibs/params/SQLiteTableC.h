#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Result rows of one query, every column as text; NULL columns stay null.
// The texts of all cells share one buffer.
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

    // Keeps the buffers for the next query.
    void Clear();
    void SetColumns(int columns) { columns_ = columns; }
    // A null text is a NULL cell; `length` bytes of text are kept.
    void AddCell(const char* text, size_t length);

private:
    static constexpr size_t kNull = static_cast<size_t>(-1);

    int columns_ = 0;
    std::vector<size_t> cells_;  // offset of each cell's text, kNull for NULL
    std::string texts_;          // every non-NULL cell's text followed by a NUL
};
