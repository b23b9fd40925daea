#pragma once

#include <string>

// The texts a report writes: the headers and cells of its columns, in the
// order they are written, as UTF-8.
class ReportTable {
public:
    virtual ~ReportTable() = default;

    virtual int columnCount() const = 0;
    virtual int rowCount() const = 0;
    virtual std::string header(int column) const = 0;
    virtual std::string text(int row, int column) const = 0;
};
