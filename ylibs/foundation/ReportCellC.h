#pragma once

#include "foundation/PagedArrayC.h"
#include "foundation/ReportTypes.h"
#include "foundation/StringC.h"

// One value of a report row with its text wrapped to the column width.
class ReportCellC {
public:
    explicit ReportCellC(const char* text);
    explicit ReportCellC(int number);
    explicit ReportCellC(double real);
    explicit ReportCellC(bool value);
    virtual ~ReportCellC() = default;

    ReportCellC(const ReportCellC&) = delete;
    ReportCellC& operator=(const ReportCellC&) = delete;

    int ColumnId() const { return columnId_; }
    void SetColumnId(int id) { columnId_ = id; }
    int Type() const { return type_; }
    StringC ToString() const;

    // Wrapped line n for a column of the given width; "" past the last line.
    const StringC& Line(int n, int width);
    // Non-empty wrapped lines before the first empty one, at most maxLines when positive.
    int LineCount(int width, int maxLines);

private:
    bool CutLine(const StringC& text, int maxLength, StringC& line);

    int columnId_ = -1;
    int type_;
    StringC text_;
    int consumed_ = 0;
    PagedArrayC<StringC> lines_;
    double value_ = 0;
};
