#pragma once

#include <QString>

#include "sources/SourceError.h"

// A log source's error in the user's language: each template the catalogue
// translates is its German, the others stand as written; the values are
// filled as they come.
QString SourceErrorText(const SourceError& error);
