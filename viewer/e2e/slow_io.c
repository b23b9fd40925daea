/* Preloaded into a program under test: slows its reads of one file and its
 * writes of another, so that a test can act while the program reads or
 * writes them, however fast the machine is.
 *   SLOW_READ_FILE               the file read slowly (matched by device and inode)
 *   SLOW_READ_BYTES_PER_SECOND   its pace; each read returns at most 16 KiB
 *   SLOW_WRITE_FILE              the file written slowly (matched the same way)
 *   SLOW_WRITE_BYTES_PER_SECOND  its pace; each write takes at most 16 KiB
 *   SLOW_WRITE_HOLD              while a file of this name exists, a write of
 *                                the slow file waits: a storage that stopped
 *                                answering
 *   SLOW_SYNC_SECONDS            a sync of the slow file takes this long more
 * Other files are read and written at full speed. */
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
typedef ssize_t (*PreadFunction)(int, void*, size_t, off_t);
typedef ssize_t (*WriteFunction)(int, const void*, size_t);
typedef ssize_t (*PwriteFunction)(int, const void*, size_t, off_t);
typedef int (*SyncFunction)(int);

struct SlowFile {
    dev_t device;
    ino_t inode;
    long long bytesPerSecond;
};

static ReadFunction realRead;
static PreadFunction realPread;
static WriteFunction realWrite;
static PwriteFunction realPwrite;
static SyncFunction realFsync;
static SyncFunction realFdatasync;
static struct SlowFile slowRead;
static struct SlowFile slowWrite;

static void Find(void) {
    if (realRead == NULL) realRead = (ReadFunction)dlsym(RTLD_NEXT, "read");
    if (realPread == NULL) realPread = (PreadFunction)dlsym(RTLD_NEXT, "pread");
    if (realWrite == NULL) realWrite = (WriteFunction)dlsym(RTLD_NEXT, "write");
    if (realPwrite == NULL) realPwrite = (PwriteFunction)dlsym(RTLD_NEXT, "pwrite");
    if (realFsync == NULL) realFsync = (SyncFunction)dlsym(RTLD_NEXT, "fsync");
    if (realFdatasync == NULL) realFdatasync = (SyncFunction)dlsym(RTLD_NEXT, "fdatasync");
}

static void Arm(struct SlowFile* slow, const char* fileVariable, const char* paceVariable) {
    const char* path = getenv(fileVariable);
    const char* pace = getenv(paceVariable);
    struct stat status;
    if (path == NULL || pace == NULL || stat(path, &status) != 0) return;
    slow->device = status.st_dev;
    slow->inode = status.st_ino;
    slow->bytesPerSecond = atoll(pace);
}

__attribute__((constructor)) static void ArmAll(void) {
    Find();
    Arm(&slowRead, "SLOW_READ_FILE", "SLOW_READ_BYTES_PER_SECOND");
    Arm(&slowWrite, "SLOW_WRITE_FILE", "SLOW_WRITE_BYTES_PER_SECOND");
}

static int IsSlow(const struct SlowFile* slow, int fd) {
    struct stat status;
    return slow->bytesPerSecond > 0 && fstat(fd, &status) == 0 && status.st_dev == slow->device &&
           status.st_ino == slow->inode;
}

static size_t Piece(size_t count) { return count < kMaxPiece ? count : kMaxPiece; }

static void Sleep(long long nanoseconds) {
    struct timespec left = {nanoseconds / 1000000000LL, nanoseconds % 1000000000LL};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

static void Pause(const struct SlowFile* slow, ssize_t bytes) {
    if (bytes <= 0) return;
    Sleep((long long)bytes * 1000000000LL / slow->bytesPerSecond);
}

// A write waits while the hold's file exists.
static void Held(void) {
    const char* hold = getenv("SLOW_WRITE_HOLD");
    struct stat status;
    while (hold != NULL && stat(hold, &status) == 0) Sleep(50000000LL);
}

static int SyncLater(int fd, SyncFunction sync) {
    const char* seconds = getenv("SLOW_SYNC_SECONDS");
    if (seconds != NULL && IsSlow(&slowWrite, fd)) Sleep(atoll(seconds) * 1000000000LL);
    return sync(fd);
}

int fsync(int fd) {
    Find();
    return SyncLater(fd, realFsync);
}

int fdatasync(int fd) {
    Find();
    return SyncLater(fd, realFdatasync);
}

ssize_t read(int fd, void* buffer, size_t count) {
    Find();
    if (!IsSlow(&slowRead, fd)) return realRead(fd, buffer, count);
    const ssize_t got = realRead(fd, buffer, Piece(count));
    Pause(&slowRead, got);
    return got;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    Find();
    if (!IsSlow(&slowRead, fd)) return realPread(fd, buffer, count, offset);
    const ssize_t got = realPread(fd, buffer, Piece(count), offset);
    Pause(&slowRead, got);
    return got;
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) { return pread(fd, buffer, count, offset); }

ssize_t write(int fd, const void* buffer, size_t count) {
    Find();
    if (!IsSlow(&slowWrite, fd)) return realWrite(fd, buffer, count);
    Held();
    Pause(&slowWrite, (ssize_t)Piece(count));
    return realWrite(fd, buffer, Piece(count));
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    Find();
    if (!IsSlow(&slowWrite, fd)) return realPwrite(fd, buffer, count, offset);
    Held();
    Pause(&slowWrite, (ssize_t)Piece(count));
    return realPwrite(fd, buffer, Piece(count), offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) { return pwrite(fd, buffer, count, offset); }
