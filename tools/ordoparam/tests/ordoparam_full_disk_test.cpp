// End-to-end tests of exports onto a file system that fills: the built
// ordoparam writes to a small tmpfs at every fill level, from empty to full.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "OrdoparamRunner.h"

namespace {

using ordoparamtest::ReadFile;
using ordoparamtest::RunOptions;
using ordoparamtest::ToolRun;
using ordoparamtest::WriteFile;

// A page of tmpfs: fill levels closer than this fill the same pages.
constexpr size_t kStep = 4096;
// Room for the largest export (about 100 KiB) and the old file, and no more.
constexpr size_t kDiskBytes = 192 * 1024;
constexpr size_t kValues = 1500;
const char kOldFile[] = "old export\n";

enum class Data { nameOrder, reverseOrder, randomOrder, longFirstName, bigValue };
// link: --file is a link onto the file; linkToLink: a link onto such a link.
enum class Output { file, autoFile, standardOutput, link, linkToLink };

struct FillCase {
    const char* name;
    Data data;
    std::vector<std::string> args;  // besides the database and the output
    Output output;
};

void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

// Code names and values of GLOBAL, in the order they are stored.
using Values = std::vector<std::pair<std::string, std::string>>;

Values MakeValues(Data data) {
    if (data == Data::bigValue) {
        std::string value;
        for (int line = 0; value.size() < 96 * 1024; ++line) value += "line " + std::to_string(line) + " of a value\n";
        return {{"Big", value}};
    }
    Values values;
    for (size_t i = 0; i < kValues; ++i) {
        char name[16];
        snprintf(name, sizeof name, "p%05zu", i);
        values.emplace_back(name, "value " + std::to_string(i) + " of a set that fills a small disk");
    }
    if (data == Data::reverseOrder) std::reverse(values.begin(), values.end());
    if (data == Data::randomOrder) std::shuffle(values.begin(), values.end(), std::mt19937(65));
    if (data == Data::longFirstName) values.front().first = std::string(10000, 'L');
    return values;
}

// The tables of the example database and one set, GLOBAL, of the values.
std::string DatabaseSql(const Values& values) {
    const std::string example = ReadFile(std::string(ORDOPARAM_TEST_DATA) + "/../examples/example.sql");
    std::string sql = example.substr(0, example.find("INSERT INTO")) +
                      "INSERT INTO param_group VALUES (1, 'main', 'Main', '');\n"
                      "INSERT INTO param_value_set VALUES (1, 'GLOBAL');\n";
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        sql += "INSERT INTO parameter VALUES (" + id + ", '" + values[i].first + "', 'Display " + id +
               "', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);\n"
               "INSERT INTO param_value VALUES (" +
               id + ", " + id + ", 1, '" + values[i].second + "', '');\n";
    }
    return sql + "COMMIT;\n";
}

class FullDiskTest : public ordoparamtest::OrdoparamTest, public ::testing::WithParamInterface<FillCase> {
protected:
    void SetUp() override {
        OrdoparamTest::SetUp();
        disk = Path("disk");
        ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
        // A mount namespace of the test's own: the mount goes with the process, however it ends.
        const std::string size = "size=" + std::to_string(kDiskBytes);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            GTEST_SKIP() << "a tmpfs cannot be mounted here (it needs root): " << strerror(errno);
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted) umount2(disk.c_str(), MNT_DETACH);
        OrdoparamTest::TearDown();
    }

    std::string MakeDb(Data data) {
        const std::string db = Path("params.db");
        WriteFile(Path("params.sql"), DatabaseSql(MakeValues(data)));
        const std::string command = "sqlite3 '" + db + "' < '" + Path("params.sql") + "' 2>&1";
        EXPECT_EQ(system(command.c_str()), 0);
        return db;
    }

    // Runs the case with its output in folder.
    ToolRun Export(const std::string& db, const std::string& folder) {
        const FillCase& c = GetParam();
        std::vector<std::string> args{"--db", db};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunOptions options;
        switch (c.output) {
            case Output::file:
                args.insert(args.end(), {"--file", folder + "/" + TargetName()});
                break;
            case Output::autoFile:
                args.insert(args.end(), {"--auto-file", "--auto-path", folder});
                break;
            case Output::standardOutput:
                options.output = folder + "/" + TargetName();
                break;
            case Output::link:
            case Output::linkToLink:
                MakeLinks(folder);
                args.insert(args.end(), {"--file", Path("links/export")});
                break;
        }
        return Run(args, options);
    }

    // The links folder's links by name and text, onto the target in folder.
    // Their texts are relative: each is read from its own folder, not from
    // the program's current one.
    std::map<std::string, std::string> Links(const std::string& folder) const {
        const std::string target = "../" + std::filesystem::relative(folder, dir).string() + "/" + TargetName();
        if (GetParam().output == Output::link) return {{"export", target}};
        return {{"export", "hop"}, {"hop", target}};
    }
    void MakeLinks(const std::string& folder) {
        std::filesystem::remove_all(Path("links"));
        std::filesystem::create_directory(Path("links"));
        for (const auto& [name, text] : Links(folder)) std::filesystem::create_symlink(text, Path("links/" + name));
    }
    // What the links folder holds: names and the texts of links (empty for
    // anything else).
    std::map<std::string, std::string> LinksFound() const {
        std::map<std::string, std::string> links;
        for (const auto& entry : std::filesystem::directory_iterator(Path("links"))) {
            links[entry.path().filename()] = entry.is_symlink() ? std::filesystem::read_symlink(entry).string() : "";
        }
        return links;
    }
    bool ThroughLinks() const { return GetParam().output == Output::link || GetParam().output == Output::linkToLink; }

    std::string TargetName() const { return GetParam().output == Output::autoFile ? "Big" : "export"; }

    std::string WriteErrorMessage() const {
        const std::string name = GetParam().output == Output::standardOutput ? "(standard output)"
                                 : ThroughLinks()                            ? Path("links/export")
                                                                              : disk + "/" + TargetName();
        return "Error writing export file " + name + "\n";
    }

    // The disk holds the old file, then `used` bytes more or as many as fit.
    void Fill(size_t used) {
        for (const auto& entry : std::filesystem::directory_iterator(disk)) std::filesystem::remove(entry.path());
        WriteFile(disk + "/" + TargetName(), kOldFile);
        const int fd = open((disk + "/fill").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::vector<char> page(kStep);
        for (size_t at = 0; at < used;) {
            const ssize_t written = write(fd, page.data(), std::min(page.size(), used - at));
            if (written <= 0) break;
            at += static_cast<size_t>(written);
        }
        close(fd);
    }

    std::set<std::string> DiskFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(disk)) names.insert(entry.path().filename());
        return names;
    }

    std::string disk;
    bool mounted = false;
};

TEST_P(FullDiskTest, EveryFillLevelEndsWithTheWholeFileOrAWriteError) {
    const std::string db = MakeDb(GetParam().data);
    const ToolRun roomy = Export(db, dir);
    ASSERT_EQ(roomy.exitCode, 0) << roomy.err;
    // A link onto a file not yet made makes it.
    if (ThroughLinks()) {
        EXPECT_EQ(LinksFound(), Links(dir));
    }
    const std::string whole = ReadFile(Path(TargetName()));
    ASSERT_GT(whole.size(), 16 * 1024u);

    int completed = 0;
    int refused = 0;
    for (size_t used = 0; used <= kDiskBytes; used += kStep) {
        SCOPED_TRACE(std::to_string(used / 1024) + " KiB used");
        Fill(used);
        const ToolRun run = Export(db, disk);
        ASSERT_EQ(run.signal, 0) << "ended by a signal";
        const std::string written = ReadFile(disk + "/" + TargetName());
        if (run.exitCode == 0) {
            ++completed;
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(written == whole) << written.size() << " bytes of " << whole.size();
        } else {
            ++refused;
            EXPECT_EQ(run.exitCode, 4);
            EXPECT_EQ(run.err, WriteErrorMessage());
            // The runner empties the file of standard output before the program starts.
            if (GetParam().output != Output::standardOutput) {
                EXPECT_EQ(written, kOldFile);
            }
        }
        EXPECT_EQ(DiskFiles(), (std::set<std::string>{"fill", TargetName()}));
        if (ThroughLinks()) {
            EXPECT_EQ(LinksFound(), Links(disk));
        }
    }
    // Both ends were reached.
    EXPECT_GT(completed, 0);
    EXPECT_GT(refused, 0);
}

const std::vector<std::string> kPlainBig{"--file-format", "plain", "--parameter", "^Big$"};
const std::vector<std::string> kListPlain{"--mode", "list", "--file-format", "plain"};

INSTANTIATE_TEST_SUITE_P(
    Exports, FullDiskTest,
    ::testing::Values(FillCase{"CsvNameOrder", Data::nameOrder, {}, Output::file},
                      FillCase{"CsvReverseOrder", Data::reverseOrder, {}, Output::file},
                      FillCase{"CsvRandomOrder", Data::randomOrder, {}, Output::file},
                      FillCase{"CsvLongFirstName", Data::longFirstName, {}, Output::file},
                      FillCase{"CsvRandomOrderToStandardOutput", Data::randomOrder, {}, Output::standardOutput},
                      FillCase{"PlainAutoFile", Data::bigValue, kPlainBig, Output::autoFile},
                      FillCase{"ListRandomOrder", Data::randomOrder, kListPlain, Output::file},
                      FillCase{"CsvThroughALink", Data::randomOrder, {}, Output::link},
                      FillCase{"CsvThroughALinkToALink", Data::nameOrder, {}, Output::linkToLink},
                      FillCase{"ListThroughALinkToALink", Data::randomOrder, kListPlain, Output::linkToLink}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

}  // namespace
