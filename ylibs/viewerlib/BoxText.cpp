#include "viewerlib/BoxText.h"

#include <QStringView>
#include <QTextBoundaryFinder>

namespace {

constexpr qsizetype kLineMost = 300;     // characters of one line
constexpr qsizetype kLineHead = 200;     // of which the start keeps this many
constexpr qsizetype kLineTail = kLineMost - kLineHead - 1;
constexpr qsizetype kLinesMost = 40;     // lines of the whole text
constexpr qsizetype kLinesHead = 30;     // of which the first lines keep this many
constexpr qsizetype kContext = 32;       // characters before the tail's cut that decide its grapheme
const QChar kEllipsis(0x2026);

// The cuts fall between graphemes, so that no accent or half of a surrogate
// pair lands on the "…"; each moves inward, so that a cut never grows. The
// finders read a few characters around a cut, not a line of megabytes.
qsizetype HeadEnd(QStringView line) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.left(kLineHead + 1));
    finder.setPosition(kLineHead);
    return finder.isAtBoundary() ? kLineHead : finder.toPreviousBoundary();
}

qsizetype TailStart(QStringView line) {
    const qsizetype at = line.size() - kLineTail;
    const qsizetype from = at - kContext;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.mid(from));
    finder.setPosition(at - from);
    return from + (finder.isAtBoundary() ? at - from : finder.toNextBoundary());
}

void AppendLine(QString& out, QStringView line) {
    if (line.size() <= kLineMost) {
        out += line;
        return;
    }
    out += line.left(HeadEnd(line));
    out += kEllipsis;
    out += line.mid(TailStart(line));
}

}  // namespace

QString BoxText(const QString& text) {
    const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
    QString out;
    qsizetype index = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = text.size();
        const bool kept = index < kLinesHead || index >= lines - (kLinesMost - kLinesHead - 1) || lines <= kLinesMost;
        if (kept) {
            AppendLine(out, QStringView(text).mid(start, end - start));
            if (end < text.size()) out += QLatin1Char('\n');
        } else if (index == kLinesHead) {
            out += kEllipsis;
            out += QLatin1Char('\n');
        }
        ++index;
        start = end + 1;
    }
    return out;
}
