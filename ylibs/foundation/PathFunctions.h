#pragma once

#include <functional>
#include <string>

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
// The file that name stands for: its symbolic links followed to the end,
// each text read from its link's own folder; the file need not exist. A link
// for which stopAt holds ends the walk there. False for a loop (ELOOP, past
// the kernel's own 40 links) or a link that cannot be read, errno set.
bool FollowLinks(const std::string& name, std::string& target,
                 const std::function<bool(const std::string& link)>& stopAt = {});
