#pragma once

#include <string>

#include "foundation/StringC.h"

// Text read from outside (log files, the journal, database columns) as the
// viewer holds it: UTF-8 as it stands, otherwise every byte read as ISO 8859-1.
// The data need not end with a NUL; the text ends at the first NUL byte.
StringC TextFromBytes(const char* data, int length);

// The first `chars` characters of TextFromBytes(data, length), for data
// without a NUL byte: the whole text decides how it is read, only what is
// kept is converted.
StringC TextHeadFromBytes(const char* data, int length, int chars);

bool IsValidUtf8(const char* text, int length);

// Each byte read as ISO 8859-1.
std::string Latin1ToUtf8(const char* text, int length);
