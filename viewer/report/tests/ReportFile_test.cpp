#include "report/ReportFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QIODevice>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "foundation/tests/FileAccessText.h"
#include "foundation/tests/TestFolders.h"
#include "report/tests/FileSizeLimit.h"
#include "report/tests/OpenFiles.h"
#include "report/tests/RefusingFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadText;

blkcnt_t Blocks(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_blocks;
}

mode_t Mode(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class ReportFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = (fs::temp_directory_path() /
                  ("report_file_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                     .string();
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The temporary folder of the bytes staged for a file written in place.
        temporary = folder + "_tmp";
        fs::remove_all(temporary);
        fs::create_directories(temporary);
        oldTemporary = getenv("TMPDIR") != nullptr ? getenv("TMPDIR") : "";
        setenv("TMPDIR", temporary.c_str(), 1);
        // The user's folder, which keeps the old bytes of a file written in place.
        appData = folder + "_appdata";
        fs::remove_all(appData);
        oldAppData = getenv("APPDATA") != nullptr ? getenv("APPDATA") : "";
        setenv("APPDATA", appData.c_str(), 1);
    }
    void TearDown() override {
        Restore("TMPDIR", oldTemporary);
        Restore("APPDATA", oldAppData);
        fs::remove_all(folder);
        fs::remove_all(temporary);
        fs::remove_all(appData);
    }

    static void Restore(const char* variable, const std::string& old) {
        if (old.empty()) {
            unsetenv(variable);
        } else {
            setenv(variable, old.c_str(), 1);
        }
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // Opens the name, writes the text and closes: the result of the close.
    static bool Write(const std::string& name, const std::string& text, int* error = nullptr) {
        ReportFile file;
        const bool written = file.open(QString::fromStdString(name)) && file.write(text.data(), text.size()) &&
                             file.close();
        if (error != nullptr) *error = file.error();
        return written;
    }

    static std::set<std::string> Names(const std::string& of) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(of)) names.insert(entry.path().filename().string());
        return names;
    }
    std::set<std::string> Names() const { return Names(folder); }
    // What a copy in place left in the temporary folder and the user's folder of old bytes.
    std::set<std::string> LeftBeside() const {
        std::set<std::string> left = Names(temporary);
        const std::string kept = appData + "/korvel/sorvi/old-bytes";
        if (fs::exists(kept)) left.merge(Names(kept));
        return left;
    }

    std::string folder;
    std::string temporary;
    std::string oldTemporary;
    std::string appData;
    std::string oldAppData;
};

// The name holds the old file until the close; a new file gets the mode a
// new file gets, a replaced one keeps its mode; nothing is left beside.
TEST_F(ReportFileTest, TheNewFileTakesTheNameOnlyWhenClosedWithTheOldMode) {
    const mode_t mask = umask(027);
    std::ofstream(Path("old")) << "old";
    chmod(Path("old").c_str(), 0604);
    {
        ReportFile file;
        ASSERT_TRUE(file.open(QString::fromStdString(Path("old"))));
        ASSERT_TRUE(file.write("new", 3));
        ASSERT_TRUE(file.check());
        EXPECT_EQ(ReadText(Path("old")), "old");
    }
    EXPECT_EQ(ReadText(Path("old")), "old");
    EXPECT_EQ(Names(), std::set<std::string>{"old"});

    EXPECT_TRUE(Write(Path("old"), "new"));
    EXPECT_TRUE(Write(Path("new"), "new"));
    umask(mask);
    EXPECT_EQ(ReadText(Path("old")), "new");
    EXPECT_EQ(Mode(Path("old")), 0604u);
    EXPECT_EQ(Mode(Path("new")), 0640u);
    EXPECT_EQ(Names(), (std::set<std::string>{"new", "old"}));
}

// Whichever writer fills the disk, the close fails with the error of the
// write, the old file stays and nothing is left beside it.
TEST_F(ReportFileTest, AFullDiskKeepsTheOldFileAndTellsTheErrorNumber) {
    const std::string block(64 * 1024, 'x');
    using Writer = std::function<bool(ReportFile&)>;
    const std::pair<const char*, Writer> writers[] = {
        {"write", [&](ReportFile& file) { return file.write(block.data(), block.size()); }},
        {"stream", [&](ReportFile& file) { return fwrite(block.data(), 1, block.size(), file.stream()) > 0; }},
        {"device", [&](ReportFile& file) { return file.device().write(block.data(), block.size()) > 0; }},
    };
    std::ofstream(Path("kept")) << "old";
    for (const auto& [name, writer] : writers) {
        SCOPED_TRACE(name);
        ReportFile file;
        ASSERT_TRUE(file.open(QString::fromStdString(Path("kept"))));
        {
            // One write that the disk takes only in part: the toolkit's file tells no error of its own.
            const FileSizeLimit limit(16 * 1024);
            writer(file);
            EXPECT_FALSE(file.close());
        }
        EXPECT_EQ(file.error(), EFBIG);
        EXPECT_EQ(ReadText(Path("kept")), "old");
        EXPECT_EQ(Names(), std::set<std::string>{"kept"});
    }
}

// A link stays a link: the file it points to, at the end of a chain too,
// gets the new bytes and keeps its mode; a link to no file makes that file.
TEST_F(ReportFileTest, ALinkIsFollowedAndItsTargetWritten) {
    std::ofstream(Path("target")) << "old";
    chmod(Path("target").c_str(), 0604);
    fs::create_symlink("target", Path("link"));
    fs::create_symlink(Path("link"), Path("chain"));
    fs::create_symlink("made", Path("dangling"));
    for (const char* name : {"link", "chain"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Write(Path(name), name));
        EXPECT_TRUE(fs::is_symlink(Path(name)));
        EXPECT_EQ(ReadText(Path("target")), name);
        EXPECT_EQ(Mode(Path("target")), 0604u);
    }
    EXPECT_TRUE(Write(Path("dangling"), "made"));
    EXPECT_TRUE(fs::is_symlink(Path("dangling")));
    EXPECT_EQ(ReadText(Path("made")), "made");
    EXPECT_EQ(Names(), (std::set<std::string>{"chain", "dangling", "link", "made", "target"}));

    fs::create_symlink("loop2", Path("loop1"));
    fs::create_symlink("loop1", Path("loop2"));
    int error = 0;
    EXPECT_FALSE(Write(Path("loop1"), "x", &error));
    EXPECT_EQ(error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(Path("loop1")));
}

// Where the folder refuses a new file, a file in it that may be written gets
// the new bytes, but only once they are complete: until then, and whatever
// stops or fails before, it holds its old bytes. A new name there fails with
// the folder's refusal. Nothing is left in the temporary folder.
TEST_F(ReportFileTest, WhereTheFolderRefusesANewFileTheFileGetsTheNewBytesOnlyOnceComplete) {
    const std::string inner = Path("inner");
    fs::create_directories(inner);
    std::ofstream(inner + "/report") << "old";
    std::ofstream(inner + "/other") << "other";
    fs::create_symlink("report", inner + "/link");
    chmod((inner + "/report").c_str(), 0604);
    const RefusingFolder refusing(inner);
    if (!refusing.refuses()) GTEST_SKIP() << "no folder that refuses new files can be made here";
    const QString report = QString::fromStdString(inner + "/report");
    const std::string longer(300 * 1024, 'n');

    EXPECT_TRUE(Write(inner + "/report", longer));
    EXPECT_EQ(ReadText(inner + "/report"), longer);
    EXPECT_TRUE(Write(inner + "/link", "linked"));
    EXPECT_EQ(ReadText(inner + "/report"), "linked");
    EXPECT_EQ(Mode(inner + "/report"), 0604u);

    using Stop = std::function<bool(ReportFile&)>;
    const std::pair<const char*, Stop> stops[] = {
        {"dropped before the close", [](ReportFile&) { return false; }},
        {"stopped at the close", [](ReportFile& file) { return file.close([] { return false; }); }},
        {"let go of after a check", [](ReportFile& file) { return !file.check(); }},
    };
    for (const auto& [name, stop] : stops) {
        SCOPED_TRACE(name);
        {
            ReportFile file;
            ASSERT_TRUE(file.open(report));
            ASSERT_TRUE(file.write(longer.data(), longer.size()));
            EXPECT_EQ(ReadText(inner + "/report"), "linked");
            EXPECT_FALSE(stop(file));
        }
        EXPECT_EQ(ReadText(inner + "/report"), "linked");
        EXPECT_EQ(LeftBeside(), std::set<std::string>{});
    }

    int error = 0;
    EXPECT_FALSE(Write(inner + "/none", "x", &error));
    EXPECT_EQ(error, geteuid() == 0 ? EPERM : EACCES);
    EXPECT_EQ(Names(inner), (std::set<std::string>{"link", "other", "report"}));
    EXPECT_EQ(LeftBeside(), std::set<std::string>{});
}

// A stop at any moment of the copy into a file of such a folder leaves the
// old bytes or the whole new ones, never a mix: once the old bytes are being
// written over, the stop waits for the copy. The copy's temporary files go.
TEST_F(ReportFileTest, WhereTheFolderRefusesANewFileAStopDuringTheCopyLeavesOldOrWholeNewBytes) {
    const std::string inner = Path("inner");
    fs::create_directories(inner);
    const std::string oldBytes(8 << 20, 'o');
    const std::string newBytes(12 << 20, 'n');
    std::ofstream(inner + "/report") << oldBytes;
    const RefusingFolder refusing(inner);
    if (!refusing.refuses()) GTEST_SKIP() << "no folder that refuses new files can be made here";
    for (int asks = 1; asks <= 4; ++asks) {
        SCOPED_TRACE(asks);
        {
            ReportFile file;
            ASSERT_TRUE(file.open(QString::fromStdString(inner + "/report")));
            ASSERT_TRUE(file.write(newBytes.data(), newBytes.size()));
            int asked = 0;
            const bool closed = file.close([&] { return ++asked < asks; });
            const std::string now = ReadText(inner + "/report");
            EXPECT_TRUE(now == oldBytes || now == newBytes) << now.size() << " bytes, neither the old nor the new";
            // A stop that came too late for the copy waited for it, and says so.
            EXPECT_EQ(closed, now == newBytes);
            if (file.stoppedInCopy()) {
                EXPECT_EQ(now, newBytes);
            }
        }
        EXPECT_EQ(LeftBeside(), std::set<std::string>{});
        std::ofstream(inner + "/report", std::ios::trunc) << oldBytes;
    }
}

// In a folder that refuses new files, a file past a size limit keeps its old
// bytes, whether the staged bytes or the file itself ran past it, and the
// close tells the error, as a limit, not as a full disk; the staged bytes
// are gone at once.
TEST_F(ReportFileTest, WhereTheFolderRefusesANewFileASizeLimitKeepsTheOldBytes) {
    const std::string inner = Path("inner");
    fs::create_directories(inner);
    std::ofstream(inner + "/report") << "old";
    const RefusingFolder refusing(inner);
    if (!refusing.refuses()) GTEST_SKIP() << "no folder that refuses new files can be made here";
    const std::string block(64 * 1024, 'x');
    for (const bool limitedWhileWriting : {true, false}) {
        SCOPED_TRACE(limitedWhileWriting ? "no room for the staged bytes" : "no room in the file");
        ReportFile file;
        ASSERT_TRUE(file.open(QString::fromStdString(inner + "/report")));
        {
            const FileSizeLimit limit(limitedWhileWriting ? 16 * 1024 : RLIM_INFINITY);
            file.write(block.data(), block.size());
        }
        {
            const FileSizeLimit limit(16 * 1024);
            EXPECT_FALSE(file.close());
        }
        EXPECT_EQ(file.error(), EFBIG);
        EXPECT_EQ(file.failure(), limitedWhileWriting ? FileFailure::TemporaryFolder : FileFailure::TooLarge);
        EXPECT_FALSE(file.oldBytesPutBack());
        EXPECT_TRUE(file.keptOld().isEmpty()) << file.keptOld().toStdString();
        EXPECT_EQ(ReadText(inner + "/report"), "old");
        EXPECT_EQ(LeftBeside(), std::set<std::string>{});
    }
}

// A temporary folder that takes no new file fails the open of a file that
// is to be replaced in place, and the failure is the temporary folder's.
TEST_F(ReportFileTest, WhereTheFolderRefusesANewFileATemporaryFolderThatRefusesOneFailsTheOpen) {
    const std::string inner = Path("inner");
    fs::create_directories(inner);
    std::ofstream(inner + "/report") << "old";
    const RefusingFolder refusing(inner);
    const RefusingFolder refusingTemporary(temporary);
    if (!refusing.refuses() || !refusingTemporary.refuses())
        GTEST_SKIP() << "no folder that refuses new files can be made here";
    ReportFile file;
    EXPECT_FALSE(file.open(QString::fromStdString(inner + "/report")));
    EXPECT_EQ(file.error(), geteuid() == 0 ? EPERM : EACCES);
    EXPECT_EQ(file.failure(), FileFailure::TemporaryFolder);
    EXPECT_EQ(ReadText(inner + "/report"), "old");
}

// A sparse old file on a disk that has no room for the new bytes: the file
// is not touched, its holes stay holes (no byte of it was written over, so
// none is put back), and nothing is left in the temporary folder.
TEST_F(ReportFileTest, WhereTheFolderRefusesANewFileASparseFileOnAFullDiskIsNotTouched) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    const std::string disk = Path("disk");
    fs::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs could be mounted";
    const std::string report = disk + "/report";
    {
        std::ofstream sparse(report);
        sparse << "head";
        sparse.seekp(4 << 20);
        sparse << "tail";
    }
    struct statvfs room {};
    statvfs(disk.c_str(), &room);
    std::ofstream(disk + "/filler") << std::string(room.f_bavail * room.f_frsize - 16 * 1024, 'f');
    const std::string oldBytes = ReadText(report);
    const blkcnt_t oldBlocks = Blocks(report);
    {
        const RefusingFolder refusing(disk);
        ASSERT_TRUE(refusing.refuses());
        ReportFile file;
        ASSERT_TRUE(file.open(QString::fromStdString(report)));
        const std::string newBytes(64 * 1024, 'n');
        ASSERT_TRUE(file.write(newBytes.data(), newBytes.size()));
        EXPECT_FALSE(file.close());
        EXPECT_EQ(file.error(), ENOSPC);
        EXPECT_EQ(file.failure(), FileFailure::NoRoom);
        EXPECT_FALSE(file.oldBytesPutBack());
        EXPECT_TRUE(file.keptOld().isEmpty()) << file.keptOld().toStdString();
    }
    EXPECT_EQ(ReadText(report), oldBytes);
    EXPECT_EQ(Blocks(report), oldBlocks);
    EXPECT_EQ(LeftBeside(), std::set<std::string>{});
    umount(disk.c_str());
}

// A failure's box lets go of the new file: a full disk gets its room back
// while the box waits.
TEST_F(ReportFileTest, ADiscardedFileGivesBackItsRoom) {
    std::ofstream(Path("kept")) << "old";
    ReportFile file;
    ASSERT_TRUE(file.open(QString::fromStdString(Path("kept"))));
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.check());
    EXPECT_EQ(FilesOpenIn(folder), 1);
    file.discard();
    EXPECT_EQ(FilesOpenIn(folder), 0);
    EXPECT_EQ(Names(), std::set<std::string>{"kept"});
    EXPECT_EQ(ReadText(Path("kept")), "old");
}

// Where the process may, a replaced file keeps its owner and group. The
// other names of a hard link keep the old file: the name written is
// replaced, never written in place.
TEST_F(ReportFileTest, AReplacedFileKeepsItsOwnerWhereTheProcessMay) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    std::ofstream(Path("owned")) << "old";
    ASSERT_EQ(chown(Path("owned").c_str(), 4321, 4322), 0);
    chmod(Path("owned").c_str(), 02640);
    fs::create_hard_link(Path("owned"), Path("hard"));
    EXPECT_TRUE(Write(Path("owned"), "new"));
    struct stat info {};
    ASSERT_EQ(stat(Path("owned").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
    EXPECT_EQ(info.st_mode & 07777, 02640u);
    EXPECT_EQ(ReadText(Path("owned")), "new");
    EXPECT_EQ(ReadText(Path("hard")), "old");
}

// As root, in a sticky folder that others may write: a link of another user
// (to a file of root, or to none yet) is not followed, and a file of another
// user is not replaced, whatever the machine's own link protections say.
// Nothing is written, and the failure says why.
TEST_F(ReportFileTest, AStickyFolderThatOthersMayWriteRefusesALinkOrAFileOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    constexpr uid_t kNobody = 65534;
    const std::string shared = Path("shared");
    fs::create_directories(shared);
    chmod(shared.c_str(), 01777);
    std::ofstream(Path("root-only")) << "root only";
    chmod(Path("root-only").c_str(), 0600);
    fs::create_symlink(Path("root-only"), shared + "/link");
    fs::create_symlink(Path("not-yet"), shared + "/dangling");
    std::ofstream(shared + "/plain") << "theirs";
    const std::pair<const char*, FileFailure> cases[] = {
        {"link", FileFailure::ForeignLink},
        {"dangling", FileFailure::ForeignLink},
        {"plain", FileFailure::ForeignFile},
    };
    for (const auto& [name, failure] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(lchown((shared + "/" + name).c_str(), kNobody, kNobody), 0);
        ReportFile file;
        EXPECT_FALSE(file.open(QString::fromStdString(shared + "/" + name)));
        EXPECT_EQ(file.error(), EACCES);
        EXPECT_EQ(file.failure(), failure);
    }
    EXPECT_EQ(ReadText(Path("root-only")), "root only");
    EXPECT_EQ(ReadText(shared + "/plain"), "theirs");
    EXPECT_EQ(Names(), (std::set<std::string>{"root-only", "shared"}));
    EXPECT_EQ(Names(shared), (std::set<std::string>{"dangling", "link", "plain"}));
    EXPECT_EQ(Names(temporary), std::set<std::string>{});
}

// A file replaced, through a link too, keeps its ACL and attributes, and
// takes nothing of its folder's default ACL; a new file gets what that
// default gives, as one that fopen makes there.
TEST_F(ReportFileTest, AReplacedFileKeepsItsAclAndAttributesAndANewOneGetsTheFoldersDefault) {
    using testsupport::AclText;
    using testsupport::AttributesText;
    if (!testsupport::SetAcl(folder, "u::rwx,u:4322:rwx,g::r-x,m::rwx,o::r-x", ACL_TYPE_DEFAULT))
        GTEST_SKIP() << "no ACL on this file system";
    std::ofstream(Path("extended")) << "old";
    std::ofstream(Path("plain")) << "old";
    ASSERT_TRUE(testsupport::SetAcl(Path("extended"), "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---"));
    ASSERT_TRUE(testsupport::SetAcl(Path("plain"), "u::rw-,g::r--,o::r--"));
    if (setxattr(Path("extended").c_str(), "user.note", "kept", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
    fs::create_symlink("extended", Path("link"));
    for (const char* name : {"extended", "plain"}) {
        SCOPED_TRACE(name);
        const std::string acl = AclText(Path(name));
        const std::string attributes = AttributesText(Path(name));
        EXPECT_TRUE(Write(Path(name == std::string("extended") ? "link" : name), "new"));
        EXPECT_EQ(ReadText(Path(name)), "new");
        EXPECT_EQ(AclText(Path(name)), acl);
        EXPECT_EQ(AttributesText(Path(name)), attributes);
    }
    EXPECT_TRUE(Write(Path("new"), "new"));
    std::ofstream(Path("fopen")) << "";
    EXPECT_EQ(AclText(Path("new")), AclText(Path("fopen")));
    EXPECT_EQ(Mode(Path("new")), Mode(Path("fopen")));
}

// A pipe is written as it is, never replaced by a file.
TEST_F(ReportFileTest, APipeIsWrittenDirectly) {
    const std::string pipe = Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string read;
    std::thread reader([&] { read = ReadText(pipe); });
    EXPECT_TRUE(Write(pipe, "through the pipe"));
    reader.join();
    EXPECT_EQ(read, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(Names(), std::set<std::string>{"pipe"});
}

}  // namespace
