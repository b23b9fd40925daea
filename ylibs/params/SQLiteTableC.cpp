#include "params/SQLiteTableC.h"

#include <cstdlib>

const char* SQLiteTableC::Value(int row, int column) const {
    if (row < 0 || column < 0 || column >= columns_ || row >= Rows()) return nullptr;
    const auto& cell = cells_[static_cast<size_t>(row) * columns_ + column];
    return cell ? cell->c_str() : nullptr;
}

const char* SQLiteTableC::Text(int row, int column) const {
    const char* text = Value(row, column);
    return text ? text : "";
}

int SQLiteTableC::Int(int row, int column) const { return atoi(Text(row, column)); }

void SQLiteTableC::Clear() {
    columns_ = 0;
    cells_.clear();
}

void SQLiteTableC::AddCell(const char* text) {
    if (text == nullptr) {
        cells_.emplace_back();
    } else {
        cells_.emplace_back(text);
    }
}
