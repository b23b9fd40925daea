#include "viewerlib/BoxText.h"

#include <QStringView>

namespace {

constexpr qsizetype kLineMost = 300;     // characters of one line
constexpr qsizetype kLineHead = 200;     // of which the start keeps this many
constexpr qsizetype kLinesMost = 40;     // lines of the whole text
constexpr qsizetype kLinesHead = 30;     // of which the first lines keep this many
const QChar kEllipsis(0x2026);

// A cut never parts the two halves of a surrogate pair.
qsizetype KeepPair(QStringView text, qsizetype at) {
    return at > 0 && at < text.size() && text[at].isLowSurrogate() ? at - 1 : at;
}

void AppendLine(QString& out, QStringView line) {
    if (line.size() <= kLineMost) {
        out += line;
        return;
    }
    const qsizetype head = KeepPair(line, kLineHead);
    const qsizetype tail = KeepPair(line, line.size() - (kLineMost - kLineHead - 1));
    out += line.left(head);
    out += kEllipsis;
    out += line.mid(tail);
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
