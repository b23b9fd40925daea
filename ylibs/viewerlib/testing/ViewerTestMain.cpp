#include "ViewerTestMain.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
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

const std::string& TestFolder() { return Folder(); }

}  // namespace viewertest

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    if (!viewertest::MakeFolder()) {
        perror("viewer tests: no temporary folder");
        return 1;
    }
    const std::string& folder = viewertest::TestFolder();
    setenv("APPDATA", (folder + "/appdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);

    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
