#include "foundation/PathFunctions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    PathRefusal refusal = PathRefusal::None;
    for (const Case& c : {Case{dir_ + "/chain", dir_ + "/a/b/target"}, Case{dir_ + "/a/relative", dir_ + "/a/b/target"},
                          Case{dir_ + "/a/b", dir_ + "/a/b"}}) {
        std::string target;
        EXPECT_TRUE(FollowLinks(c.name, target, refusal)) << c.name;
        EXPECT_EQ(target, c.target);
    }
    std::string target;
    errno = 0;
    EXPECT_FALSE(FollowLinks(dir_ + "/loop1", target, refusal));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(refusal, PathRefusal::None);
    EXPECT_TRUE(FollowLinks(dir_ + "/chain", target, refusal,
                            [&](const std::string& link) { return link == dir_ + "/a/relative"; }));
    EXPECT_EQ(target, dir_ + "/a/relative");
}

// In a sticky folder that others may write, a link or a regular file whose
// owner is neither the user nor the folder's owner is refused, wherever it
// stands in the walk, a link among the folders too; anything else there,
// and such a folder that is not sticky or not open to others, is not. Only
// root may give files away.
TEST_F(PathFunctionsTest, FollowLinksRefusesALinkOrFileOfAThirdUserInASharedStickyFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    namespace fs = std::filesystem;
    constexpr uid_t kOther = 65534;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        char entry;  // 'l' a link, 'f' a regular file, 'p' a pipe
        uid_t entryOwner;
        PathRefusal refusal;
    };
    const uid_t me = geteuid();
    const Case cases[] = {
        {"another's link", 01777, me, 'l', kOther, PathRefusal::ForeignLink},
        {"another's file", 01777, me, 'f', kOther, PathRefusal::ForeignFile},
        {"the folder owner's link", 01777, kOther, 'l', kOther, PathRefusal::None},
        {"the folder owner's file", 01777, kOther, 'f', kOther, PathRefusal::None},
        {"my own link", 01777, kOther, 'l', me, PathRefusal::None},
        {"another's pipe", 01777, me, 'p', kOther, PathRefusal::None},
        {"not sticky", 0777, me, 'l', kOther, PathRefusal::None},
        {"closed to others", 01775, me, 'l', kOther, PathRefusal::None},
    };
    fs::create_directory(dir_ + "/real");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir_ + "/" + c.name;
        const std::string entry = folder + "/entry";
        fs::create_directory(folder);
        if (c.entry == 'l') {
            ASSERT_EQ(symlink("../real", entry.c_str()), 0);
        } else if (c.entry == 'f') {
            std::ofstream(entry) << "theirs";
        } else {
            ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0);
        }
        ASSERT_EQ(lchown(entry.c_str(), c.entryOwner, c.entryOwner), 0);
        ASSERT_EQ(chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        // Named itself, and at the end of a link of mine in a folder of mine;
        // a link as a folder on the way, named or in a link's text.
        const std::string hop = dir_ + "/hop to " + c.name;
        ASSERT_EQ(symlink(entry.c_str(), hop.c_str()), 0);
        std::vector<std::string> names{entry, hop};
        if (c.entry == 'l') {
            const std::string into = dir_ + "/hop into " + c.name;
            ASSERT_EQ(symlink((entry + "/file").c_str(), into.c_str()), 0);
            names.insert(names.end(), {entry + "/file", into});
        }
        for (const std::string& name : names) {
            std::string target;
            PathRefusal refusal = PathRefusal::None;
            errno = 0;
            EXPECT_EQ(FollowLinks(name, target, refusal), c.refusal == PathRefusal::None) << name;
            EXPECT_EQ(refusal, c.refusal) << name;
            if (c.refusal != PathRefusal::None) {
                EXPECT_EQ(errno, EACCES);
                EXPECT_EQ(target, entry);
            }
        }
    }
}
