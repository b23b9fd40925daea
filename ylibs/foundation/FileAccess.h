#pragma once

#include <sys/stat.h>

// Who may do what with a file written under a new name that then takes the
// place of another, or of none: set on the new file, fd, while it is still
// private to the process. A failing call leaves its errno behind.

// The file replaced, old (its stat info), passes on its owner and group where
// the process may, or its group alone, its mode (the set-user and set-group
// bits only where either is kept), its ACL and its extended attributes (all
// but those /etc/xattr.conf leaves out). False when the mode, the ACL or an
// attribute could not be kept, as for an old file that may not be read and
// has attributes to copy.
bool KeepFileAccess(int fd, const char* old, const struct stat& info);

// What a file that fopen made in folder would get: the folder's default ACL,
// else the mode 0666 less the process's mask.
bool GiveNewFileAccess(int fd, const char* folder);
