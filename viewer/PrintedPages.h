#pragma once

#include <QRect>
#include <QTextDocument>

class QFont;
class QPainter;
class QPalette;
class QPrinter;

// An HTML text laid out for a printer's pages inside a margin: each page
// draws its slice of the text into the body and its number under the body.
class PrintedPages {
public:
    PrintedPages(QPrinter& printer, int margin, const QFont& font, const QString& html);

    int count() const { return document.pageCount(); }
    // Draws the page, numbered from 1, onto the painter's current sheet.
    void draw(QPainter& painter, int page, const QPalette& palette) const;

private:
    QRect body;
    QTextDocument document;
};
