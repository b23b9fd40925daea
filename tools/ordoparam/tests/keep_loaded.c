/* Preloaded into a program under test: opens the libraries named in
 * KEEP_LOADED (separated by ':') for good, so that they stay mapped when the
 * program lets them go. A leak report at exit can then name them, and the
 * leaks of a database driver are told from the program's own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

__attribute__((constructor)) static void KeepLoaded(void) {
    const char* list = getenv("KEEP_LOADED");
    if (list == NULL) return;
    char* paths = strdup(list);
    if (paths == NULL) return;
    char* rest = paths;
    for (char* path = strtok_r(rest, ":", &rest); path != NULL; path = strtok_r(NULL, ":", &rest))
        dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    free(paths);
}
