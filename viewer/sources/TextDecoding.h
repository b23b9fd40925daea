#pragma once

#include <string>

#include "foundation/StringC.h"

// Text read from outside (log files, the journal, database columns) as the
// viewer holds it: UTF-8 as it stands, otherwise every byte read as ISO 8859-1.
// The data need not end with a NUL; the text ends at the first NUL byte.
StringC TextFromBytes(const char* data, int length);

bool IsValidUtf8(const char* text, int length);

// The length without a UTF-8 sequence that the end cuts short, as a value cut
// by its buffer may end.
int WithoutCutSequence(const char* text, int length);

// Each byte read as ISO 8859-1.
std::string Latin1ToUtf8(const char* text, int length);
