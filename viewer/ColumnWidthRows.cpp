/*
 * Finds the rows that decide a table's column widths without laying out the whole table at once.
 * Each call of measure puts the next rows into a temporary document, measures their cells and
 * keeps, for each column, the largest of four widths and the row it came from. The position in
 * next carries over between calls, starting at the header. The caller repeats measure until it
 * returns false and then asks rows for the result.
 */
#include "ColumnWidthRows.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>

namespace {

// The line width at which the engine measures a cell: its largest width.
constexpr double kUnbounded = 8388607 / 64.0;

// The widest word and the widest line of a cell's text, wrapped as the option says.
std::array<double, 2> Measure(const QTextTableCell& cell, QTextOption option) {
    std::array<double, 2> widths{};
    // A cell may hold several paragraphs; the widest one counts.
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        QTextLayout* layout = block.layout();
        option.setTextDirection(block.textDirection());
        option.setTabs(block.blockFormat().tabPositions());
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
            line.setLineWidth(kUnbounded);
        layout->endLayout();
        widths[0] = std::max(widths[0], layout->minimumWidth());
        widths[1] = std::max(widths[1], layout->maximumWidth());
        // Drops the lines again, as the same block is laid out a second time with the other wrap
        // mode.
        layout->clearLayout();
    }
    return widths;
}

}  // namespace

// Table and device are kept by reference and must outlive this object; the font is copied.
ColumnWidthRows::ColumnWidthRows(const PrintedTable& table, QPaintDevice& device, const QFont& font)
    : table(table), device(device), font(font), columns(table.columnCount()) {}

// With 25 rows and steps of 10, the calls take the header with rows 0 to 9, then 10 to 19, then 20
// to 24, and the fourth returns false. An empty table still has its header measured by the first
// call. The count must be positive, as 0 after the header would look like the end.
bool ColumnWidthRows::measure(int rows) {
    const int first = std::max(next, 0);
    const int end = std::min(table.rowCount(), first + rows);
    if (next != kHeader && first >= end) return false;
    QString html = next == kHeader ? table.headerRow() : QString();
    for (int row = first; row < end; ++row) html += table.row(row);
    QTextDocument document;
    document.setDefaultFont(font);
    document.setHtml(PrintedTable::table(html));
    // Laid out by hand, cell by cell, not as a page: only the widths are wanted.
    document.setPageSize(QSizeF(0, 0));
    // Set before measuring, so that the fonts have the device's metrics and not the screen's.
    document.documentLayout()->setPaintDevice(&device);
    const auto* layout = qobject_cast<QTextTable*>(document.rootFrame()->childFrames().value(0));
    QTextOption anywhere = document.defaultTextOption();
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    for (int r = 0; layout != nullptr && r < layout->rows(); ++r) {
        const int row = next == kHeader ? r - 1 : first + r;
        for (int column = 0; column < layout->columns(); ++column) {
            const QTextTableCell cell = layout->cellAt(r, column);
            const auto atBounds = Measure(cell, document.defaultTextOption());
            const auto atAnywhere = Measure(cell, anywhere);
            const std::array<double, kMeasures> widths{atBounds[0], atBounds[1], atAnywhere[0], atAnywhere[1]};
            Widest& widest = columns[column];
            for (int measure = 0; measure < kMeasures; ++measure) {
                // On a tie the earlier row stays. A column with nothing wider than 0 keeps
                // kHeader.
                if (widths[measure] <= widest.width[measure]) continue;
                widest.width[measure] = widths[measure];
                widest.row[measure] = row;
            }
        }
    }
    // Changed only now, since the loop above still tells the header's batch by the old value.
    next = end;
    return true;
}

std::vector<int> ColumnWidthRows::rows() const {
    std::vector<int> found{kHeader};
    for (const Widest& widest : columns) found.insert(found.end(), widest.row.begin(), widest.row.end());
    // Sorting puts kHeader, -1, in front and brings equal rows together, which unique needs. Five
    // columns give at most 1 + 5 * 4 = 21 rows.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}
