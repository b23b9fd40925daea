#include "foundation/PathFunctions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A private folder as TMPDIR, TMP unset; both restored and the folder removed afterwards.
class PathFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Save("TMPDIR", tmpdir_);
        Save("TMP", tmp_);
        char templ[] = "/tmp/pathfunctions_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        setenv("TMPDIR", dir_.c_str(), 1);
        unsetenv("TMP");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        Restore("TMPDIR", tmpdir_);
        Restore("TMP", tmp_);
    }

    static mode_t Mode(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    std::string dir_;

private:
    struct Saved { bool set = false; std::string value; };
    static void Save(const char* name, Saved& saved) {
        const char* value = getenv(name);
        saved.set = value != nullptr;
        if (value) saved.value = value;
    }
    static void Restore(const char* name, const Saved& saved) {
        if (saved.set) setenv(name, saved.value.c_str(), 1); else unsetenv(name);
    }
    Saved tmpdir_, tmp_;
};

}  // namespace

TEST_F(PathFunctionsTest, TempDirectoryFallsBackToTmpThenSlashTmp) {
    EXPECT_STREQ(TempDirectory().CStr(), dir_.c_str());
    setenv("TMP", "/var/other", 1);
    EXPECT_STREQ(TempDirectory().CStr(), dir_.c_str());
    unsetenv("TMPDIR");
    EXPECT_STREQ(TempDirectory().CStr(), "/var/other");
    setenv("TMP", "", 1);  // empty counts as unset
    EXPECT_STREQ(TempDirectory().CStr(), "/tmp");
    unsetenv("TMP");
    EXPECT_STREQ(TempDirectory().CStr(), "/tmp");
}

TEST_F(PathFunctionsTest, TempFileNameMakesAPrivateFile) {
    const StringC first = TempFileName("uniparam");
    const StringC second = TempFileName("uniparam");
    ASSERT_FALSE(first.IsNull());
    EXPECT_FALSE(first == second);
    const std::string path = first.CStr();
    EXPECT_EQ(path.rfind(dir_ + "/uniparam", 0), 0u) << path;
    EXPECT_EQ(path.size(), dir_.size() + 1 + 8 + 6);
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    setenv("TMPDIR", (dir_ + "/").c_str(), 1);
    EXPECT_EQ(std::string(TempFileName("x").CStr()).rfind(dir_ + "/x", 0), 0u);  // no doubled slash
    setenv("TMPDIR", (dir_ + "/missing").c_str(), 1);
    EXPECT_EQ(TempFileName("x").Length(), 0);
    setenv("TMPDIR", dir_.c_str(), 1);
    EXPECT_EQ(TempFileName("../x").Length(), 0);  // a prefix cannot leave the folder
}

TEST_F(PathFunctionsTest, MakePathCreatesTheMissingLevels) {
    const std::string deep = dir_ + "//a/b///c/";
    EXPECT_TRUE(MakePath(StringC(deep.c_str())));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/a/b/c"));
    EXPECT_EQ(Mode(dir_ + "/a"), 0700u);
    EXPECT_EQ(Mode(dir_ + "/a/b/c"), 0700u);
    EXPECT_TRUE(MakePath(StringC((dir_ + "/a/b/c").c_str())));  // all there: nothing to do

    const std::string file = dir_ + "/a/file";
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_FALSE(MakePath(StringC((file + "/below").c_str())));
    EXPECT_FALSE(std::filesystem::exists(file + "/below"));

    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_);  // a relative path stays relative
    EXPECT_TRUE(MakePath(StringC("rel/sub")));
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/rel/sub"));
    EXPECT_TRUE(MakePath(StringC("")));
    EXPECT_TRUE(MakePath(StringC("/")));
}

// Each link's text is read from its own folder, through a chain to a file
// that need not exist; a loop is an error, and a link may stop the walk.
TEST_F(PathFunctionsTest, FollowLinksReadsEachLinkFromItsOwnFolder) {
    namespace fs = std::filesystem;
    fs::create_directories(dir_ + "/a/b");
    fs::create_symlink("b/target", dir_ + "/a/relative");
    fs::create_symlink(dir_ + "/a/relative", dir_ + "/chain");
    fs::create_symlink("loop2", dir_ + "/loop1");
    fs::create_symlink("loop1", dir_ + "/loop2");
    struct Case {
        std::string name;
        std::string target;
    };
    for (const Case& c : {Case{dir_ + "/chain", dir_ + "/a/b/target"}, Case{dir_ + "/a/relative", dir_ + "/a/b/target"},
                          Case{dir_ + "/a/b", dir_ + "/a/b"}}) {
        std::string target;
        EXPECT_TRUE(FollowLinks(c.name, target)) << c.name;
        EXPECT_EQ(target, c.target);
    }
    std::string target;
    errno = 0;
    EXPECT_FALSE(FollowLinks(dir_ + "/loop1", target));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_TRUE(FollowLinks(dir_ + "/chain", target,
                            [&](const std::string& link) { return link == dir_ + "/a/relative"; }));
    EXPECT_EQ(target, dir_ + "/a/relative");
}
