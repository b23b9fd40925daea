#include "foundation/HugePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The C library's own threshold: a free top larger than this is given back.
constexpr int kTrimThreshold = 128 * 1024;
// The room asked for at once, at most 1 GiB; a trim threshold of INT_MAX keeps it.
constexpr size_t kMostRoom = size_t{1} << 30;
// Field 47 of /proc/self/stat: the address where the heap begins.
constexpr int kStartBrkField = 47;

uintptr_t HeapStart() {
    std::ifstream file("/proc/self/stat");
    const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The command name in parentheses may hold blanks and parentheses itself.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return 0;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    for (int number = 3; number <= kStartBrkField; ++number)
        if (!(fields >> field)) return 0;
    return std::strtoull(field.c_str(), nullptr, 10);
}

// Only what is mapped then asks: the heap grows into a new mapping that
// does not ask until the next call.
void AskHugePagesForHeap() {
    static const uintptr_t start = HeapStart();
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (start + page - 1) & ~(page - 1);
    const auto to = reinterpret_cast<uintptr_t>(sbrk(0));
    if (start != 0 && to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

void UseOneHeap() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_ARENA_MAX, 1);
}

void PrepareHeapGrowth(size_t room) {
    room = std::min(room, kMostRoom);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    if (mallinfo2().keepcost < room) {
        // A block of the room, freed at once, leaves the heap that much
        // larger; untouched, it is address space only.
        void* volatile block = malloc(room);  // volatile: the pair may not be left out
        free(block);
    }
    AskHugePagesForHeap();
}

void PrepareHeapGrowth() { PrepareHeapGrowth(mallinfo2().uordblks); }

void ReturnFreeHeap() {
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    malloc_trim(0);
}
