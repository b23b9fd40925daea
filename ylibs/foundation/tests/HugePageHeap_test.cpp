#include "foundation/HugePageHeap.h"

#include <gtest/gtest.h>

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
