#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "ColumnWidthRows.h"
#include "PrintedTable.h"

class QPaintDevice;
class QPainter;
class QPalette;
class QTextDocument;

// A list's table laid out for the pages of a printer or a PDF writer inside a
// margin: each page draws its slice of the table into the body and its
// number under the body. The pages are those of the whole table laid out as
// one text, but only a number of rows is laid out at a time, so that a print
// needs no more memory for a million rows than for a thousand: each part
// carries the rows that decide the column widths, and starts with its first
// row where that row stands on its page in the whole table.
class PrintedPages {
public:
    PrintedPages(QPaintDevice& device, int margin, const QFont& font, const PrintedTable& table, int rowsAtOnce = 500);
    ~PrintedPages();

    PrintedPages(const PrintedPages&) = delete;
    PrintedPages& operator=(const PrintedPages&) = delete;

    // Asked before each step of the layout (a number of rows measured, a
    // part laid out): takes input and tells whether the print goes on. None
    // by default: it goes on.
    void setGoesOn(std::function<bool()> ask) { goesOn = std::move(ask); }

    // Lays out the table as far as the page, numbered from 1; the pages are
    // asked for in order. False past the last page, and when a step said
    // stop (stopped).
    bool layOut(int page);
    bool stopped() const { return stop; }
    // How far the layout is: the rows whose widths were measured in its
    // first pass, and the rows laid out for pages since.
    int rowsMeasured() const { return widths.measured(); }
    int rowsLaidOut() const { return last ? table.rowCount() : next.row; }
    // Draws a page that layOut gave onto the painter's current sheet.
    void draw(QPainter& painter, int page, const QPalette& palette) const;

private:
    // Where rows stand in a laid-out part, measured once on tiny tables.
    struct Geometry {
        double firstRow = 0;     // the top of a table's first row, and of a row that starts a page
        double spacedRow = 0;    // the top of the row after a spacer row of kSpacerLine
        double spacerScale = 0;  // device pixels of a spacer row per unit of its line height
        double tail = 0;         // from the bottom of a table's last row to the end of the text
    };
    // What the next part starts with.
    struct Start {
        int row = 0;
        double top = -1;     // its row's top on its first page; below 0: the header row comes first
        int base = 0;        // the pages before the part's first page
        int firstShown = 0;  // the part's first page not printed from an earlier part
    };

    bool layOutNext();
    void show(std::unique_ptr<QTextDocument> part, int lastPage, double rowsEnd);
    void showLast(std::unique_ptr<QTextDocument> part, int lastRow);
    void showUpTo(std::unique_ptr<QTextDocument> part, int first, int open);
    bool measureWidths();
    void measureGeometry();
    std::unique_ptr<QTextDocument> newDocument(const QString& rows) const;
    QString leadingRow() const;
    int pageOf(double y) const;
    // False once a step said stop.
    bool stepGoesOn();

    QPaintDevice& device;
    QRect body;
    QFont font;
    PrintedTable table;
    int rowsAtOnce;
    ColumnWidthRows widths;
    QString widthRows;  // the table rows of ColumnWidthRows, once measured
    bool measured = false;
    Geometry geometry;
    Start next;
    std::unique_ptr<QTextDocument> document;  // the part laid out last
    int base = 0;                             // the pages before its first page
    int lastShown = -1;                       // its last page that is printed from it, counted from 0
    double cut = 0;                           // where its rows end; the rest are the width rows
    bool last = false;                        // it holds the table's last row
    bool stop = false;
    std::function<bool()> goesOn;
};
