#include "foundation/FileAccess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "FileAccessText.h"
#include "TestFolders.h"

namespace {

using testsupport::AclText;
using testsupport::AttributesText;
using testsupport::Mode;
using testsupport::SetAcl;

// A new file made as a replacing file makes it: private, in the folder.
struct NewFile {
    explicit NewFile(const std::string& folder) : path(folder + "/new.XXXXXX") { fd = mkstemp(path.data()); }
    ~NewFile() {
        if (fd >= 0) close(fd);
    }
    std::string path;
    int fd;
};

}  // namespace

// The folder's default ACL, which the new file takes at its making, gives
// way to what the old file had: its whole ACL and every attribute.
TEST(FileAccessTest, AReplacingFileTakesTheOldFilesModeAclAndAttributes) {
    testsupport::TempDir dir;
    const std::string made = dir.File("made");  // where the new files are made
    std::filesystem::create_directory(made);
    if (!SetAcl(made, "u::rwx,u:4322:rwx,g::r-x,m::rwx,o::r-x", ACL_TYPE_DEFAULT))
        GTEST_SKIP() << "no ACL on this file system";
    struct Case {
        const char* name;
        mode_t mode;
        const char* acl;  // nullptr: the mode's
        const char* attribute;
    };
    const Case cases[] = {
        {"an ACL and an attribute", 0640, "u::rw-,u:4321:rw-,g::r--,m::rw-,o::---", "user.note"},
        {"the mode alone", 0604, nullptr, nullptr},
        {"a set-group bit and an ACL", 02660, "u::rw-,g::rw-,g:4323:r--,m::rw-,o::---", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string old = dir.File(c.name);
        std::ofstream(old) << "old";
        ASSERT_EQ(chmod(old.c_str(), c.mode), 0);
        if (c.acl != nullptr) {
            ASSERT_TRUE(SetAcl(old, c.acl));
        }
        if (c.attribute != nullptr && setxattr(old.c_str(), c.attribute, "hello", 5, 0) != 0)
            GTEST_SKIP() << "no user attributes on this file system: " << strerror(errno);
        NewFile file(made);
        ASSERT_GE(file.fd, 0);
        struct stat info {};
        ASSERT_EQ(stat(old.c_str(), &info), 0);
        EXPECT_TRUE(KeepFileAccess(file.fd, old.c_str(), info)) << strerror(errno);
        EXPECT_EQ(Mode(file.path), Mode(old));
        EXPECT_EQ(AclText(file.path), AclText(old));
        EXPECT_EQ(AttributesText(file.path), AttributesText(old));
    }
}

// Compared with the file fopen makes in the same folder: the default ACL
// less the right to execute, or the mode less the process's mask.
TEST(FileAccessTest, ANewFileGetsWhatFopenWouldGiveIt) {
    testsupport::TempDir dir;
    const mode_t saved = umask(027);
    const std::pair<const char*, const char*> cases[] = {
        {"named entries and a mask", "u::rwx,u:4321:rwx,g::rwx,g:4322:r-x,m::rwx,o::rwx"},
        {"no mask", "u::rwx,g::r-x,o::r-x"},
        {"no default ACL", nullptr},
    };
    for (const auto& [name, defaults] : cases) {
        SCOPED_TRACE(name);
        const std::string folder = dir.File(name);
        std::filesystem::create_directory(folder);
        if (defaults != nullptr && !SetAcl(folder, defaults, ACL_TYPE_DEFAULT)) {
            umask(saved);
            GTEST_SKIP() << "no ACL on this file system";
        }
        FILE* opened = fopen((folder + "/fopen").c_str(), "w");
        ASSERT_NE(opened, nullptr);
        fclose(opened);
        NewFile made(folder);
        ASSERT_GE(made.fd, 0);
        EXPECT_TRUE(GiveNewFileAccess(made.fd, folder.c_str())) << strerror(errno);
        EXPECT_EQ(Mode(made.path), Mode(folder + "/fopen"));
        EXPECT_EQ(AclText(made.path), AclText(folder + "/fopen"));
    }
    umask(saved);
}

// An old file that the user may write but not read: its ACL is kept all the
// same, but attributes to copy cannot be read, and the new file is refused.
// Tried as another user: root may read any file.
TEST(FileAccessTest, AnOldFileThatMayNotBeReadIsRefusedOnlyWithAttributesToCopy) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to try it as another user";
    testsupport::TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const std::string acl = dir.File("acl");
    const std::string attributes = dir.File("attributes");
    for (const std::string& old : {acl, attributes}) {
        std::ofstream(old) << "old";
        ASSERT_EQ(chmod(old.c_str(), 0602), 0);
    }
    if (!SetAcl(acl, "u::rw-,u:4321:r--,g::---,m::r--,o::-w-")) GTEST_SKIP() << "no ACL on this file system";
    if (setxattr(attributes.c_str(), "user.note", "hello", 5, 0) != 0) GTEST_SKIP() << "no user attributes here";
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(9);
            struct stat info {};
            NewFile forAcl(dir.Path());
            stat(acl.c_str(), &info);
            const bool aclKept = KeepFileAccess(forAcl.fd, acl.c_str(), info) && AclText(forAcl.path) == AclText(acl);
            NewFile forAttributes(dir.Path());
            stat(attributes.c_str(), &info);
            errno = 0;
            const bool refused = !KeepFileAccess(forAttributes.fd, attributes.c_str(), info) && errno == EACCES;
            _exit((aclKept ? 0 : 1) + (refused ? 0 : 2));
        },
        ::testing::ExitedWithCode(0), "");
}
