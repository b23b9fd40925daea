// The memory left to the process, read from the machine's figures and from
// the limits of its cgroups; and, under a real cgroup limit, a read and the file cache.
#include "sources/SystemMemory.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "MemoryPlaces.h"
#include "foundation/tests/TestFolders.h"
#include "sources/TavoLogFile.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr const char* kUnlimitedV1 = "9223372036854771712";

struct CgroupCase {
    const char* name;
    unsigned long long availableKib;           // of the machine (16 GiB)
    const char* processCgroups;                // /proc/self/cgroup
    std::map<std::string, std::string> files;  // under the cgroup root; "statm" the process's
    uint64_t total;
    uint64_t available;
};

TEST(SystemMemory, TheSmallestLimitOfTheProcessCgroupsCounts) {
    const uint64_t machine = uint64_t{16} << 30;
    const uint64_t free = uint64_t{8} << 30;
    const uint64_t pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    auto Mib = [](int n) { return std::to_string(n * kMiB); };
    const CgroupCase cases[] = {
        {"no cgroup", free / 1024, "0::/\n", {}, machine, free},
        {"v1, a limit of its own, less its usage, plus the file cache of it and its children",
         free / 1024,
         "4:memory:/a/b\n1:cpu:/\n0::/a/b\n",
         {{"memory/a/b/memory.limit_in_bytes", Mib(300)},
          {"memory/a/b/memory.usage_in_bytes", Mib(200)},
          {"memory/a/b/memory.stat", "cache 1\nshmem 1\nactive_file 1\ninactive_file 1\ntotal_cache " + Mib(95) +
                                         "\ntotal_shmem " + Mib(15) + "\ntotal_active_file " + Mib(30) +
                                         "\ntotal_inactive_file " + Mib(50) + "\n"}},
         300 * kMiB,
         180 * kMiB},
        {"v1, the parent's limit",
         free / 1024,
         "4:cpu,memory:/a/b\n",
         {{"memory/a/b/memory.limit_in_bytes", kUnlimitedV1},
          {"memory/a/b/memory.usage_in_bytes", Mib(100)},
          {"memory/a/memory.limit_in_bytes", Mib(1024)},
          {"memory/a/memory.usage_in_bytes", Mib(900)},
          {"memory/memory.limit_in_bytes", kUnlimitedV1},
          {"memory/memory.usage_in_bytes", Mib(9000)}},
         1024 * kMiB,
         124 * kMiB},
        {"v2 without a limit", free / 1024, "0::/u\n", {{"u/memory.max", "max"}, {"u/memory.current", Mib(5000)}},
         machine, free},
        {"v2, a limit less its usage, plus its file cache but not its shared memory",
         free / 1024,
         "0::/u/v\n",
         {{"u/v/memory.max", Mib(400)},
          {"u/v/memory.current", Mib(380)},
          {"u/v/memory.stat", "anon " + Mib(150) + "\nfile " + Mib(220) + "\nkernel " + Mib(10) + "\nshmem " +
                                  Mib(60) + "\nfile_dirty " + Mib(20) + "\nactive_anon " + Mib(60) +
                                  "\ninactive_anon " + Mib(150) + "\nactive_file " + Mib(60) +
                                  "\ninactive_file " + Mib(100) + "\n"}},
         400 * kMiB,
         180 * kMiB},
        {"v2, usage beyond the limit", free / 1024, "0::/u\n",
         {{"u/memory.max", Mib(100)}, {"u/memory.current", Mib(120)},
          {"u/memory.stat", "active_file " + Mib(5) + "\ninactive_file " + Mib(10)}},
         100 * kMiB, 15 * kMiB},
        {"the machine has less than the limit leaves", 50 * 1024, "0::/u\n",
         {{"u/memory.max", Mib(400)}, {"u/memory.current", "0"}}, 400 * kMiB, 50 * kMiB},
        {"v1 memory beside a unified hierarchy", free / 1024, "4:memory:/m\n0::/x\n",
         {{"memory/m/memory.limit_in_bytes", Mib(64)}, {"memory/m/memory.usage_in_bytes", Mib(32)}}, 64 * kMiB,
         32 * kMiB},
        {"v1 memory mounted with another controller, in the folder they name", free / 1024, "4:cpu,memory:/g\n",
         {{"cpu,memory/g/memory.limit_in_bytes", Mib(500)}, {"cpu,memory/g/memory.usage_in_bytes", Mib(100)}},
         500 * kMiB, 400 * kMiB},
        {"v2, a usage that cannot be read is the process's own", free / 1024, "0::/u\n",
         {{"u/memory.max", Mib(600)}, {"statm", "99999 " + std::to_string(200 * kMiB / pageSize)}}, 600 * kMiB,
         400 * kMiB},
        {"v2, memory.high below memory.max", free / 1024, "0::/u\n",
         {{"u/memory.max", Mib(900)}, {"u/memory.high", Mib(700)}, {"u/memory.current", Mib(100)}}, 700 * kMiB,
         600 * kMiB},
        {"v2, memory.high alone, in the parent", free / 1024, "0::/u/v\n",
         {{"u/v/memory.max", "max"}, {"u/v/memory.current", Mib(100)}, {"u/memory.max", "max"},
          {"u/memory.high", Mib(300)}, {"u/memory.current", Mib(250)}},
         300 * kMiB, 50 * kMiB},
    };
    for (const CgroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        SystemMemory::Places places = memorytest::Machine(dir.Path(), c.availableKib);
        std::ofstream(places.processCgroups) << c.processCgroups;
        places.processStatm = places.cgroupRoot + "/statm";
        for (const auto& [path, text] : c.files) {
            const std::filesystem::path file = places.cgroupRoot + "/" + path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << text << "\n";
        }
        SystemMemory memory;
        ASSERT_TRUE(SystemMemory::Read(memory, places));
        EXPECT_EQ(memory.total, c.total);
        EXPECT_EQ(memory.available, c.available);
    }
    SystemMemory::Places missing;
    missing.meminfo = "/nonexistent/meminfo";
    SystemMemory memory;
    EXPECT_FALSE(SystemMemory::Read(memory, missing));
}

// A task of a known size fits unless the memory check would stop it: while
// what is left stays at the reserve or above, or below the reserve while it
// has grown by less than what is left.
TEST(SystemMemory, ATaskFitsUnlessTheCheckWouldStopIt) {
    const struct {
        unsigned long long availableMib;
        uint64_t bytes;
        bool fits;
    } cases[] = {
        {1024, 768 * kMiB, true},  // leaves the reserve of 256 MiB
        {1024, 769 * kMiB, false},
        {100, 49 * kMiB, true},  // below the reserve from the start: less than what is then left
        {100, 50 * kMiB, false},
        {100, 200 * kMiB, false},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.availableMib) + " MiB left, " + std::to_string(c.bytes / kMiB) + " MiB");
        EXPECT_EQ(SystemMemory::Fits(c.bytes, 256 * kMiB, memorytest::Machine(dir.Path(), c.availableMib * 1024)),
                  c.fits);
    }
    SystemMemory::Places unknown;
    unknown.meminfo = "/nonexistent/meminfo";
    EXPECT_TRUE(SystemMemory::Fits(UINT64_MAX, 0, unknown));
}

// What a task owes, the memory it will still take, counts as taken: as left
// to the system it is not, and the task is judged as grown by it.
TEST(SystemMemory, WhatATaskOwesCountsAsTaken) {
    const struct {
        unsigned long long availableMib;
        uint64_t owed;
        bool runsOut;
    } cases[] = {
        {1024, 0, false},
        {1024, 768 * kMiB, false},  // leaves the reserve of 256 MiB
        {1024, 769 * kMiB, true},
        {100, 0, false},  // below the reserve, but not grown
        {100, 49 * kMiB, false},
        {100, 50 * kMiB, true},  // half of what there is
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.availableMib) + " MiB left, " + std::to_string(c.owed / kMiB) + " MiB owed");
        // Begun larger than the process is: it has not grown.
        EXPECT_EQ(SystemMemory::RunsOut(UINT64_MAX, 256 * kMiB, memorytest::Machine(dir.Path(), c.availableMib * 1024),
                                        c.owed),
                  c.runsOut);
    }
}

// A memory cgroup of this test below the process's own, with a limit; it is
// removed with the object, once no process is left in it.
class LimitedCgroup {
public:
    explicit LimitedCgroup(uint64_t limit) {
        std::ifstream in("/proc/self/cgroup");
        std::string v1, v2;
        for (std::string line; std::getline(in, line);) {
            const size_t first = line.find(':'), second = line.find(':', first + 1);
            if (second == std::string::npos) continue;
            const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
            if (controllers.find(",memory,") != std::string::npos) v1 = line.substr(second + 1);
            if (controllers == ",," && line.compare(0, first, "0") == 0) v2 = line.substr(second + 1);
        }
        const std::string leaf = "/sorvi-memory-test-" + std::to_string(getpid());
        if (!v1.empty()) {
            Make("/sys/fs/cgroup/memory" + v1 + leaf, "memory.limit_in_bytes", limit);
        } else if (!v2.empty()) {
            std::ifstream controllers("/sys/fs/cgroup" + v2 + "/cgroup.subtree_control");
            std::string enabled((std::istreambuf_iterator<char>(controllers)), std::istreambuf_iterator<char>());
            if (enabled.find("memory") != std::string::npos)
                Make("/sys/fs/cgroup" + v2 + leaf, "memory.max", limit);
            else
                why = "the memory controller is not enabled below the process's cgroup";
        } else {
            why = "the process has no memory cgroup";
        }
    }
    ~LimitedCgroup() {
        if (!folder.empty()) rmdir(folder.c_str());
    }

    // Moves the calling process into the cgroup.
    bool Enter() const {
        std::ofstream procs(folder + "/cgroup.procs");
        procs << getpid() << std::flush;
        return procs.good();
    }

    std::string folder;
    std::string why;  // when none could be made

private:
    void Make(const std::string& path, const char* limitFile, uint64_t limit) {
        if (mkdir(path.c_str(), 0755) != 0) {
            why = "cannot make " + path;
            return;
        }
        folder = path;
        std::ofstream file(path + "/" + limitFile);
        file << limit << std::flush;
        if (!file.good()) why = "cannot set " + path + "/" + limitFile;
    }
};

// A log that needs more than the limit of the process's cgroup, on a machine
// with plenty of memory: the read stops with the message before the limit is
// reached, and the process lives on to tell.
TEST(SystemMemory, ALargeLogUnderACgroupLimitIsRefusedAndTheProcessLives) {
    if (getuid() != 0) GTEST_SKIP() << "making a memory cgroup needs root";
    LimitedCgroup cgroup(256 * kMiB);
    if (!cgroup.why.empty()) GTEST_SKIP() << "no memory cgroup for the test: " << cgroup.why;
    testsupport::TempDir dir;
    const std::string path = dir.File("large.log");
    {
        // Some 450 MB as entries, each with a text of its own.
        std::ofstream log(path);
        for (int i = 0; i < 3000000; ++i) log << "20240105,10:00:00,HOSTA,1,2,3,HCON+,guest" << i << "\n";
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!cgroup.Enter()) _exit(3);
        TavoLogFile source(path.c_str(), 1);
        const bool read = source.Init() && source.Read();
        const std::string error = source.lastError().CStr();
        _exit(read ? 2 : error == "The log \"" + path + "\" does not fit in memory." ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " (9: the memory limit's killer)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not enter the cgroup, 2: read whole, 4: another error";
}

// The page cache of a file read twice lies on the active list and fills
// most of the limit: the kernel takes it back all the same, so it is left
// to the process, as an inactive one is.
TEST(SystemMemory, FileCacheUnderACgroupLimitIsLeftToTheProcess) {
    if (getuid() != 0) GTEST_SKIP() << "making a memory cgroup needs root";
    testsupport::TempDir dir;
    struct statfs folder {};
    if (statfs(dir.Path().c_str(), &folder) == 0 && folder.f_type == TMPFS_MAGIC)
        GTEST_SKIP() << "the temporary folder lies in memory, whose pages the kernel cannot take back";
    constexpr uint64_t kLimit = 256 * kMiB, kCached = 160 * kMiB;
    LimitedCgroup cgroup(kLimit);
    if (!cgroup.why.empty()) GTEST_SKIP() << "no memory cgroup for the test: " << cgroup.why;
    const std::string path = dir.File("cached");
    {
        const std::string block(kMiB, 'x');
        std::ofstream file(path, std::ios::binary);
        for (uint64_t written = 0; written < kCached; written += kMiB) file << block;
    }
    // The pages written here are charged to this process's cgroup: the child reads them in again.
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fdatasync(fd), 0);
    ASSERT_EQ(posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    close(fd);
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(answer[0]);
        if (!cgroup.Enter()) _exit(3);
        std::vector<char> buffer(1 << 16);
        for (int pass = 0; pass < 2; ++pass) {
            const int in = open(path.c_str(), O_RDONLY);
            while (in >= 0 && read(in, buffer.data(), buffer.size()) > 0) {
            }
            close(in);
        }
        SystemMemory memory;
        if (!SystemMemory::Read(memory, SystemMemory::Places())) _exit(4);
        const bool written = write(answer[1], &memory.available, sizeof memory.available) == sizeof memory.available;
        _exit(written ? 0 : 5);
    }
    close(answer[1]);
    uint64_t available = 0;
    const bool answered = read(answer[0], &available, sizeof available) == sizeof available;
    close(answer[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && answered)
        << "3: could not enter the cgroup, 4: no figures, 5: no answer";
    // The cache less what the child holds besides, some megabytes.
    EXPECT_GE(available, kLimit - 32 * kMiB) << available / kMiB << " MiB left of " << kLimit / kMiB;
}

}  // namespace
