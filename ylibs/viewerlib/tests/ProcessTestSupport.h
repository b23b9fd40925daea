#pragma once

// Helpers of the process-control tests: a temporary folder, the helper
// program's ready file and a look at /proc.

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/tests/Eventually.h"

namespace proctest {

inline const char* Helper() { return YPROC_HELPER; }

// Empty when the file cannot be read, as a /proc entry of a process reaped
// after the open.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    std::getline(in, text, '\0');
    return text;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The process's state letter from /proc, ' ' when it is gone.
inline char ProcessState(int pid) {
    std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = text.rfind(')');
    return (end == std::string::npos || end + 2 >= text.size()) ? ' ' : text[end + 2];
}

// Gone, or dead and waiting for a parent that is not this test.
inline bool Dead(int pid) {
    const char state = ProcessState(pid);
    return state == ' ' || state == 'Z' || state == 'X';
}

// A fresh folder, removed with everything the helpers left in it; helper
// processes that announced themselves in a ready file there are killed.
class ProcessFolder {
public:
    ProcessFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "yproc-test-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        path_ = mkdtemp(name.data());
    }
    ~ProcessFolder() {
        for (int pid : Pids()) kill(pid, SIGKILL);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }
    std::string Ready() const { return File("ready"); }

    // The ids in the ready file, in the order the processes got ready.
    std::vector<int> Pids() const {
        std::vector<int> pids;
        std::istringstream lines(ReadFile(Ready()));
        for (int pid = 0; lines >> pid;) pids.push_back(pid);
        return pids;
    }
    bool WaitReady(size_t count) const {
        return Eventually([&] { return Pids().size() >= count; });
    }

private:
    std::string path_;
};

}  // namespace proctest
