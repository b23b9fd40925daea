#include "PrintedPages.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>

namespace {

// Device pixels between the bottom of a page's body and the top of its number.
constexpr int kPageNumberGap = 10;

}  // namespace

PrintedPages::PrintedPages(QPrinter& printer, int margin, const QFont& font, const QString& html)
    : body(margin, margin, printer.width() - 2 * margin, printer.height() - 2 * margin) {
    document.setDefaultFont(font);
    document.documentLayout()->setPaintDevice(&printer);
    // Paged before the text goes in, so that it is never laid out unpaged;
    // a table row that would cross a page break starts the next page.
    document.setPageSize(body.size());
    document.setHtml(html);
}

void PrintedPages::draw(QPainter& painter, int page, const QPalette& palette) const {
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette;
    context.clip = QRectF(0, (page - 1) * body.height(), body.width(), body.height());
    painter.save();
    painter.translate(body.left(), body.top() - context.clip.top());
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
    const QFontMetrics metrics = painter.fontMetrics();
    const QString number = QString::number(page);
    painter.drawText(body.right() - metrics.horizontalAdvance(number),
                     body.bottom() + metrics.ascent() + kPageNumberGap, number);
}
