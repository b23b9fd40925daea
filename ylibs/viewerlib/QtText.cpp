#include "viewerlib/QtText.h"

QString FromStringC(const StringC& text) { return QString::fromUtf8(text.CStr()); }

StringC ToStringC(const QString& text) { return StringC(text.toUtf8().constData()); }
