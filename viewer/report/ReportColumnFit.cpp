/*
 * Fits column widths to a line by capping each one, scaling down the wider ones if the sum is too
 * large, then adding them up again for the verdict.
 */
#include "report/ReportColumnFit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The 0LL start makes the sum run in long long, so many wide columns cannot overflow int.
long long Sum(const std::vector<int>& widths) { return std::accumulate(widths.begin(), widths.end(), 0LL); }

}  // namespace

ReportColumnFit fitReportColumns(const std::vector<int>& longestTexts, int maxColumnWidth, int minColumnWidth,
                                 int maxLineWidth) {
    ReportColumnFit fit;
    for (int longest : longestTexts) {
        const int width = std::min(longest, maxColumnWidth);
        fit.widths.push_back(longest > 0 ? std::max(width, 1) : 0);
    }
    const long long total = Sum(fit.widths);
    if (total > maxLineWidth && total > 0) {
        const double ratio = static_cast<double>(maxLineWidth) / static_cast<double>(total);
        for (int& width : fit.widths) {
            if (width <= minColumnWidth) continue;
            // With widths 100, 50 and 3, a line of 80 and a minimum of 3, the ratio 80/153 gives
            // 52, 26 and 3: 81, so fits is false.
            const int shrunk = static_cast<int>(std::floor(width * ratio));
            width = std::max({shrunk, minColumnWidth, 1});
        }
    }
    fit.fits = Sum(fit.widths) <= maxLineWidth;
    return fit;
}
