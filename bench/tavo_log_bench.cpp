// Reads one Tavo log file once with TavoLogFile, as a user's first read in a
// fresh process, and prints the time, lines/s and memory.
//   tavo_log_bench <file>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "sources/TavoLogFile.h"
#include "foundation/HugePageHeap.h"

namespace {

long ResidentKb() {
    FILE* f = fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f && fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    if (f) fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakKb() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Bytes of text the entries hold (each string's characters and its NUL).
double TextBytes(LogSource& source) {
    double bytes = 0;
    const LogEntry* e = nullptr;
    for (bool more = source.first(&e); more; more = source.nextMatching(&e)) {
        for (const StringC* s : {&e->local_addr, &e->remote_addr, &e->event, &e->arg})
            if (!s->IsNull()) bytes += s->Length() + 1;
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    UseOneHeap();  // the heap the viewer itself runs with
    if (argc != 2) {
        fprintf(stderr, "usage: %s <tavo log>\n", argv[0]);
        return 2;
    }
    const long before = ResidentKb();
    TavoLogFile log(argv[1], 1);
    const auto start = std::chrono::steady_clock::now();
    if (!log.Read()) {
        fprintf(stderr, "read failed: %s\n", log.lastError().CStr());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = ResidentKb();
    const int lines = log.EntryCount();
    const double text = TextBytes(log);
    const double perEntry = ((after - before) * 1024.0 - text) / lines;
    printf("entries %d\nread %.3f s\nlines/s %.0f\n", lines, seconds, lines / seconds);
    printf("memory held %.1f MB, text %.1f MB, beyond the text %.0f bytes per entry\npeak rss %.1f MB\n",
           (after - before) / 1024.0, text / 1048576.0, perEntry, PeakKb() / 1024.0);
    return 0;
}
