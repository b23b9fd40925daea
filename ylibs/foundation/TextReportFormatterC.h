#pragma once

#include "foundation/ReportFormatterC.h"

class ReportColumnC;

// Indexes of the border settings of TextReportFormatterC.
enum TextReportBorder {
    BORDER_TOP_LEFT = 0,
    BORDER_TOP_RIGHT = 1,
    BORDER_TOP_JUNCTION = 2,
    BORDER_MIDDLE_LEFT = 3,
    BORDER_MIDDLE_RIGHT = 4,
    BORDER_MIDDLE_JUNCTION = 5,
    BORDER_BOTTOM_LEFT = 6,
    BORDER_BOTTOM_RIGHT = 7,
    BORDER_BOTTOM_JUNCTION = 8,
    BORDER_SINGLE_LINE = 9,    // 0: single lines are not drawn
    BORDER_DOUBLE_LINE = 10,   // 0: double lines are not drawn
    BORDER_COLUMN_SEPARATOR = 11,
    BORDER_FORM_FEED = 12,     // else new lines fill the page
    BORDER_PAGE_NUMBERS = 13,
    BORDER_HEADER = 14,
    BORDER_SETTING_COUNT = 15,
};

// Border line positions.
enum TextReportLine { LINE_TOP = 0, LINE_MIDDLE = 1, LINE_BOTTOM = 2 };

// Plain-text renderer: borders, column separators, header row, page breaks, "Page %d" lines.
class TextReportFormatterC : public ReportFormatterC {
public:
    TextReportFormatterC(const ReportTableC* table, FILE* out, bool intoString);

    void SetDefaultBorders();
    void SetBorder(int index, int value);
    int Border(int index) const;

protected:
    void PrintRow(ReportRowC* row) override;
    void PrintHeader(const ReportTableC* table) override;
    void EndPage() override;
    void NewLine() override;
    int PageNumber(int page, int position, bool print) override;

private:
    void BorderLine(int position, bool doubleLine);
    void FormatCell(ReportCellC* cell, const ReportColumnC* column, int line);
    // Prints lines 0..height-1 of the cells that cellOf gives for each column.
    template <typename CellOf>
    void PrintLines(int height, CellOf cellOf);

    int borders_[BORDER_SETTING_COUNT];
};
