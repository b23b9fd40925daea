#pragma once

#include <QString>

#include "foundation/StringC.h"

// The UTF-8 texts of the plain C++ classes as Qt strings, and back.
QString FromStringC(const StringC& text);
StringC ToStringC(const QString& text);

// Texts from the database pass through the general context, so that a
// catalogue can translate them too.
QString General(const char* text);
QString General(const StringC& text);
