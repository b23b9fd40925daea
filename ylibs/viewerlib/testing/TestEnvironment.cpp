#include "TestEnvironment.h"

#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

namespace viewertest {

namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

bool MakeFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/viewer-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) return false;
    Folder() = name.data();
    std::error_code error;
    for (const char* sub : {"appdata", "config", "tmp", "runtime"}) {
        std::filesystem::create_directory(Folder() + "/" + sub, error);
        if (error) return false;
    }
    std::filesystem::permissions(Folder() + "/runtime", std::filesystem::perms::owner_all, error);
    return !error;
}

}  // namespace

bool PrepareTestEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    if (!MakeFolder()) {
        perror("viewer tests: no temporary folder");
        return false;
    }
    const std::string& folder = Folder();
    setenv("APPDATA", (folder + "/appdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
    return true;
}

const std::string& TestFolder() { return Folder(); }

void RemoveTestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
}

}  // namespace viewertest
