#include "foundation/HugePageHeap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/tests/Sanitizers.h"

namespace {

constexpr size_t kMb = size_t{1} << 20;

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

char* HeapEnd() { return static_cast<char*>(sbrk(0)); }

// The VmFlags of the mapping that holds address, from /proc/self/smaps.
std::string MappingFlags(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') inside = from <= at && at < to;
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return "";
}

void Touch(char* block, size_t size) {
    for (size_t at = 0; at < size; at += 4096) block[at] = 1;
    asm volatile("" : : "g"(block) : "memory");  // the compiler may not drop the writes
}

class HugePageHeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (kSanitizerHeap) GTEST_SKIP() << "the sanitizer's allocator has a heap of its own";
        UseOneHeap();
    }
    void TearDown() override { ReturnFreeHeap(); }
};

}  // namespace

// A large block freed below a live one stays with the process on the heap;
// ReturnFreeHeap gives its pages back.
TEST_F(HugePageHeapTest, AFreedLargeBlockGoesBackToTheSystem) {
    constexpr size_t kSize = 128 * kMb;
    auto* large = static_cast<char*>(std::malloc(kSize));
    ASSERT_NE(large, nullptr);
    void* above = std::malloc(kMb);  // from the top of the heap, above the large block
    Touch(large, kSize);
    asm volatile("" : : "g"(above) : "memory");
    std::free(large);
    const long freed = ResidentKilobytes();
    ReturnFreeHeap();
    const long returned = ResidentKilobytes();
    std::free(above);
    EXPECT_GT(freed - returned, 100L * 1024) << "resident before " << freed << " kB, after " << returned << " kB";
}

// The room is address space, not memory; a block that fits takes it without
// the heap growing, on a mapping that asks for huge pages.
TEST_F(HugePageHeapTest, ABlockThatFitsTheRoomTakesItOnHugePages) {
    const long resident = ResidentKilobytes();
    PrepareHeapGrowth(256 * kMb);
    EXPECT_LT(ResidentKilobytes() - resident, 16L * 1024) << "the room was touched";
    char* const end = HeapEnd();
    auto* block = static_cast<char*>(std::malloc(200 * kMb));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(HeapEnd(), end) << "the heap grew although the block fits the room";
    if (std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled")) {
        EXPECT_NE(MappingFlags(block).find(" hg"), std::string::npos) << MappingFlags(block);
    }
    std::free(block);
}

// Once the step is over, the room goes back, and so does a block freed at
// the top of the heap, when it is freed.
TEST_F(HugePageHeapTest, AfterReturnFreeHeapTheRoomAndFreedBlocksGoBack) {
    PrepareHeapGrowth(256 * kMb);
    char* const withRoom = HeapEnd();
    ReturnFreeHeap();
    EXPECT_LT(HeapEnd() + 200 * kMb, withRoom) << "the room stayed";

    constexpr size_t kSize = 64 * kMb;
    auto* block = static_cast<char*>(std::malloc(kSize));
    ASSERT_NE(block, nullptr);
    Touch(block, kSize);
    const long touched = ResidentKilobytes();
    std::free(block);
    EXPECT_GT(touched - ResidentKilobytes(), 60L * 1024) << "a freed block at the top stayed";
}
