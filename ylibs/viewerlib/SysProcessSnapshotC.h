#pragma once

#include <vector>

// A snapshot of the running processes with their parents, read from /proc.
class SysProcessSnapshotC {
public:
    SysProcessSnapshotC();

    // Appends the descendants of pid to ids: each child, followed by its own
    // descendants when recursive. Returns how many were appended.
    int GetChildList(int pid, std::vector<int>& ids, bool recursive) const;
    // The parent of a running process, or -1; a "parent" that started after
    // the process is none (its id was reused).
    static int GetParentPID(int pid);

    int Count() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        int pid;
        int parent;
    };

    void AppendChildren(int pid, std::vector<int>& ids, bool recursive, std::vector<bool>& taken) const;

    std::vector<Entry> entries_;
};
