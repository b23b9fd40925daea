#include "sources/SystemMemory.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

// The files of one version of the memory controller.
struct ControllerFiles {
    const char* limit;
    const char* softLimit;  // throttles at this usage; nullptr: none that counts
    const char* usage;
    // Keys of memory.stat: the page cache on the file lists, active or not,
    // clean or still to be written back, which the kernel takes back before a
    // limit fails an allocation. Shared memory lies on the anonymous lists
    // and, like kernel memory, stays in the usage.
    std::array<const char*, 2> reclaimable;
};

constexpr ControllerFiles kVersion1 = {"memory.limit_in_bytes", nullptr, "memory.usage_in_bytes",
                                       {"total_active_file", "total_inactive_file"}};
constexpr ControllerFiles kVersion2 = {"memory.max", "memory.high", "memory.current",
                                       {"active_file", "inactive_file"}};

// The number a cgroup file begins with; "max" (no limit) is the largest.
bool ReadNumber(const std::string& path, uint64_t& value) {
    std::ifstream in(path);
    std::string word;
    if (!(in >> word)) return false;
    if (word == "max") {
        value = std::numeric_limits<uint64_t>::max();
        return true;
    }
    char* end = nullptr;
    value = strtoull(word.c_str(), &end, 10);
    return end != word.c_str() && *end == '\0';
}

// The sum of the values of the keys in a memory.stat file.
uint64_t StatSum(const std::string& path, const std::array<const char*, 2>& keys) {
    std::ifstream in(path);
    std::string name;
    uint64_t value = 0, sum = 0;
    while (in >> name >> value)
        if (std::find(keys.begin(), keys.end(), name) != keys.end()) sum += value;
    return sum;
}

uint64_t ResidentOf(const std::string& statmPath) {
    uint64_t size = 0, resident = 0;
    std::ifstream statm(statmPath);
    if (!(statm >> size >> resident)) return 0;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// The process's cgroup of the memory controller: the hierarchy's folder, the
// process's folder in it, and the files to read there; no folder when the
// process has none.
struct CgroupPlace {
    std::string root;
    std::string folder;
    const ControllerFiles* files = &kVersion2;
};

// A v1 hierarchy is mounted in a folder named by its controllers ("cpu,memory"),
// often also reached as "memory".
std::string Version1Root(const std::string& cgroupRoot, const std::string& controllers) {
    for (const std::string& name : {std::string("memory"), controllers}) {
        std::error_code error;
        if (std::filesystem::is_directory(cgroupRoot + "/" + name, error)) return cgroupRoot + "/" + name;
    }
    return cgroupRoot + "/memory";
}

CgroupPlace FindMemoryCgroup(const SystemMemory::Places& places) {
    std::ifstream in(places.processCgroups);
    CgroupPlace unified;
    for (std::string line; std::getline(in, line);) {
        // hierarchy:controllers:path
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            const std::string root = Version1Root(places.cgroupRoot, controllers);
            return {root, root + path, &kVersion1};
        }
        if (controllers.empty() && line.compare(0, first, "0") == 0) {
            unified = {places.cgroupRoot, places.cgroupRoot + path, &kVersion2};
        }
    }
    return unified;
}

// The folder's limit: the smaller of its hard and soft limits; false without one.
bool LimitOf(const std::string& folder, const ControllerFiles& files, uint64_t& limit) {
    uint64_t hard = 0, soft = 0;
    const bool hasHard = ReadNumber(folder + "/" + files.limit, hard);
    const bool hasSoft = files.softLimit != nullptr && ReadNumber(folder + "/" + files.softLimit, soft);
    if (!hasHard && !hasSoft) return false;
    limit = std::min(hasHard ? hard : soft, hasSoft ? soft : hard);
    return true;
}

// The least that a limit of the folder or of one above it leaves; total is
// lowered to the smallest limit. A usage that cannot be read is at least
// the process's own.
uint64_t LeftByLimits(const CgroupPlace& cgroup, const std::string& statm, uint64_t& total) {
    const uint64_t machine = total;
    const std::string& root = cgroup.root;
    const ControllerFiles& files = *cgroup.files;
    std::string folder = cgroup.folder;
    uint64_t left = std::numeric_limits<uint64_t>::max();
    while (folder.size() > root.size() && folder.back() == '/') folder.pop_back();
    for (;;) {
        uint64_t limit = 0, usage = 0;
        // A limit at or above the machine's memory is none (v1 writes a huge number).
        if (LimitOf(folder, files, limit) && limit < machine) {
            if (!ReadNumber(folder + "/" + files.usage, usage)) usage = ResidentOf(statm);
            const uint64_t reclaimable = StatSum(folder + "/memory.stat", files.reclaimable);
            const uint64_t free = limit > usage ? limit - usage : 0;
            left = std::min(left, std::min(limit, free + reclaimable));
            total = std::min(total, limit);
        }
        const size_t slash = folder.find_last_of('/');
        if (folder.size() <= root.size() || slash == std::string::npos || slash < root.size()) break;
        folder.erase(slash);
    }
    return left;
}

}  // namespace

bool SystemMemory::Read(SystemMemory& out, const Places& places) {
    FILE* file = fopen(places.meminfo.c_str(), "re");
    if (file == nullptr) return false;
    bool haveTotal = false, haveAvailable = false;
    char line[256];
    unsigned long long kib = 0;
    while (fgets(line, sizeof line, file) != nullptr && !(haveTotal && haveAvailable)) {
        if (sscanf(line, "MemTotal: %llu kB", &kib) == 1) {
            out.total = kib * 1024;
            haveTotal = true;
        } else if (sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            out.available = kib * 1024;
            haveAvailable = true;
        }
    }
    fclose(file);
    if (!haveTotal || !haveAvailable) return false;
    const CgroupPlace cgroup = FindMemoryCgroup(places);
    if (!cgroup.folder.empty())
        out.available = std::min(out.available, LeftByLimits(cgroup, places.processStatm, out.total));
    return true;
}

uint64_t SystemMemory::DefaultReserve(uint64_t total) { return std::max<uint64_t>(uint64_t{256} << 20, total / 20); }

uint64_t SystemMemory::Resident() { return ResidentOf(Places().processStatm); }

// Below the reserve a task is judged by its own growth: a small one fits where
// the machine is already short, and one that grows stops once it has taken as
// much as is left, about half of what it found.
bool SystemMemory::RunsOut(uint64_t residentAtStart, uint64_t reserve, const Places& places, uint64_t owed) {
    SystemMemory memory;
    if (!Read(memory, places)) return false;
    const uint64_t left = memory.available > owed ? memory.available - owed : 0;
    if (left >= (reserve != 0 ? reserve : DefaultReserve(memory.total))) return false;
    const uint64_t resident = Resident();
    return (resident > residentAtStart ? resident - residentAtStart : 0) + owed >= left;
}

// RunsOut stops a task once what is left is below the reserve and the task
// has grown by at least what is left; what is left falls as the task grows.
bool SystemMemory::Fits(uint64_t bytes, uint64_t reserve, const Places& places) {
    SystemMemory memory;
    if (!Read(memory, places)) return true;
    const uint64_t kept = reserve != 0 ? reserve : DefaultReserve(memory.total);
    const uint64_t left = memory.available;
    return (left >= kept && bytes <= left - kept) || (bytes < left && bytes < left - bytes);
}
