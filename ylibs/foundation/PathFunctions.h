#pragma once

#include "foundation/StringC.h"

// $TMPDIR, else $TMP, else "/tmp" (an empty variable counts as unset).
StringC TempDirectory();
// Makes a new empty file (mode 0600) in $TMPDIR, else /tmp, whose name begins
// with prefix, and returns its path; empty when none could be made.
StringC TempFileName(const char* prefix);
// Creates every missing directory of path (mode 0700), splitting at "/".
// Existing levels are left as they are; false at the first level that cannot
// be made, which keeps the levels already made.
bool MakePath(StringC path);
