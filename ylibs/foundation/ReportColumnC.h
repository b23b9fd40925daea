#pragma once

#include "foundation/ReportCellC.h"

// A column of a report table; the cell part holds the header text.
class ReportColumnC : public ReportCellC {
public:
    // Width 0 makes the column two characters wider than its header.
    ReportColumnC(int id, int type, const char* header, int alignment, int width, int maxLines);

    int ColumnType() const { return columnType_; }
    int Width() const { return width_; }
    int MaxLines() const { return maxLines_; }
    bool IsLeftAligned() const { return alignment_ == REPORT_ALIGN_LEFT; }

private:
    int columnType_;
    int width_;
    int maxLines_;
    int alignment_;
};
