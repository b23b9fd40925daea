#include "PrintedPages.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <limits>

namespace {

// Device pixels between the bottom of a page's body and the top of its number.
constexpr int kPageNumberGap = 10;
// The line height of the spacer rows that the geometry is measured with.
constexpr double kSpacerLine = 100;
constexpr double kNoCut = std::numeric_limits<double>::max();

struct Extent {
    double top = std::numeric_limits<double>::max();
    double bottom = std::numeric_limits<double>::lowest();
};

// The table of a part; none when the list shows no column.
const QTextTable* TableOf(const QTextDocument& document) {
    return qobject_cast<const QTextTable*>(document.rootFrame()->childFrames().value(0));
}

// The top of a table row's highest text and the bottom of its lowest, in the document.
Extent ExtentOf(const QTextDocument& document, const QTextTable& table, int row) {
    Extent extent;
    for (int column = 0; column < table.columns(); ++column) {
        const QTextTableCell cell = table.cellAt(row, column);
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            const QRectF rect = document.documentLayout()->blockBoundingRect(it.currentBlock());
            extent.top = std::min(extent.top, rect.top());
            extent.bottom = std::max(extent.bottom, rect.bottom());
        }
    }
    return extent;
}

// A row of empty cells whose lines are lineHeight high: the row after it
// starts lower by as much as the spacer takes.
QString SpacerRow(int columns, double lineHeight) {
    const QString cell =
        QStringLiteral("<TD style=\"-qt-line-height-type: fixed; line-height: %1px\"></TD>").arg(lineHeight, 0, 'g', 17);
    return "<TR>" + cell.repeated(columns) + "</TR>";
}

}  // namespace

PrintedPages::PrintedPages(QPaintDevice& device, int margin, const QFont& font, const PrintedTable& table, int rowsAtOnce)
    : device(device),
      body(margin, margin, device.width() - 2 * margin, device.height() - 2 * margin),
      font(font),
      table(table),
      rowsAtOnce(rowsAtOnce),
      widths(this->table, device, font) {}

PrintedPages::~PrintedPages() = default;

bool PrintedPages::layOut(int page) {
    while (!stop && (!document || page > base + lastShown + 1)) {
        if (last || !layOutNext()) return false;
    }
    return !stop;
}

// Lays out the next part: from the row that the last part left off at, as
// many rows as complete at least one page.
bool PrintedPages::layOutNext() {
    if (!measured && !measureWidths()) return false;
    const int rows = table.rowCount();
    for (int count = rowsAtOnce;; count *= 2) {
        if (!stepGoesOn()) return false;
        const int end = std::min(rows, next.row + count);
        QString html = leadingRow();
        const int first = html.isEmpty() ? 0 : 1;  // the table row of next.row
        for (int row = next.row; row < end; ++row) html += table.row(row);
        std::unique_ptr<QTextDocument> part = newDocument(html + widthRows);
        const QTextTable* layout = TableOf(*part);
        const int lastRow = first + end - next.row - 1;
        if (layout == nullptr || end == rows) {
            showLast(std::move(part), lastRow);
            return true;
        }
        // The first page that rows after the part may reach; when the part
        // completes no page, more rows are laid out at once.
        const int open = pageOf(ExtentOf(*part, *layout, lastRow).bottom);
        if (open > next.firstShown) {
            showUpTo(std::move(part), first, open);
            return true;
        }
    }
}

void PrintedPages::show(std::unique_ptr<QTextDocument> part, int lastPage, double rowsEnd) {
    document = std::move(part);
    base = next.base;
    lastShown = lastPage;
    cut = rowsEnd;
}

// The last part has as many pages as the whole table's text would fill; the
// width rows below its rows are cut off.
void PrintedPages::showLast(std::unique_ptr<QTextDocument> part, int lastRow) {
    last = true;
    const QTextTable* layout = TableOf(*part);
    if (layout == nullptr) {
        const int pages = part->pageCount();
        show(std::move(part), pages - 1, kNoCut);
        return;
    }
    const double bottom = ExtentOf(*part, *layout, lastRow).bottom;
    const double rowsEnd = ExtentOf(*part, *layout, lastRow + 1).top;
    show(std::move(part), pageOf(bottom + geometry.tail), rowsEnd);
}

// Shows the part's pages before the open one; the next part starts with the
// first row that reaches that page, where that row stands on its first page.
void PrintedPages::showUpTo(std::unique_ptr<QTextDocument> part, int first, int open) {
    const QTextTable& layout = *TableOf(*part);
    int row = next.row;
    Extent start = ExtentOf(*part, layout, first);
    while (pageOf(start.bottom) < open) {
        ++row;
        start = ExtentOf(*part, layout, first + row - next.row);
    }
    const int startPage = pageOf(start.top);
    show(std::move(part), open - 1, kNoCut);
    next = {row, start.top - startPage * static_cast<double>(body.height()), base + startPage, open - startPage};
}

bool PrintedPages::measureWidths() {
    do {
        if (!stepGoesOn()) return false;
    } while (widths.measure(rowsAtOnce));
    for (int row : widths.rows()) widthRows += row == ColumnWidthRows::kHeader ? table.headerRow() : table.row(row);
    measureGeometry();
    measured = true;
    return true;
}

void PrintedPages::measureGeometry() {
    const QString header = table.headerRow();
    const std::unique_ptr<QTextDocument> plain = newDocument(header);
    const std::unique_ptr<QTextDocument> spaced = newDocument(SpacerRow(table.columnCount(), kSpacerLine) + header);
    const std::unique_ptr<QTextDocument> doubled =
        newDocument(SpacerRow(table.columnCount(), 2 * kSpacerLine) + header);
    if (TableOf(*plain) == nullptr) return;
    const Extent row = ExtentOf(*plain, *TableOf(*plain), 0);
    geometry.firstRow = row.top;
    geometry.tail = plain->documentLayout()->documentSize().height() - row.bottom;
    geometry.spacedRow = ExtentOf(*spaced, *TableOf(*spaced), 1).top;
    geometry.spacerScale = (ExtentOf(*doubled, *TableOf(*doubled), 1).top - geometry.spacedRow) / kSpacerLine;
}

std::unique_ptr<QTextDocument> PrintedPages::newDocument(const QString& rows) const {
    auto part = std::make_unique<QTextDocument>();
    part->setDefaultFont(font);
    part->documentLayout()->setPaintDevice(&device);
    // Paged before the text goes in, so that it is never laid out unpaged.
    part->setPageSize(body.size());
    part->setHtml(PrintedTable::table(rows));
    return part;
}

// The row a part starts with: the header for the first; for a later one
// whose first row does not start its page, a spacer that puts the row where
// it stands on that page.
QString PrintedPages::leadingRow() const {
    if (next.top < 0) return table.headerRow();
    if (next.top == geometry.firstRow) return QString();
    return SpacerRow(table.columnCount(), kSpacerLine + (next.top - geometry.spacedRow) / geometry.spacerScale);
}

int PrintedPages::pageOf(double y) const { return static_cast<int>(y / body.height()); }

bool PrintedPages::stepGoesOn() {
    stop = stop || (goesOn && !goesOn());
    return !stop;
}

void PrintedPages::draw(QPainter& painter, int page, const QPalette& palette) const {
    const double height = body.height();
    const double top = (page - base - 1) * height;
    const double shown = std::min(height, cut - top);
    if (shown > 0) {
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette;
        context.clip = QRectF(0, top, body.width(), shown);
        painter.save();
        painter.translate(body.left(), body.top() - top);
        painter.setClipRect(context.clip);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const QString number = QString::number(page);
    painter.drawText(body.right() - metrics.horizontalAdvance(number),
                     body.bottom() + metrics.ascent() + kPageNumberGap, number);
}
