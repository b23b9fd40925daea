#include "report/ReportFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QIODevice>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "report/tests/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

mode_t Mode(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// A folder in which no new file can be made, while its files may still be
// written: immutable for root (EPERM), read-only for a user (EACCES).
class RefusingFolder {
public:
    explicit RefusingFolder(const std::string& path) : path_(path) {
        if (geteuid() == 0) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            if (fd >= 0) ::close(fd);
        } else {
            chmod(path.c_str(), 0555);
        }
        const std::string probe = path + "/probe";
        const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        refuses_ = made < 0;
        if (made >= 0) {
            ::close(made);
            unlink(probe.c_str());
        }
    }
    ~RefusingFolder() {
        if (immutable_) {
            const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close(fd);
        }
        chmod(path_.c_str(), 0755);
    }
    bool refuses() const { return refuses_; }

private:
    std::string path_;
    bool immutable_ = false;
    bool refuses_ = false;
};

class ReportFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = (fs::temp_directory_path() /
                  ("report_file_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                     .string();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // Opens the name, writes the text and closes: the result of the close.
    static bool Write(const std::string& name, const std::string& text, int* error = nullptr) {
        ReportFile file;
        const bool written = file.open(QString::fromStdString(name)) && file.write(text.data(), text.size()) &&
                             file.close();
        if (error != nullptr) *error = file.error();
        return written;
    }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    std::string folder;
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
        EXPECT_EQ(Read(Path("old")), "old");
    }
    EXPECT_EQ(Read(Path("old")), "old");
    EXPECT_EQ(Names(), std::set<std::string>{"old"});

    EXPECT_TRUE(Write(Path("old"), "new"));
    EXPECT_TRUE(Write(Path("new"), "new"));
    umask(mask);
    EXPECT_EQ(Read(Path("old")), "new");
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
        EXPECT_EQ(Read(Path("kept")), "old");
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
        EXPECT_EQ(Read(Path("target")), name);
        EXPECT_EQ(Mode(Path("target")), 0604u);
    }
    EXPECT_TRUE(Write(Path("dangling"), "made"));
    EXPECT_TRUE(fs::is_symlink(Path("dangling")));
    EXPECT_EQ(Read(Path("made")), "made");
    EXPECT_EQ(Names(), (std::set<std::string>{"chain", "dangling", "link", "made", "target"}));

    fs::create_symlink("loop2", Path("loop1"));
    fs::create_symlink("loop1", Path("loop2"));
    int error = 0;
    EXPECT_FALSE(Write(Path("loop1"), "x", &error));
    EXPECT_EQ(error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(Path("loop1")));
}

// Where the folder refuses a new file, a file in it that may be written is
// written in place; a new name there fails with the folder's refusal.
TEST_F(ReportFileTest, WhereTheFolderRefusesANewFileTheFileIsWrittenInPlace) {
    const std::string inner = Path("inner");
    fs::create_directories(inner);
    std::ofstream(inner + "/report") << "old";
    std::ofstream(inner + "/other") << "other";
    fs::create_symlink("report", inner + "/link");
    const RefusingFolder refusing(inner);
    if (!refusing.refuses()) GTEST_SKIP() << "no folder that refuses new files can be made here";
    EXPECT_TRUE(Write(inner + "/report", "new"));
    EXPECT_EQ(Read(inner + "/report"), "new");
    EXPECT_TRUE(Write(inner + "/link", "linked"));
    EXPECT_EQ(Read(inner + "/report"), "linked");
    int error = 0;
    EXPECT_FALSE(Write(inner + "/none", "x", &error));
    EXPECT_EQ(error, geteuid() == 0 ? EPERM : EACCES);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(inner)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"link", "other", "report"}));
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
    EXPECT_EQ(Read(Path("owned")), "new");
    EXPECT_EQ(Read(Path("hard")), "old");
}

// A pipe is written as it is, never replaced by a file.
TEST_F(ReportFileTest, APipeIsWrittenDirectly) {
    const std::string pipe = Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string read;
    std::thread reader([&] { read = Read(pipe); });
    EXPECT_TRUE(Write(pipe, "through the pipe"));
    reader.join();
    EXPECT_EQ(read, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(Names(), std::set<std::string>{"pipe"});
}

}  // namespace
