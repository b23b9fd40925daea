#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// Files of the folder that this process holds open, a new file without a name included.
inline int FilesOpenIn(const std::string& folder) {
    int open = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (!error && target.rfind(folder + "/", 0) == 0) ++open;
    }
    return open;
}
