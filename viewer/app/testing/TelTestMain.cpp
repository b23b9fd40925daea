#include "TelTestMain.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <vector>

#include "app/TELApp.h"

namespace teltest {

namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

TELApp*& Application() {
    static TELApp* app = nullptr;
    return app;
}

bool MakeFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/sorvi-test-XXXXXX";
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

TELApp& App() { return *Application(); }

}  // namespace teltest

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    if (!teltest::MakeFolder()) {
        perror("viewer tests: no temporary folder");
        return 1;
    }
    const std::string& folder = teltest::TestFolder();
    setenv("APPDATA", (folder + "/appdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);

    int result = 0;
    {
        TELApp app(argc, argv);
        teltest::Application() = &app;
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        teltest::Application() = nullptr;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
