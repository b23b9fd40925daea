/*
 * Takes the SQLite entry storage through its life: init() creates a store file in the temporary
 * folder, RegisterSource() inserts the entries of a source, query() and next() walk the result,
 * and the destructor removes the file. The calls need that order, and the tests also check what
 * comes back when a step fails or is left out. The fixture points TMPDIR at a folder of its own,
 * so leftover files can be seen.
 */
#include "storage/SQLiteStorage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ListSource.h"
#include "foundation/tests/Eventually.h"
#include "StorageTestDb.h"

using namespace storagetest;

namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename());
    return names;
}

class SQLiteStorageTest : public ::testing::Test {
protected:
    // Declared before tmpdir, which needs its path. Members are destroyed in reverse, so the
    // folder outlasts the variable that names it.
    TempDir folder;
    ScopedEnv tmpdir{"TMPDIR", folder.Path()};
};

// True while a descriptor of this process refers to the file, removed or not.
bool HeldOpen(const std::string& path) {
    for (const auto& item : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // A descriptor can be closed between the listing and this call; the error code keeps that
        // from throwing.
        const std::string target = std::filesystem::read_symlink(item.path(), error);
        // Compared as a prefix, because Linux appends " (deleted)" to the link of a removed file.
        if (!error && target.rfind(path, 0) == 0) return true;
    }
    return false;
}

TEST_F(SQLiteStorageTest, StoreIsAPrivateTempFileRemovedWithTheStorage) {
    ListSource source("S");
    source.add({1, "a"});
    std::string path;
    {
        SQLiteStorage storage;
        // Copied into a string outside the block, since it is still needed after the storage is
        // gone.
        path = storage.filePath().CStr();
        EXPECT_EQ(path.rfind(folder.Path() + "/TELSTORAGE", 0), 0u) << path;
        ASSERT_TRUE(storage.init()) << storage.lastError().CStr();
        ASSERT_TRUE(storage.RegisterSource(&source));
        StringC name;
        ASSERT_NE(storage.query(EntryFilter(), name), nullptr);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_FALSE(storage.init()) << "a second init on the open store";
        // The refused second init() must not have closed the store.
        EXPECT_TRUE(HeldOpen(path));
    }
    EXPECT_TRUE(FilesIn(folder.Path()).empty());
    // Its last close happens aside, and does happen.
    EXPECT_TRUE(Eventually([&] { return !HeldOpen(path); }));
}

TEST_F(SQLiteStorageTest, WithoutATempFolderInitFailsAndNothingElseBreaks) {
    ScopedEnv missing("TMPDIR", folder.File("no-such-folder"));
    ListSource source("S");
    source.add({1, "a"});
    SQLiteStorage storage;
    EXPECT_FALSE(storage.init());
    EXPECT_STRNE(storage.lastError().CStr(), "");
    EXPECT_FALSE(storage.RegisterSource(&source));
    StringC name;
    EXPECT_EQ(storage.query(EntryFilter(), name), nullptr);
    EXPECT_EQ(storage.next(name), nullptr);
}

// A failed insert does not stop the registration, but it is reported.
TEST_F(SQLiteStorageTest, FailedInsertGoesOnAndIsReported) {
    ListSource source("S");
    source.add({1, "a"});
    source.add({2, "refused"});
    source.add({3, "c"});
    SQLiteStorage storage;
    ASSERT_TRUE(storage.init());
    // The trigger needs the table that init() makes, and it must be there before registration
    // begins. RAISE(ABORT) fails just the one insert, so rows 1 and 3 can still go in.
    ASSERT_EQ(RunSql(storage.filePath().CStr(),
                     "CREATE TRIGGER refuse BEFORE INSERT ON EntriesStorage WHEN NEW.arg = 'refused' "
                     "BEGIN SELECT RAISE(ABORT, 'row refused'); END;"),
              "");
    EXPECT_FALSE(storage.RegisterSource(&source));
    EXPECT_NE(std::string(storage.lastError().CStr()).find("row refused"), std::string::npos)
        << storage.lastError().CStr();
    StringC name;
    std::vector<std::string> args;
    for (const LogEntry* e = storage.query(EntryFilter(), name); e != nullptr; e = storage.next(name)) {
        args.push_back(e->arg.CStr());
    }
    EXPECT_EQ(args, (std::vector<std::string>{"a", "c"}));
}

// Like the ODBC source, which reads its table only when walked with a filter.
class FilteredWalkSource : public ListSource {
public:
    using ListSource::ListSource;
    // The unfiltered walk finds nothing here, so a storage that relied on it would register no
    // entries.
    bool first(const LogEntry** out) override {
        *out = nullptr;
        return false;
    }
};

TEST_F(SQLiteStorageTest, SourcesAreWalkedWithAFilter) {
    FilteredWalkSource source("odbc");
    source.add({1, "a"});
    source.add({2, "b"});
    SQLiteStorage storage;
    ASSERT_TRUE(storage.init());
    ASSERT_TRUE(storage.RegisterSource(&source));
    StringC name;
    const LogEntry* entry = storage.query(EntryFilter(), name);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->arg.CStr(), "a");
    EXPECT_NE(storage.next(name), nullptr);
}

TEST_F(SQLiteStorageTest, NextBeforeAnyQueryGivesNothing) {
    ListSource source("S");
    source.add({1, "a"});
    SQLiteStorage storage;
    ASSERT_TRUE(storage.init());
    ASSERT_TRUE(storage.RegisterSource(&source));
    StringC name;
    // Entries are stored, but next() has no result to continue until query() has run.
    EXPECT_EQ(storage.next(name), nullptr);
}

}  // namespace
