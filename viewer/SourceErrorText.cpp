/*
 * Builds the message through SourceError::Text, whose callback looks up templates marked as
 * translated in the "SourceError" context.
 */
#include "SourceErrorText.h"

#include <QCoreApplication>

QString SourceErrorText(const SourceError& error) {
    return QString::fromStdString(error.Text([](const SourceError::Template& row) {
        if (!row.translated) return std::string(row.english);
        return QCoreApplication::translate("SourceError", row.english).toStdString();
    }));
}
