#include "report/KeptOldBytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "foundation/tests/TestFolders.h"
#include "report/StagedCopy.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadText;

class KeptOldBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = (fs::temp_directory_path() /
                ("kept_old_bytes_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                   .string();
        fs::remove_all(root);
        fs::create_directories(root + "/files");
        oldAppData = getenv("APPDATA") != nullptr ? getenv("APPDATA") : "";
        setenv("APPDATA", (root + "/appdata").c_str(), 1);
    }
    void TearDown() override {
        if (oldAppData.empty()) {
            unsetenv("APPDATA");
        } else {
            setenv("APPDATA", oldAppData.c_str(), 1);
        }
        fs::remove_all(root);
    }

    std::set<std::string> Kept() const {
        std::set<std::string> names;
        if (!fs::exists(KeptOldBytes::folder())) return names;
        for (const auto& entry : fs::directory_iterator(KeptOldBytes::folder()))
            names.insert(entry.path().filename().string());
        return names;
    }

    // A whole copy of the old bytes of the file, as a copy in place leaves it
    // when the program ends during the copy.
    void LeaveCopy(const std::string& file, const std::string& old) {
        KeptOldBytes copy;
        ASSERT_TRUE(copy.make(file));
        ASSERT_EQ(write(copy.fd(), old.data(), old.size()), static_cast<ssize_t>(old.size()));
        ASSERT_TRUE(copy.nameWhole());
    }

    std::string root;
    std::string oldAppData;
};

// A copy is in the user's folder; while its process holds it, it is not
// offered, and once let go of it is, with the whole path of its file; it
// goes, with its note, only when dropped.
TEST_F(KeptOldBytesTest, ACopyIsOfferedOnceLetGoOfWithItsFileAndGoesOnlyWhenDropped) {
    const std::string file = root + "/files/a report, with a long name.csv";
    {
        KeptOldBytes copy;
        ASSERT_TRUE(copy.make(file));
        EXPECT_EQ(fs::path(copy.path()).parent_path().string(), root + "/appdata/korvel/sorvi/old-bytes");
        ASSERT_TRUE(copy.nameWhole());
        struct stat info {};
        ASSERT_EQ(stat(copy.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(ReadText(copy.path() + ".file"), file + "\n");
        EXPECT_TRUE(KeptOldBytes::left().empty());
    }
    const std::vector<KeptOldBytes::Left> left = KeptOldBytes::left();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].file, file);
    EXPECT_EQ(Kept().size(), 2u);
    {
        KeptOldBytes taken;
        ASSERT_TRUE(taken.take(left[0]));
        EXPECT_TRUE(KeptOldBytes::left().empty());
    }
    EXPECT_EQ(KeptOldBytes::left().size(), 1u);
    KeptOldBytes dropped;
    ASSERT_TRUE(dropped.take(left[0]));
    dropped.drop();
    EXPECT_EQ(Kept(), std::set<std::string>{});
}

// An unfinished copy (its file was never written over) and a note without
// a copy go without a word; one that its process still makes stays.
TEST_F(KeptOldBytesTest, UnfinishedCopiesAndLoneNotesGoUnlessInUse) {
    {
        KeptOldBytes unfinished;
        ASSERT_TRUE(unfinished.make(root + "/files/left"));
    }
    KeptOldBytes making;
    ASSERT_TRUE(making.make(root + "/files/making"));
    std::ofstream(KeptOldBytes::folder() + "/sorvi-old-lone-AbCdEf.file") << "/a/file\n";
    EXPECT_TRUE(KeptOldBytes::left().empty());
    EXPECT_EQ(Kept(), (std::set<std::string>{fs::path(making.path()).filename().string(),
                                             fs::path(making.path()).stem().string() + ".file"}));
}

// The old bytes of a copy left by an earlier run go back over their file,
// and the copy goes; a file that became a link is not followed, and the copy
// stays.
TEST_F(KeptOldBytesTest, TheOldBytesOfALeftCopyArePutBackAndTheCopyGoes) {
    const std::string file = root + "/files/report.csv";
    const std::string old(300 * 1024, 'o');
    std::ofstream(file) << std::string(100 * 1024, 'n') << std::string(400 * 1024, '\0');
    LeaveCopy(file, old);
    const std::vector<KeptOldBytes::Left> left = KeptOldBytes::left();
    ASSERT_EQ(left.size(), 1u);

    const std::string elsewhere = root + "/files/elsewhere";
    std::ofstream(elsewhere) << "elsewhere";
    fs::rename(file, root + "/files/moved");
    fs::create_symlink(elsewhere, file);
    {
        StagedCopy copy;
        EXPECT_FALSE(copy.putBack(left[0], {}, {}));
        EXPECT_EQ(errno, ELOOP);
    }
    EXPECT_EQ(ReadText(elsewhere), "elsewhere");
    EXPECT_EQ(KeptOldBytes::left().size(), 1u);

    fs::remove(file);
    fs::rename(root + "/files/moved", file);
    StagedCopy copy;
    qint64 lastCopied = -1;
    EXPECT_TRUE(copy.putBack(left[0], {}, [&](const StagedCopy::Progress& now) {
        EXPECT_GE(now.copied, lastCopied);
        lastCopied = now.copied;
        EXPECT_EQ(now.keptIn.toStdString(), left[0].copy);
    }));
    EXPECT_EQ(ReadText(file), old);
    EXPECT_EQ(Kept(), std::set<std::string>{});
}

}  // namespace
