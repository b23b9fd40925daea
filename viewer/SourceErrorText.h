#pragma once

#include <QString>

// A log source's error in the user's language. The sources are plain C++ and
// write their errors in English; a text that ends in one of the errors known
// here has that part translated through the catalogue, its values kept. What
// stands before it is read the same way (a source's error before its cause);
// the rest, and any other text, stays as it is.
QString SourceErrorText(const QString& error);
