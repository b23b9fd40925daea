#include "SourceFailureBox.h"

#include <initializer_list>

#include "SourceErrorText.h"
#include "viewerlib/BoxText.h"
#include "viewerlib/PlainTextBox.h"
#include "viewerlib/QtText.h"

namespace {

// Fills each "%1" of the text with the next value, in order; a value is
// never scanned for markers itself.
QString FillByPosition(const QString& text, std::initializer_list<QString> values) {
    QString result;
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%1"), from);
        if (at < 0) break;
        result += text.mid(from, at - from) + value;
        from = at + 2;
    }
    return result + text.mid(from);
}

}  // namespace

bool SourceFailureBox::ask(QWidget* parent, const LogSession::FailedSource& failed) {
    PlainTextBox box(QMessageBox::Critical, tr("ERROR"), text(failed), QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

QString SourceFailureBox::text(const LogSession::FailedSource& failed) {
    // Name and error are cut apart (a path may be megabytes long); the box
    // cuts the whole text once more, to its limits of lines and characters.
    const QString name = BoxText(FromStringC(failed.name));
    const QString error = BoxText(SourceErrorText(failed.error));
    switch (failed.kind) {
    case LogSession::Kind::File:
        return FillByPosition(
            tr("There was an errors during reading Tavo log source: %1.\r\n Error: %1\r\n Do you want to continue?"),
            {name, error});
    case LogSession::Kind::Odbc:
        if (failed.connecting) {
            return tr("Error connecting to database. Datasource: %1, user: %2 .\nError: %3\n Do you want to "
                      "continue?")
                .arg(name, BoxText(FromStringC(failed.user)), error);
        }
        return tr("There was an errors during reading Ordo Host log source:%1 .\r\nError: %2\r\n Do you want to "
                  "continue?")
            .arg(name, error);
    case LogSession::Kind::Journal:
        break;
    }
    return tr("There was an errors during reading System Event Log source.\r\n Error: %1\r\n Do you want to continue?")
        .arg(error);
}
