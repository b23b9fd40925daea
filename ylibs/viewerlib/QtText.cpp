/*
 * Converts text between StringC and QString as UTF-8; General looks it up in the "QObject"
 * context, keeping untranslated text unchanged.
 */
#include "viewerlib/QtText.h"

#include <QCoreApplication>

QString FromStringC(const StringC& text) { return QString::fromUtf8(text.CStr()); }

StringC ToStringC(const QString& text) { return StringC(text.toUtf8().constData()); }

QString General(const char* text) { return QCoreApplication::translate("QObject", text); }

QString General(const StringC& text) { return General(text.CStr()); }
