#include "viewerlib/PlainTextBox.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include "viewerlib/BoxText.h"

namespace {

constexpr int kRunMost = 40;  // graphemes between two places where a line may wrap
const QChar kBreak(0x200B);   // zero width space: a place to wrap that shows nothing

// The box wraps its text only where a line may break; a longer run without
// such a place (a name without blanks) would run past the box's edge, and
// with it the "…" of a cut. Such a run gets a place to wrap after every
// kRunMost graphemes.
QString Wrappable(const QString& text) {
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    QString out;
    qsizetype from = 0;
    int run = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        out += QStringView(text).mid(from, at - from);
        from = at;
        breaks.setPosition(at);
        if (breaks.isAtBoundary()) {
            run = 0;
        } else if (++run == kRunMost) {
            out += kBreak;
            run = 0;
        }
    }
    return out;
}

}  // namespace

PlainTextBox::PlainTextBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                           QWidget* parent)
    : QMessageBox(icon, title, Wrappable(BoxText(text)), buttons, parent) {
    setTextFormat(Qt::PlainText);
}
