/*
 * Lists processes by scanning the numeric directories of /proc and reading parent and start time
 * from each stat file. The constructor does this once, and GetChildList then searches the stored
 * entries without touching /proc again. GetParentPID is static and reads the current state
 * instead. Both compare start times, because a process id may be reused after its first owner has
 * ended.
 */
#include "viewerlib/SysProcessSnapshotC.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

#include "foundation/Trace.h"

namespace {

struct ProcessStat {
    int parent = -1;
    unsigned long long startTime = 0;  // clock ticks after boot
};

// The parent and start time from /proc/<pid>/stat; false when the process is gone.
bool ReadStat(int pid, ProcessStat* stat) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    // A process reaped after the open fails the read (ESRCH); getline, unlike
    // a stream buffer iterator, turns that into a failed stream.
    std::string text;
    std::getline(file, text, '\0');
    // The command name may hold blanks and parentheses; the fields follow its last ')'.
    const size_t end = text.rfind(')');
    // No ')' means that nothing usable was read, as when the process ended before the open.
    if (end == std::string::npos) return false;
    std::istringstream fields(text.substr(end + 1));
    std::string field;
    // Counting starts at 3 because the id and the name are fields 1 and 2: after "7 (a) b)" the
    // text " S 1 ..." gives the state as field 3 and parent 1 as field 4.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 4) stat->parent = std::atoi(field.c_str());
        if (index == 22) {
            stat->startTime = std::strtoull(field.c_str(), nullptr, 10);
            return true;
        }
    }
    return false;
}

int ProcessId(const char* name) {
    char* end = nullptr;
    const long value = std::strtol(name, &end, 10);
    // The whole name must be a positive number, so "self" gives -1.
    return (end != name && *end == '\0' && value > 0) ? static_cast<int>(value) : -1;
}

}  // namespace

SysProcessSnapshotC::SysProcessSnapshotC() {
    std::unordered_map<int, ProcessStat> stats;
    // If /proc cannot be opened, the snapshot stays empty.
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const int pid = ProcessId(entry->d_name);
            ProcessStat stat;
            if (pid > 0 && ReadStat(pid, &stat)) stats.emplace(pid, stat);
        }
        closedir(proc);
    }
    entries_.reserve(stats.size());
    for (const auto& [pid, stat] : stats) {
        auto parent = stats.find(stat.parent);
        // This needs the full map, since a parent may be listed after its child. Equal start ticks
        // keep the link.
        const bool reused = parent != stats.end() && parent->second.startTime > stat.startTime;
        entries_.push_back({pid, reused ? -1 : stat.parent});
    }
}

int SysProcessSnapshotC::GetChildList(int pid, std::vector<int>& ids, bool recursive) const {
    DebugPrintLevelMask(4, 0, "SysProcessSnapshotC::GetChildList get childs of process with pid %d\n", pid);
    const size_t before = ids.size();
    std::vector<bool> taken(entries_.size(), false);
    // The order is depth first: if 10 has the children 11 and 12, and 11 has 13, the list can read
    // 11, 13, 12.
    AppendChildren(pid, ids, recursive, taken);
    return static_cast<int>(ids.size() - before);
}

// Each entry is taken once, so a list read while ids were reused cannot loop.
void SysProcessSnapshotC::AppendChildren(int pid, std::vector<int>& ids, bool recursive,
                                         std::vector<bool>& taken) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (taken[i] || entries_[i].parent != pid || entries_[i].pid == pid) continue;
        taken[i] = true;
        ids.push_back(entries_[i].pid);
        if (recursive) AppendChildren(entries_[i].pid, ids, recursive, taken);
    }
}

int SysProcessSnapshotC::GetParentPID(int pid) {
    ProcessStat child;
    if (!ReadStat(pid, &child)) {
        DebugPrintLevelMask(
            3, 0, "SysProcessSnapshotC::GetParentPID could not get the creation time of the child process.\n");
        return -1;
    }
    // A process whose parent id is 0, such as init, has no parent to report.
    if (child.parent <= 0) return -1;
    ProcessStat parent;
    if (!ReadStat(child.parent, &parent)) {
        DebugPrintLevelMask(3, 0, "SysProcessSnapshotC::GetParentPID could not retrieve parent creation time pid %d\n",
                            child.parent);
        return -1;
    }
    if (parent.startTime > child.startTime) {
        DebugPrintLevelMask(0, 0,
                            "SysProcessSnapshotC::GetParentPID parent process has creation time later then child - "
                            "considered not a parent.");
        return -1;
    }
    return child.parent;
}
