#pragma once

#include <sys/stat.h>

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
// The folder of a file's path: "." for a name without one, "/" for a file of
// the root.
std::string FolderOf(const std::string& path);
// Puts the folder's entries (a file just made or renamed there) on the disk;
// false with errno set where it could not be opened or synced.
bool SyncFolder(const std::string& folder);
// What a sticky folder that others may write (as /tmp) refuses, as the
// system's link protections do where they are on, applied here whatever the
// machine's settings: a link or a regular file there whose owner is neither
// the user nor the folder's owner is not followed, or not replaced.
enum class PathRefusal {
    None,
    ForeignLink,  // such a link is not followed
    ForeignFile,  // such a file is not replaced
};
// The refusal for path, whose lstat is info.
PathRefusal SharedFolderRefusal(const std::string& path, const struct stat& info);
// The file that name stands for: its symbolic links followed to the end,
// each text read from its link's own folder; the file need not exist. A link
// for which stopAt holds ends the walk there. False for a loop (ELOOP, past
// the kernel's own 40 links) or a link that cannot be read, errno set; false
// too, with errno EACCES and refusal set, for a link on the way or a regular
// file at its end that SharedFolderRefusal refuses: target is then its name.
bool FollowLinks(const std::string& name, std::string& target, PathRefusal& refusal,
                 const std::function<bool(const std::string& link)>& stopAt = {});
