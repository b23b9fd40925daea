/*
 * Keeps a query result as one text buffer and one offset per cell, stored row after row, so cell
 * (1, 2) of a three-column table is entry 5. SetColumns must give the width before cells can be
 * found.
 */
#include "params/SQLiteTableC.h"

#include <cstdlib>

const char* SQLiteTableC::Value(int row, int column) const {
    if (row < 0 || column < 0 || column >= columns_ || row >= Rows()) return nullptr;
    const size_t offset = cells_[static_cast<size_t>(row) * columns_ + column];
    return offset == kNull ? nullptr : texts_.data() + offset;
}

const char* SQLiteTableC::Text(int row, int column) const {
    const char* text = Value(row, column);
    return text ? text : "";
}

int SQLiteTableC::Int(int row, int column) const { return atoi(Text(row, column)); }

void SQLiteTableC::Clear() {
    columns_ = 0;
    cells_.clear();
    texts_.clear();
}

void SQLiteTableC::AddCell(const char* text, size_t length) {
    if (text == nullptr) {
        cells_.push_back(kNull);
        return;
    }
    // An offset stays right when appending moves the buffer.
    cells_.push_back(texts_.size());
    texts_.append(text, length);
    texts_.push_back('\0');
}
