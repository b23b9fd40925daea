#pragma once

#include "foundation/LinkedListC.h"
#include "foundation/ReportColumnC.h"

// Column model of a text report.
class ReportTableC {
public:
    ReportTableC(int linesPerPage, int lineWidth);
    ~ReportTableC();

    ReportTableC(const ReportTableC&) = delete;
    ReportTableC& operator=(const ReportTableC&) = delete;

    // The new column with the next id; null when out of memory.
    ReportColumnC* AddColumn(int type, const char* header, int alignment, int width, int maxLines);
    // Type of column id, 0 when there is no such column.
    int ColumnType(int id) const;
    // Id of the column at list position pos counted from the newest, -1 past the end.
    int ColumnIdAt(int pos) const;
    ReportColumnC* Column(int id) const;
    int ColumnCount() const { return columns_.Count(); }
    int LinesPerPage() const { return linesPerPage_; }
    int LineWidth() const { return lineWidth_; }

private:
    LinkedListC<ReportColumnC*> columns_;
    int linesPerPage_;
    int lineWidth_;
    int nextId_ = 0;
};
