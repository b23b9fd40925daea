#pragma once

#include <vector>

// Column widths of a text-table report and whether they fit the line.
struct ReportColumnFit {
    std::vector<int> widths;
    bool fits = true;  // the widths add up to at most the line width
};

// Each column is as wide as its longest text, at most maxColumnWidth. When
// the columns are wider than maxLineWidth together, each column wider than
// minColumnWidth shrinks by the same ratio, but not below minColumnWidth;
// narrower columns keep their width. A column with text keeps at least one
// character; an empty one stays 0 (the table then makes it as wide as its
// header).
ReportColumnFit fitReportColumns(const std::vector<int>& longestTexts, int maxColumnWidth, int minColumnWidth,
                                 int maxLineWidth);
