// End-to-end tests of ordoparam on ODBC data sources: the built program on the
// example database behind the SQLite ODBC driver and behind PostgreSQL, next
// to the same database read as an SQLite file.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "params/tests/ParamsTestSources.h"

#include "OrdoparamRunner.h"

namespace {

using ordoparamtest::ReadFile;
using ordoparamtest::RunOptions;
using ordoparamtest::SortedLines;
using ordoparamtest::ToolRun;
using ordoparamtest::WriteFile;
using paramstest::ParamsTestSource;

// Under the leak checker, leaks of the drivers are theirs: the same rules as
// for the tests' own processes, whose drivers stay loaded until the report
// names them, as in this process.
RunOptions DriverLeaksAllowed(const std::string& dir, RunOptions options) {
    const std::string rules = dir + "/lsan.supp";
    WriteFile(rules, "leak:libsqlite3odbc.so\nleak:psqlodbca.so\nleak:libpq.so\nleak:libodbcinst.so\n");
    options.env.push_back({"LSAN_OPTIONS", "suppressions=" + rules});
    options.env.push_back({"LD_PRELOAD", KEEP_LOADED_LIBRARY});
    options.env.push_back({"KEEP_LOADED", OdbcTestSources::Get().DriverPaths()});
    // The preloaded library comes before the sanitizer's runtime.
    options.env.push_back({"ASAN_OPTIONS", "verify_asan_link_order=0"});
    return options;
}

class OdbcToolTest : public ordoparamtest::OrdoparamTest {
protected:
    // kind: "sqliteodbc" or "postgres".
    void SetUpSource(const std::string& kind) {
        OrdoparamTest::SetUp();
        source = std::make_unique<ParamsTestSource>(kind);
        ODBC_REQUIRE_SOURCE(source->Requirement());
        ASSERT_EQ(source->Error(), "");
        file = std::make_unique<ParamsTestSource>("sqlite");
        ASSERT_EQ(file->Error(), "");
    }

    // The tool on the data source.
    ToolRun Odbc(std::vector<std::string> args, const RunOptions& options = {}) {
        std::vector<std::string> head = {"--db-type", "odbc", "--db", source->Database()};
        if (!source->User().empty()) head.insert(head.end(), {"--user", source->User(), "--pass", source->Password()});
        args.insert(args.begin(), head.begin(), head.end());
        return Run(args, DriverLeaksAllowed(dir, options));
    }
    // The tool on the SQLite file of the same example.
    ToolRun File(std::vector<std::string> args, const RunOptions& options = {}) {
        args.insert(args.begin(), {"--db-type", "sqlite", "--db", file->Path()});
        return Run(args, options);
    }

    // The errors of a run, without a sanitizer build's note on the driver's suppressed leaks.
    static std::string Errors(const ToolRun& run) {
        return run.err.substr(0, run.err.find("-----------------------------------------------------\nSuppressions used:"));
    }

    // Imports csv on both, which must answer alike.
    void ImportOnBoth(const std::string& csv, std::vector<std::string> args, int exitCode, const std::string& out,
                      const std::string& err) {
        WriteFile(Path("import.csv"), csv);
        args.insert(args.begin(), {"--mode", "import", "--file", Path("import.csv")});
        ToolRun odbc = Odbc(args);
        ToolRun sqlite = File(args);
        EXPECT_EQ(odbc.exitCode, exitCode) << csv;
        EXPECT_EQ(odbc.out, out) << csv;
        EXPECT_EQ(Errors(odbc), err) << csv;
        EXPECT_EQ(sqlite.exitCode, exitCode) << csv;
        EXPECT_EQ(sqlite.out, out) << csv;
        EXPECT_EQ(sqlite.err, err) << csv;
    }

    // Both exports hold the same records, GLOBAL's first. Each back end
    // lists the other sets, and the values in the order the database returns
    // its rows, in its own way.
    void ExpectSameExport(const std::vector<std::string>& args = {}) {
        ToolRun odbc = Odbc(args);
        ToolRun sqlite = File(args);
        ASSERT_EQ(odbc.exitCode, 0) << odbc.out;
        ASSERT_EQ(sqlite.exitCode, 0) << sqlite.out;
        EXPECT_EQ(SortedLines(odbc.out), SortedLines(sqlite.out));
        EXPECT_EQ(GlobalFirst(odbc.out), GlobalFirst(sqlite.out)) << odbc.out;
    }
    static size_t GlobalFirst(const std::string& exported) {
        size_t count = 0;
        std::istringstream in(exported);
        for (std::string line; std::getline(in, line) && line.rfind("GLOBAL,", 0) == 0;) ++count;
        return count;
    }

    std::string Stored(const std::string& set, const std::string& param) {
        return source->One(
            "SELECT param_value FROM param_value v, parameter p, param_value_set s WHERE v.param_id=p.param_id "
            "AND v.param_set_id=s.param_set_id AND p.param_code_name='" +
            param + "' AND s.param_set_name='" + set + "'");
    }

    std::unique_ptr<ParamsTestSource> source;
    std::unique_ptr<ParamsTestSource> file;
};

class OrdoparamOdbcTest : public OdbcToolTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override { SetUpSource(GetParam()); }
};

class OrdoparamPostgresTest : public OdbcToolTest {
protected:
    void SetUp() override { SetUpSource("postgres"); }
};

// Data sources of the tests' own ini files only.
class OrdoparamDataSourceTest : public ordoparamtest::OrdoparamTest {
protected:
    void SetUp() override {
        OrdoparamTest::SetUp();
        OdbcTestSources::Get();
    }
};

INSTANTIATE_TEST_SUITE_P(Drivers, OrdoparamOdbcTest, ::testing::Values("sqliteodbc", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

TEST_P(OrdoparamOdbcTest, ExportAndListMatchTheFile) {
    ExpectSameExport();
    ExpectSameExport({"--force-hidden"});
    ExpectSameExport({"--parameter", "^Log"});
    ToolRun run = Odbc({"--mode", "export"});
    EXPECT_EQ(run.out.rfind("GLOBAL,'Server name',ServerName,'Ordo Server'\n", 0), 0u) << run.out;
    // The ODBC back end lists the sets in the order of its set cache.
    EXPECT_LT(run.out.find("SiteNorth,"), run.out.find("SiteSouth,"));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--mode", "list"}, {"--mode", "list", "--set", "SiteSouth"},
          {"--file-format", "plain", "--parameter", "^WelcomeText$"}}) {
        ToolRun odbc = Odbc(args);
        ToolRun sqlite = File(args);
        EXPECT_EQ(odbc.exitCode, 0) << args[1];
        EXPECT_EQ(odbc.out, sqlite.out) << args[1];
    }
    EXPECT_EQ(Odbc({"--file-format", "plain", "--parameter", "^WelcomeText$"}).out,
              "Welcome to the Ordo Server.\nAuthorised use only.");
}

// The values take the tool's own CSV form: exported from the file, imported
// into the data source.
TEST_P(OrdoparamOdbcTest, ImportStoresTextsExactly) {
    const std::string longText(4000, 'L');
    const struct {
        int set;
        int param;
        std::string literal;
    } updates[] = {{1, 1, "'a''b'"}, {1, 8, "'C:\\new\\'"}, {1, 2, "'first' || char(10) || 'second'"},
                   {3, 8, "'" + longText + "'"}};
    for (const auto& u : updates) {
        ASSERT_EQ(file->Exec("UPDATE param_value SET param_value = " + u.literal + " WHERE param_set_id = " +
                             std::to_string(u.set) + " AND param_id = " + std::to_string(u.param)),
                  "");
    }
    ToolRun run = File({"--parameter", "^(ServerName|LogPath|WelcomeText)$", "--file", Path("values.csv")});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    run = Odbc({"--mode", "import", "--file", Path("values.csv")});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Stored("GLOBAL", "ServerName"), "a'b");
    EXPECT_EQ(Stored("GLOBAL", "LogPath"), "C:\\new\\");
    EXPECT_EQ(Stored("GLOBAL", "WelcomeText"), "first\nsecond");
    EXPECT_EQ(Stored("SiteSouth", "LogPath"), longText);
    ExpectSameExport();
}

// Importing an export stores each value in its text form, as on the file.
TEST_P(OrdoparamOdbcTest, ExportThenImportGivesTheSameRows) {
    const std::string rows = "SELECT value_id, param_id, param_set_id, param_value FROM param_value ORDER BY value_id";
    for (bool onFile : {false, true}) {
        auto tool = [&](const std::vector<std::string>& args) { return onFile ? File(args) : Odbc(args); };
        ToolRun run = tool({"--file", Path("export.csv"), "--force-hidden"});
        ASSERT_EQ(run.exitCode, 0) << run.out;
        run = tool({"--mode", "import", "--file", Path("export.csv")});
        EXPECT_EQ(run.exitCode, 0) << run.out;
    }
    EXPECT_EQ(source->Rows(rows), file->Rows(rows));
    EXPECT_EQ(Stored("GLOBAL", "TraceFlags"), "0");
}

TEST_P(OrdoparamOdbcTest, ImportAnswersAsOnTheFile) {
    struct Case {
        const char* what;
        std::string csv;
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"unknown set", "Nowhere,'Listen port',ListenPort,'81'\n", {}, 2, "",
         "error line 1: non-existent set 'Nowhere' specified. Use --create-sets option if you want to create it.\n"},
        {"created set", "Nowhere,'Listen port',ListenPort,'82'\n", {"--create-sets"}, 0,
         "Set parameter 'Listen port'\n", ""},
        {"out of range", "GLOBAL,'Listen port',ListenPort,'70000'\n", {}, 5, "",
         "error line 1: failed to set parameter ListenPort value. Error code: UERR_OUT_OF_RANGE\n"},
        {"not in the enumeration", "GLOBAL,'Log level',LogLevel,'9'\n", {}, 5, "",
         "error line 1: failed to set parameter LogLevel value. Error code: UERR_OUT_OF_RANGE\n"},
        {"no value in the set", "SiteNorth,'Log folder',LogPath,'/x'\n", {}, 7, "",
         "error line 1: failed to set parameter LogPath value. Error code: UERR_PARAM_DOES_NOT_EXIST\n"},
        {"value added", "SiteNorth,'Log folder',LogPath,'/x'\n", {"--create-sets"}, 0, "Set parameter 'Log folder'\n",
         ""},
        {"values before a failure stay", "GLOBAL,'Listen port',ListenPort,'91'\nGLOBAL,,ListenPort\n", {}, 5,
         "Set parameter 'Listen port'\n", "error line 2: 3 columns read. 4 columns expected\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportOnBoth(c.csv, c.args, c.exitCode, c.out, c.err);
    }
    ExpectSameExport();
    EXPECT_EQ(Stored("Nowhere", "ListenPort"), "82");
    EXPECT_EQ(Stored("SiteNorth", "LogPath"), "/x");
    EXPECT_EQ(Stored("GLOBAL", "ListenPort"), "91");
}

// 3999 letters, then two-byte characters and one of three bytes: 20,000
// bytes, the first 4,000 of which end inside a character.
std::string LongValue(char letter) {
    std::string value(3999, letter);
    for (int i = 0; i < 7999; ++i) value += "\xC3\xA9";
    return value + "\xE2\x82\xAC";
}

// Texts longer than the buffers a driver fills at once are read whole, as
// from the file: a stored value, an enumeration entry that an imported value
// must equal, and a value imported and exported again.
TEST_P(OrdoparamOdbcTest, LongTextsAreReadWhole) {
    if (source->IsPostgres()) {
        for (const char* alter : {"ALTER TABLE param_value ALTER COLUMN param_value TYPE text",
                                  "ALTER TABLE param_enum ALTER COLUMN enum_value TYPE text"}) {
            ASSERT_EQ(source->Exec(alter), "");
        }
    }
    const std::string stored = LongValue('s');
    const std::string entry = LongValue('e');
    ASSERT_EQ(stored.size(), 20000u);
    for (ParamsTestSource* db : {source.get(), file.get()}) {
        ASSERT_EQ(db->Exec("UPDATE param_value SET param_value = '" + stored + "' WHERE param_id = 2"), "");
        ASSERT_EQ(db->Exec("INSERT INTO param_enum VALUES (8, 'Long', '" + entry + "')"), "");
    }
    ExpectSameExport();
    ToolRun run = Odbc({"--parameter", "^WelcomeText$"});
    EXPECT_EQ(run.out, "GLOBAL,'Welcome text',WelcomeText,'" + stored + "'\n");

    WriteFile(Path("import.csv"), "SiteSouth,'Log folder',LogPath,'" + entry + "'\n");
    run = Odbc({"--mode", "import", "--file", Path("import.csv")});
    EXPECT_EQ(run.exitCode, 0) << Errors(run);
    EXPECT_EQ(Stored("SiteSouth", "LogPath"), entry);
    run = Odbc({"--parameter", "^LogPath$"});
    EXPECT_NE(run.out.find("SiteSouth,'Log folder',LogPath,'" + entry + "'\n"), std::string::npos);
}

// Code and display names as long as the schema allows, two of them alike in
// all but their last letter: every value is exported and listed under its
// own names, as on the file.
TEST_P(OrdoparamOdbcTest, NamesAsLongAsTheSchemaAllowsAreKeptWhole) {
    const std::vector<std::string> rows =
        file->Rows("SELECT param_id, param_code_name, param_display_name FROM parameter ORDER BY param_id");
    std::vector<std::pair<std::string, std::string>> renamed;  // old and new text, code names first
    std::vector<std::string> renames;
    for (const std::string& row : rows) {
        const std::string id = row.substr(0, row.find('|'));
        const std::string code = row.substr(id.size() + 1, row.rfind('|') - id.size() - 1);
        const std::string display = row.substr(row.rfind('|') + 1);
        std::string longCode = (code + std::string(128, 'x')).substr(0, 128);
        if (code == "LogLevel" || code == "LogPath") {
            longCode = std::string(127, 'L') + (code == "LogLevel" ? "v" : "p");
        }
        const std::string longDisplay = (display + std::string(128, 'y')).substr(0, 128);
        renamed.push_back({"," + code + ",", "," + longCode + ","});
        renamed.push_back({"'" + display + "'", "'" + longDisplay + "'"});
        renames.push_back("UPDATE parameter SET param_code_name = '" + longCode + "', param_display_name = '" +
                          longDisplay + "' WHERE param_id = " + id);
    }
    auto rename = [&](std::string text) {
        for (const auto& [from, to] : renamed) {
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
                text.replace(at, from.size(), to);
            }
        }
        return text;
    };
    const std::string before = File({"--force-hidden"}).out;
    ASSERT_NE(before, "");
    for (ParamsTestSource* db : {source.get(), file.get()}) {
        for (const std::string& update : renames) ASSERT_EQ(db->Exec(update), "");
    }
    ToolRun odbc = Odbc({"--force-hidden"});
    ToolRun sqlite = File({"--force-hidden"});
    EXPECT_EQ(odbc.exitCode, 0);
    EXPECT_EQ(sqlite.exitCode, 0);
    EXPECT_EQ(SortedLines(sqlite.out), SortedLines(rename(before)));
    EXPECT_EQ(SortedLines(odbc.out), SortedLines(rename(before)));
    // GLOBAL holds a value of every parameter: all but the hidden one and the
    // enciphered one are listed.
    const std::string listed = File({"--mode", "list"}).out;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), ','), 9) << listed;
    EXPECT_EQ(Odbc({"--mode", "list"}).out, listed);
}

// The text with each run of 50 or more of one byte written as the byte and
// its count in braces, so that a failure shows names of thousands of bytes short.
std::string Runs(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find_first_not_of(text[at], at), text.size());
        out += end - at >= 50 ? text[at] + ("{" + std::to_string(end - at) + "}") : text.substr(at, end - at);
        at = end;
    }
    return out;
}

// The lines of an export that belong to one set, in their order, their runs counted.
std::vector<std::string> LinesOfSet(const std::string& exported, const std::string& set) {
    std::vector<std::string> lines;
    std::istringstream in(exported);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(set + ",", 0) == 0) lines.push_back(Runs(line));
    }
    return lines;
}

// Sets whose first value read has a code name too long for its place in the
// order to be followed, shown or hidden, then shorter names that branch from
// it and before it. Each set is exported whole, in the order the name trees
// give for the order read (the order stored, which is also the parameters'):
// to standard output as to a file, and as on the file.
TEST_P(OrdoparamOdbcTest, ASetWhoseFirstCodeNameIsThousandsOfBytesLongIsExportedWhole) {
    if (source->IsPostgres()) GTEST_SKIP() << "PostgreSQL's schema holds code names of 128 characters at most";
    const struct {
        const char* set;
        char letter;  // of the long name and of the names branching from it
        size_t length;
        bool hidden;
    } cases[] = {{"Long4097", 'L', 4097, false},
                 {"Hidden4097", 'H', 4097, true},
                 {"Long10000", 'M', 10000, false},
                 {"Hidden10000", 'I', 10000, true}};
    std::string sql;
    int id = 100;
    // Per set, with the long name shown and with it hidden: its records in the listing order.
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> expected;
    for (const auto& c : cases) {
        const std::string letter(1, c.letter);
        const std::string stored[] = {std::string(c.length, c.letter), "B" + letter,
                                      std::string(100, c.letter) + "a", "A" + letter, letter + "b"};
        const int listing[] = {0, 2, 4, 1, 3};
        sql += "INSERT INTO param_value_set (param_set_name) VALUES ('" + std::string(c.set) + "');";
        std::vector<std::string> records;
        for (int at : listing) {
            records.push_back(Runs(std::string(c.set) + ",'Shown " + std::to_string(id + at) + "'," + stored[at] +
                                   ",'" + c.set + " " + std::to_string(at) + "'"));
        }
        for (int at = 0; at < 5; ++at) {
            sql += "INSERT INTO parameter VALUES (" + std::to_string(id + at) + ", '" + stored[at] + "', 'Shown " +
                   std::to_string(id + at) + "', '', 0, 0, 0, 0, 0, " + (at == 0 && c.hidden ? "1" : "0") +
                   ", 0, 0, 0, 0, 1, 1);";
            sql += "INSERT INTO param_value (param_id, param_set_id, param_value, value_index) SELECT " +
                   std::to_string(id + at) + ", param_set_id, '" + c.set + " " + std::to_string(at) +
                   "', '' FROM param_value_set WHERE param_set_name = '" + c.set + "';";
        }
        id += 5;
        expected.push_back({std::vector<std::string>(records.begin() + (c.hidden ? 1 : 0), records.end()), records});
    }
    for (ParamsTestSource* db : {source.get(), file.get()}) ASSERT_EQ(db->Exec(sql), "");

    for (const bool onFile : {false, true}) {
        for (const bool forceHidden : {false, true}) {
            for (const bool toFile : {false, true}) {
                SCOPED_TRACE(std::string(onFile ? "file" : "ODBC") + (forceHidden ? ", --force-hidden" : "") +
                             (toFile ? ", --file" : ""));
                std::vector<std::string> args;
                if (forceHidden) args.push_back("--force-hidden");
                if (toFile) args.insert(args.end(), {"--file", Path("export.csv")});
                ToolRun run = onFile ? File(args) : Odbc(args);
                EXPECT_EQ(run.exitCode, 0);
                EXPECT_EQ(Errors(run), "");
                const std::string exported = toFile ? ReadFile(Path("export.csv")) : run.out;
                for (size_t i = 0; i < expected.size(); ++i) {
                    EXPECT_EQ(LinesOfSet(exported, cases[i].set),
                              forceHidden ? expected[i].second : expected[i].first)
                        << cases[i].set;
                }
            }
        }
    }
}

// A parameter without a code name can be named by no file: a read of the
// database fails, naming it, whatever set is asked for.
TEST_P(OrdoparamOdbcTest, AnEmptyCodeNameIsAReadErrorThatNamesTheParameter) {
    for (ParamsTestSource* db : {source.get(), file.get()}) {
        ASSERT_EQ(db->Exec("UPDATE parameter SET param_code_name = '' WHERE param_id = 9"), "");
    }
    const std::string error = "Error reading database\nUERR_DB_PARAM_READ_ERROR: parameter 9 has an empty code name\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--mode", "export"}, {"--mode", "list", "--set", "SiteNorth"}}) {
        ToolRun odbc = Odbc(args);
        ToolRun sqlite = File(args);
        EXPECT_EQ(odbc.exitCode, 3) << args[1];
        EXPECT_EQ(Errors(odbc), error) << args[1];
        EXPECT_EQ(odbc.out, "") << args[1];
        EXPECT_EQ(sqlite.exitCode, 3) << args[1];
        EXPECT_EQ(sqlite.err, error) << args[1];
    }
}

TEST_P(OrdoparamOdbcTest, ExpandAndPlainImport) {
    RunOptions env;
    env.env = {{"ORDOPARAM_TEST_HOST", "node7"}};
    WriteFile(Path("import.csv"), "GLOBAL,'Server name',ServerName,'Ordo %ORDOPARAM_TEST_HOST%'\n");
    ToolRun run = Odbc({"--mode", "import", "--file", Path("import.csv"), "--expand"}, env);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Stored("GLOBAL", "ServerName"), "Ordo node7");

    WriteFile(Path("welcome"), "line 1\nline 2\n");
    run = Odbc({"--mode", "import", "--file-format", "plain", "--parameter", "^WelcomeText$", "--set", "Fresh",
                "--create-sets", "--file", Path("welcome")});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, "Set parameter 'WelcomeText'\n");
    EXPECT_EQ(Stored("Fresh", "WelcomeText"), "line 1\nline 2\n");
}

TEST_F(OrdoparamDataSourceTest, UnknownDataSourceIsAReadError) {
    ToolRun run = Run({"--db-type", "odbc", "--db", "no_such_source", "--mode", "list"}, DriverLeaksAllowed(dir, {}));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err.rfind("Error reading database\nUERR_DB_OPEN_ERROR: Connection to database error:", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find("Data source name not found"), std::string::npos) << run.err;
}

TEST_F(OrdoparamPostgresTest, WrongPasswordIsAReadError) {
    ToolRun run = Run({"--db-type", "odbc", "--db", source->Database(), "--user", source->User(), "--pass",
                       "wrong password", "--mode", "list"},
                      DriverLeaksAllowed(dir, {}));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("UERR_DB_OPEN_ERROR: Connection to database error:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("password authentication failed"), std::string::npos) << run.err;
}

// The server ends the tool's session while the values of the last set are
// read. Whether the sets are exported, checked for the plain format or
// listed, the run ends with the read error and its cause, never as if the
// set were not there: no export file is written, and standard output holds
// only the sets read before.
TEST_F(OrdoparamPostgresTest, ASessionEndedWhileASetIsReadEndsTheRunWithItsCause) {
    ASSERT_EQ(source->Exec("ALTER TABLE param_value RENAME TO param_value_rows"), "");
    ASSERT_EQ(source->Exec("CREATE FUNCTION held() RETURNS boolean LANGUAGE plpgsql AS "
                           "$$BEGIN PERFORM pg_sleep(120); RETURN true; END$$"),
              "");
    ASSERT_EQ(source->Exec("CREATE VIEW param_value AS SELECT * FROM param_value_rows "
                           "WHERE CASE WHEN param_set_id = 3 THEN held() ELSE true END"),
              "");
    // Ends the tool's session once it waits in the view of SiteSouth (set 3).
    auto endSessionWhenHeld = [this] {
        const std::string held = "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" +
                                 source->Name() + "' AND wait_event = 'PgSleep'";
        for (int attempt = 0; attempt < 3000; ++attempt) {
            if (!source->Rows(held).empty()) return true;
            usleep(20000);
        }
        return false;
    };
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"export", {}},
        {"export to a file", {"--file", Path("export.csv")}},
        {"plain export", {"--file-format", "plain", "--parameter", "^LogPath$"}},
        {"list", {"--mode", "list", "--set", "SiteSouth"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool ended = false;
        std::thread killer([&] { ended = endSessionWhenHeld(); });
        ToolRun run = Odbc(c.args);
        killer.join();
        EXPECT_TRUE(ended);
        EXPECT_EQ(run.exitCode, 3);
        const std::string err = Errors(run);
        EXPECT_EQ(err.rfind("Error reading database\nUERR_DB_GROUP_READ_ERROR: ", 0), 0u) << err;
        EXPECT_NE(err.find("terminating connection due to administrator command"), std::string::npos) << err;
        EXPECT_EQ(run.out.find("SiteSouth"), std::string::npos) << run.out;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("export.csv")));
}

TEST_F(OrdoparamPostgresTest, FailedCommitIsReported) {
    ASSERT_EQ(source->Exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN RAISE EXCEPTION 'refused at commit'; END$$"),
              "");
    ASSERT_EQ(source->Exec("CREATE CONSTRAINT TRIGGER refuse AFTER UPDATE ON param_value "
                           "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse()"),
              "");
    WriteFile(Path("import.csv"), "GLOBAL,'Listen port',ListenPort,'1'\nNew,'Log level',LogLevel,'1'\n");
    ToolRun run = Odbc({"--mode", "import", "--file", Path("import.csv"), "--create-sets"});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.out, "Set parameter 'Listen port'\nSet parameter 'Log level'\n");
    EXPECT_EQ(run.err.rfind("Failed to store the imported values. Error code: UERR_DB_WRITE_ERROR\n"
                            "Error message: Commit transaction error:",
                            0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("refused at commit"), std::string::npos) << run.err;
    // Nothing of the run is stored: it was one transaction.
    EXPECT_EQ(Stored("GLOBAL", "ListenPort"), "4900");
    EXPECT_EQ(source->One("SELECT count(*) FROM param_value_set"), "3");
}
