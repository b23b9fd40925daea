/* Preloaded into a program under test: slows its reads of one file, so that a
 * test can act while the program reads it, however fast the machine is.
 *   SLOW_READ_FILE               the file (matched by device and inode)
 *   SLOW_READ_BYTES_PER_SECOND   the pace; each read returns at most 16 KiB
 * Other files read at full speed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

enum { kMaxPiece = 16 * 1024 };

typedef ssize_t (*ReadFunction)(int, void*, size_t);

static ReadFunction realRead;
static dev_t slowDevice;
static ino_t slowInode;
static long long bytesPerSecond;

__attribute__((constructor)) static void Arm(void) {
    realRead = (ReadFunction)dlsym(RTLD_NEXT, "read");
    const char* path = getenv("SLOW_READ_FILE");
    const char* pace = getenv("SLOW_READ_BYTES_PER_SECOND");
    struct stat status;
    if (path == NULL || pace == NULL || stat(path, &status) != 0) return;
    slowDevice = status.st_dev;
    slowInode = status.st_ino;
    bytesPerSecond = atoll(pace);
}

static int IsSlowFile(int fd) {
    struct stat status;
    return bytesPerSecond > 0 && fstat(fd, &status) == 0 && status.st_dev == slowDevice &&
           status.st_ino == slowInode;
}

static void Pause(ssize_t bytes) {
    const long long nanoseconds = (long long)bytes * 1000000000LL / bytesPerSecond;
    struct timespec left = {nanoseconds / 1000000000LL, nanoseconds % 1000000000LL};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

ssize_t read(int fd, void* buffer, size_t count) {
    if (realRead == NULL) realRead = (ReadFunction)dlsym(RTLD_NEXT, "read");
    if (!IsSlowFile(fd)) return realRead(fd, buffer, count);
    const ssize_t got = realRead(fd, buffer, count < kMaxPiece ? count : kMaxPiece);
    if (got > 0) Pause(got);
    return got;
}
