#pragma once

#include "foundation/LinkedListC.h"
#include "foundation/ReportCellC.h"

class ReportTableC;

// The cells of one report row, at most one per column.
class ReportRowC {
public:
    explicit ReportRowC(const ReportTableC* table);
    ~ReportRowC();

    ReportRowC(const ReportRowC&) = delete;
    ReportRowC& operator=(const ReportRowC&) = delete;

    // Each replaces the cell of column id; COLUMN_NOT_... when the column has another type.
    int SetString(int id, const char* text);
    int SetNumber(int id, int value);
    int SetReal(int id, double value);
    int SetBool(int id, int value);

    // The cell of column id, or null.
    ReportCellC* Cell(int id) const;
    // Lines the row takes: the most wrapped lines of any of its cells.
    int Height() const;

private:
    int SetCell(int id, int type, int mismatch, ReportCellC* cell);

    LinkedListC<ReportCellC*> cells_;
    const ReportTableC* table_;
};
