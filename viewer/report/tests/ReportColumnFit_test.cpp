/*
 * Checks fitReportColumns against a table of longest texts and limits, comparing both the widths
 * and the flag it returns.
 */
#include "report/ReportColumnFit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FitCase {
    const char* name;
    std::vector<int> longest;
    int maxColumn;
    int minColumn;
    int maxLine;
    std::vector<int> widths;
    // False where the widths still add up to more than maxLine, as columns shrink no further than
    // their lower bound.
    bool fits;
};

TEST(ReportColumnFitTest, WidthsFollowTheLimits) {
    // Together 400 wide: an even share of a 100 line would be 5 each, but the minimum of 10 holds
    // them at 200.
    const std::vector<int> twenty(20, 20);
    const FitCase cases[] = {
        {"the longest texts up to the column limit", {300, 50, 2}, 200, 3, 2000, {200, 50, 2}, true},
        // 252 shrinks by 100/252; the column at the minimum keeps its width.
        {"shrunk to the line", {300, 50, 2}, 200, 3, 100, {79, 19, 2}, true},
        {"the minimum wins over the line", twenty, 200, 10, 100, std::vector<int>(20, 10), false},
        {"an empty column stays empty", {0, 10}, 200, 3, 5, {0, 5}, true},
        {"a column with text keeps one character", {100, 100}, 200, 0, 1, {1, 1}, false},
        {"no columns", {}, 200, 3, 2000, {}, true},
        {"exactly the line width", {60, 40}, 200, 3, 100, {60, 40}, true},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportColumnFit fit = fitReportColumns(c.longest, c.maxColumn, c.minColumn, c.maxLine);
        EXPECT_EQ(fit.widths, c.widths);
        EXPECT_EQ(fit.fits, c.fits);
    }
}

}  // namespace
