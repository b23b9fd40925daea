/*
 * Checks a writer that collects output in a separate file and puts it in the target's place only
 * on Commit. Open gives a stdio stream through File; Commit or Discard ends it and leaves File
 * null, and destruction without Commit discards too. Each test works in its own temporary folder
 * and counts the entries left there, so a forgotten temporary file shows up. The process umask is
 * shared by all threads, which is why the tests that set it put it back.
 */
#include "foundation/ReplacingFileC.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "TestFolders.h"

namespace {

using testsupport::Mode;
using testsupport::ReadText;

// The stream is a temporary that closes at the end of the statement, so the text is in the file on
// return.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The mask as the kernel holds it, read without changing it.
mode_t ProcessUmask() {
    // umask() can only report the mask by setting a new one, which would disturb the very thing
    // being watched. The value is octal text; without such a line the result is -1, which matches
    // no mask used here.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return static_cast<mode_t>(-1);
}

// Counts direct entries only, hidden ones included, without going into subfolders.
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
    // Flushing pushes the new text out of the stdio buffer, so the old content below proves that
    // it went to another file.
    fflush(file.File());
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(file.File(), nullptr);
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(Mode(target), 0604u);
    EXPECT_EQ(Entries(dir.Path()), 1u);
}

// Only root may give a file away, and keep a set-user bit through it.
TEST(ReplacingFileCTest, CommitKeepsTheOwnerAndGroupOfTheTarget) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    testsupport::TempDir dir;
    const std::string target = dir.File("out.txt");
    WriteText(target, "old");
    ASSERT_EQ(chown(target.c_str(), 4321, 4322), 0);
    // Set after chown, because changing the owner can clear the set-user bit.
    ASSERT_EQ(chmod(target.c_str(), 04750), 0);
    ReplacingFileC file;
    ASSERT_TRUE(file.Open(target.c_str(), "w"));
    EXPECT_TRUE(file.Commit());
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
    EXPECT_EQ(info.st_mode & 07777, 04750u);
}

TEST(ReplacingFileCTest, ANewFileGetsTheModeFopenWouldGive) {
    testsupport::TempDir dir;
    // Each expected mode is 0666 without the bits of the mask: 0666 with mask 027 gives 0640.
    const std::pair<mode_t, mode_t> cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}, {0, 0666}};
    const mode_t saved = umask(022);
    for (const auto& [mask, expected] : cases) {
        // A name of its own per mask keeps every target new; an existing one would pass on its
        // mode instead.
        const std::string target = dir.File("new" + std::to_string(mask) + ".txt");
        umask(mask);
        ReplacingFileC file;
        ASSERT_TRUE(file.Open(target.c_str(), "wb"));
        EXPECT_TRUE(file.Commit());
        EXPECT_EQ(Mode(target), expected) << std::oct << mask;
        EXPECT_EQ(ProcessUmask(), mask);
    }
    umask(saved);
}

// Other threads make files meanwhile: the mask they see must never change.
TEST(ReplacingFileCTest, TheProcessUmaskIsNeverChangedWhileFilesAreReplaced) {
    testsupport::TempDir dir;
    const mode_t saved = umask(027);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, changed{0};
    std::thread watcher([&] {
        while (!done) {
            if (ProcessUmask() != 027) ++changed;
            ++reads;
        }
    });
    const std::string target = dir.File("out.txt");
    // Runs on past 3000 rounds until the watcher has read 100 times, so a slow start of that
    // thread cannot leave the check without samples.
    for (int i = 0; i < 3000 || reads < 100; ++i) {
        ReplacingFileC file;
        ASSERT_TRUE(file.Open(target.c_str(), "w"));
        ASSERT_TRUE(file.Commit());
        // Without the removal, later rounds would find a target whose mode can be kept, and the
        // new-file case would run only once.
        std::filesystem::remove(target);
    }
    done = true;
    watcher.join();
    umask(saved);
    EXPECT_EQ(changed, 0) << "of " << reads << " reads";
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
        // Discard ends one writer explicitly; the other is left to its destructor at the end of
        // the block.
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
    // The rename acts on the name link.txt itself, so the file it pointed to keeps its text and
    // the name becomes a regular file.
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
    // A folder with content cannot be replaced by a file, so the rename has to fail.
    ASSERT_EQ(mkdir((target + "/inner").c_str(), 0700), 0);
    EXPECT_FALSE(file.Commit());
    // Which code comes back depends on the system. The cleanup after the failed rename must not
    // overwrite it.
    EXPECT_TRUE(errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST) << errno;
    EXPECT_EQ(file.File(), nullptr);
    // The one entry is the target folder; the temporary file is gone.
    EXPECT_EQ(Entries(dir.Path()), 1u);
}
