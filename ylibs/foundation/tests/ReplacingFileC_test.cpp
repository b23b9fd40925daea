#include "foundation/ReplacingFileC.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "TestFolders.h"

namespace {

using testsupport::Mode;
using testsupport::ReadText;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

size_t Entries(const std::string& folder) {
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

}  // namespace

TEST(ReplacingFileCTest, CommitReplacesTheTargetKeepingItsModeAndNothingElseIsLeft) {
    testsupport::TempDir dir;
    const std::string target = dir.File("out.txt");
    WriteText(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    ReplacingFileC file;
    ASSERT_TRUE(file.Open(target.c_str(), "w"));
    fputs("new", file.File());
    fflush(file.File());
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(file.File(), nullptr);
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(Mode(target), 0604u);
    EXPECT_EQ(Entries(dir.Path()), 1u);
}

TEST(ReplacingFileCTest, ANewFileGetsTheModeFopenWouldGive) {
    testsupport::TempDir dir;
    const std::string target = dir.File("new.txt");
    const mode_t mask = umask(027);
    ReplacingFileC file;
    const bool opened = file.Open(target.c_str(), "wb");
    umask(mask);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Mode(target), 0640u);
}

TEST(ReplacingFileCTest, WithoutCommitTheOldFileOrNoneStays) {
    testsupport::TempDir dir;
    const std::string old = dir.File("old.txt");
    WriteText(old, "old");
    {
        ReplacingFileC kept;
        ASSERT_TRUE(kept.Open(old.c_str(), "w"));
        fputs("partial", kept.File());
        ReplacingFileC none;
        ASSERT_TRUE(none.Open(dir.File("none.txt").c_str(), "w"));
        none.Discard();
        EXPECT_EQ(none.File(), nullptr);
    }
    EXPECT_EQ(ReadText(old), "old");
    EXPECT_EQ(Entries(dir.Path()), 1u);
}

TEST(ReplacingFileCTest, ALinkIsReplacedNotFollowed) {
    testsupport::TempDir dir;
    const std::string real = dir.File("real.txt");
    const std::string link = dir.File("link.txt");
    WriteText(real, "real");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ReplacingFileC file;
    ASSERT_TRUE(file.Open(link.c_str(), "w"));
    fputs("new", file.File());
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(ReadText(real), "real");
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadText(link), "new");
}

TEST(ReplacingFileCTest, FailuresLeaveTheirErrnoAndNoTemporaryFile) {
    testsupport::TempDir dir;
    errno = 0;
    ReplacingFileC missing;
    EXPECT_FALSE(missing.Open(dir.File("no/such/folder.txt").c_str(), "w"));
    EXPECT_EQ(errno, ENOENT);

    // The target became a folder before the rename.
    const std::string target = dir.File("target");
    ReplacingFileC file;
    ASSERT_TRUE(file.Open(target.c_str(), "w"));
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((target + "/inner").c_str(), 0700), 0);
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST) << errno;
    EXPECT_EQ(file.File(), nullptr);
    EXPECT_EQ(Entries(dir.Path()), 1u);
}
