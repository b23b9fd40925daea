/* Preloaded into a program under test: its rename() first tells the test so,
 * with a byte on the socket numbered by HOLD_RENAME_FD, and waits for the
 * test's answer or the socket's end. The test finds the program there with
 * its new file whole and not yet in place. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

int rename(const char* from, const char* to) {
    const char* socket = getenv("HOLD_RENAME_FD");
    if (socket != NULL) {
        const int fd = atoi(socket);
        char byte = 'r';
        if (write(fd, &byte, 1) == 1) {
            while (read(fd, &byte, 1) < 0 && errno == EINTR) {
            }
        }
    }
    int (*next)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    return next != NULL ? next(from, to) : -1;
}
