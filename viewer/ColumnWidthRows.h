#pragma once

#include <QFont>
#include <array>
#include <vector>

#include "PrintedTable.h"

class QPaintDevice;

// The rows of a printed table whose cells decide the widths of its columns.
// The text engine sizes each column by its widest cell and by its cell with
// the widest word, the words broken at blanks or, for a table too wide for
// its page, anywhere; so a table of some rows together with these rows has
// the column widths of the whole table. The rows are measured a number at a
// time, as the engine measures them on the device.
class ColumnWidthRows {
public:
    static constexpr int kHeader = -1;  // the header row, which is measured too

    ColumnWidthRows(const PrintedTable& table, QPaintDevice& device, const QFont& font);

    // Measures the next rows; false once every row was measured.
    bool measure(int rows);
    // The rows found, kHeader first, each once.
    std::vector<int> rows() const;
    // The rows measured so far.
    int measured() const { return next < 0 ? 0 : next; }

private:
    // Widest word and widest line, each at word bounds and anywhere.
    static constexpr int kMeasures = 4;
    struct Widest {
        std::array<double, kMeasures> width{};
        std::array<int, kMeasures> row{kHeader, kHeader, kHeader, kHeader};
    };

    const PrintedTable& table;
    QPaintDevice& device;
    QFont font;
    std::vector<Widest> columns;
    int next = kHeader;
};
