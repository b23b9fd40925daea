#include "SourceErrorText.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace {

// As the sources write them; "%n" stands for a value.
const char* const kErrors[] = {
    QT_TRANSLATE_NOOP("SourceError", "The log \"%1\" does not fit in memory."),
    QT_TRANSLATE_NOOP("SourceError", "The read was stopped."),
    QT_TRANSLATE_NOOP("SourceError", "Not a regular file"),
    QT_TRANSLATE_NOOP("SourceError", "Error parsing log file on line %1. The line holds NUL bytes."),
    QT_TRANSLATE_NOOP("SourceError", "The journal was not read to its end."),
    QT_TRANSLATE_NOOP("SourceError", "The journal could not be read to its end: %1."),
    QT_TRANSLATE_NOOP("SourceError", "The journal \"%1\" holds %2 entries; %3 of them could be read."),
    QT_TRANSLATE_NOOP("SourceError", "The journal file \"%1\" is truncated or damaged."),
    QT_TRANSLATE_NOOP("SourceError", "Error reading System Event Log."),
    QT_TRANSLATE_NOOP("SourceError", "out of memory"),
};

struct KnownError {
    const char* english;
    QRegularExpression pattern;  // captures what comes before, then each value
};

// The English text as a pattern at the end of the error: its values match
// anything, what stands before it is kept.
QRegularExpression PatternOf(const QString& english) {
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    QString pattern = QStringLiteral("^(.*?)");
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(english); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        pattern += QRegularExpression::escape(english.mid(from, match.capturedStart() - from)) + "(.*)";
        from = match.capturedEnd();
    }
    pattern += QRegularExpression::escape(english.mid(from)) + "\\z";
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

const std::vector<KnownError>& KnownErrors() {
    static const std::vector<KnownError> known = [] {
        std::vector<KnownError> errors;
        for (const char* english : kErrors) errors.push_back({english, PatternOf(QString::fromUtf8(english))});
        return errors;
    }();
    return known;
}

// What stands before a known error may end in one itself: a source's error
// followed by its cause, as in "Error reading System Event Log. " + the cause.
QString TextBefore(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return SourceErrorText(text.left(end)) + text.mid(end);
}

}  // namespace

QString SourceErrorText(const QString& error) {
    for (const KnownError& known : KnownErrors()) {
        const QRegularExpressionMatch match = known.pattern.match(error);
        if (!match.hasMatch()) continue;
        QString text = QCoreApplication::translate("SourceError", known.english);
        const QStringList values = match.capturedTexts().mid(2);
        // Filled in one pass: a value is never read for markers itself.
        switch (values.size()) {
            case 0: break;
            case 1: text = text.arg(values[0]); break;
            case 2: text = text.arg(values[0], values[1]); break;
            default: text = text.arg(values[0], values[1], values[2]); break;
        }
        return TextBefore(match.captured(1)) + text;
    }
    return error;
}
