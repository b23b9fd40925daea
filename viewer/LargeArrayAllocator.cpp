/*
 * Takes arrays below 2 MB from malloc and larger ones from aligned_alloc, advised for huge pages;
 * free releases either kind.
 */
#include "LargeArrayAllocator.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

void* AllocateLargeArray(size_t bytes) {
    if (bytes < kHugePage) return std::malloc(bytes);
    // aligned_alloc wants a multiple of the alignment: 3 MB becomes 4 MB.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (memory) madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: small pages work too
    return memory;
}

void FreeLargeArray(void* memory) { std::free(memory); }
