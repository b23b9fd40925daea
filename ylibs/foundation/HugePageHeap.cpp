#include "foundation/HugePageHeap.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

constexpr char kVariable[] = "GLIBC_TUNABLES";
constexpr char kTunable[] = "glibc.malloc.hugetlb";
constexpr char kModeFile[] = "/sys/kernel/mm/transparent_hugepage/enabled";

}  // namespace

std::string HugePageTunables(const char* current, const std::string& thpMode) {
    // Only the madvise mode waits to be asked.
    if (thpMode.find("[madvise]") == std::string::npos) return {};
    const std::string tunables = current != nullptr ? current : "";
    if (tunables.find(kTunable) != std::string::npos) return {};
    const std::string choice = std::string(kTunable) + "=1";
    return tunables.empty() ? choice : tunables + ":" + choice;
}

void UseHugePageHeap(char** argv) {
    std::string mode;
    std::getline(std::ifstream(kModeFile), mode);
    const char* current = getenv(kVariable);
    const std::string before = current != nullptr ? current : "";
    const std::string tunables = HugePageTunables(current, mode);
    if (tunables.empty() || setenv(kVariable, tunables.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Still the first start: its heap stays as it is, and so does the environment.
    if (current != nullptr)
        setenv(kVariable, before.c_str(), 1);
    else
        unsetenv(kVariable);
}

void UseOneHeap() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_ARENA_MAX, 1);
}

void ReturnFreeHeap() { malloc_trim(0); }
