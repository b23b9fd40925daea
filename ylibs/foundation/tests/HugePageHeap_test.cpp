#include "foundation/HugePageHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

TEST(HugePageHeapTest, TheChoiceIsAddedOnlyWhereTheSystemWaitsToBeAsked) {
    const struct {
        const char* current;
        const char* mode;
        const char* expected;
    } cases[] = {
        {nullptr, "always [madvise] never", "glibc.malloc.hugetlb=1"},
        {"", "always [madvise] never", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3", "always [madvise] never", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        // Already chosen, either way: the user's value stands and no second start loops.
        {"glibc.malloc.hugetlb=1", "always [madvise] never", ""},
        {"glibc.malloc.hugetlb=0", "always [madvise] never", ""},
        {nullptr, "[always] madvise never", ""},
        {nullptr, "always madvise [never]", ""},
        {nullptr, "", ""},  // no such file: a kernel without huge pages
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HugePageTunables(c.current, c.mode), c.expected)
            << (c.current ? c.current : "(unset)") << " / " << c.mode;
    }
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerHeap = true;
#else
constexpr bool kSanitizerHeap = false;
#endif

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace

// A large block freed below a live one stays with the process on the heap;
// ReturnFreeHeap gives its pages back.
TEST(HugePageHeapTest, AFreedLargeBlockGoesBackToTheSystem) {
    if (kSanitizerHeap) GTEST_SKIP() << "the sanitizer's allocator has a heap of its own";
    UseOneHeap();
    constexpr size_t kSize = 128u << 20;
    auto* large = static_cast<char*>(std::malloc(kSize));
    ASSERT_NE(large, nullptr);
    void* above = std::malloc(1u << 20);  // from the top of the heap, above the large block
    for (size_t at = 0; at < kSize; at += 4096) large[at] = 1;
    asm volatile("" : : "g"(large), "g"(above) : "memory");  // the compiler may not drop the blocks
    std::free(large);
    const long freed = ResidentKilobytes();
    ReturnFreeHeap();
    const long returned = ResidentKilobytes();
    std::free(above);
    EXPECT_GT(freed - returned, 100L * 1024) << "resident before " << freed << " kB, after " << returned << " kB";
}
