// End-to-end tests of export, list and import: the built ordoparam on
// parameter databases made by the sqlite3 shell from fixture.sql.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "OrdoparamRunner.h"
#include "foundation/tests/FileAccessText.h"

namespace {

using ordoparamtest::FileNames;
using ordoparamtest::ReadFile;
using ordoparamtest::RunOptions;
using ordoparamtest::ToolRun;
using ordoparamtest::WriteFile;

// Export of the fixture: GLOBAL in the listing order of its value tree, then
// the other sets newest first; the hidden Secret and the enciphered Crypt are left out.
const char* const kExport =
    "GLOBAL,'Port',Port,'80'\n"
    "GLOBAL,'PortRange',PortRange,'1-2'\n"
    "GLOBAL,'Path',Path,'C:\\\\new\\table'\n"
    "GLOBAL,'Max port',MaxPort,'100'\n"
    "GLOBAL,'Message',Motd,'Hello\\nWorld  '\n"
    "GLOBAL,'Server name',Name,'it''s'\n"
    "GLOBAL,'Start',Start,'2024-01-07 02:00.00'\n"
    "GLOBAL,'Spare',Spare,'5'\n"
    "GLOBAL,'Level',Level,'2'\n"
    "GLOBAL,'Blob',Blob,'0a0b'\n"
    "B,'Server name',Name,'B name'\n"
    "A,'Port',Port,'81'\n";

// The tool under test is run through Tool and ImportCsv, while databases are made and read back
// through the sqlite3 shell, so what an import stored is judged without the tool's own export. The
// helpers share fixed file names under Path: params.db, shell.sql, shell.out and import.csv. Each
// call overwrites the files it uses, so a result has to be kept as a string, as these helpers
// return it.
class OrdoparamDbTest : public ordoparamtest::OrdoparamTest {
protected:
    // Runs the sqlite3 shell on db with input as its script; its standard output.
    std::string Shell(const std::string& db, const std::string& input) {
        // The script goes through a file, so quotes and backslashes in the SQL need no escaping
        // for the command shell.
        WriteFile(Path("shell.sql"), input);
        // Only the paths stand between single quotes here, so db must not hold one itself. Errors
        // of sqlite3 join its output, and a failed script then shows its reason in the message of
        // the check below.
        const std::string command =
            "sqlite3 '" + db + "' < '" + Path("shell.sql") + "' > '" + Path("shell.out") + "' 2>&1";
        // An ASSERT is not possible in a function that returns a value. After a failed script the
        // test goes on with whatever text the shell left.
        EXPECT_EQ(system(command.c_str()), 0) << ReadFile(Path("shell.out"));
        return ReadFile(Path("shell.out"));
    }

    // A fresh fixture database with extra SQL run after fixture.sql.
    std::string MakeDb(const std::string& extraSql = "") {
        // The path is the same at each call, so a second MakeDb in a test replaces the first
        // database, and strings returned earlier then name the new one.
        const std::string db = Path("params.db");
        // The fixture has to start from no tables at all. The result is not looked at, because the
        // first call of a test finds no file to remove.
        remove(db.c_str());
        // Both parts run as one script, so the extra SQL can refer to the ids of the fixture's
        // sets and parameters and can change or drop its tables.
        Shell(db, ordoparamtest::FixtureSql() + extraSql);
        return db;
    }

    // The whole schema and every row as SQL text. Two equal dumps mean that a run between them
    // changed no content, even where it wrote the same values again.
    std::string Dump(const std::string& db) { return Shell(db, ".dump\n"); }
    // The semicolon is added here, so sql comes without one. The shell puts '|' between columns
    // and a line end after each row: a row with an empty last column reads "GLOBAL|80|\n".
    std::string Query(const std::string& db, const std::string& sql) { return Shell(db, sql + ";\n"); }

    // The stored text of a parameter's value in a set.
    std::string Value(const std::string& db, const std::string& code, const std::string& set = "GLOBAL") {
        // The shell's line end is part of the result: a stored 81 gives "81\n", and a value that
        // ends in a line feed gives two. No matching row gives an empty string. The code and set
        // names are pasted into the SQL, so neither may hold a single quote.
        return Query(db,
                     "SELECT param_value FROM param_value v JOIN parameter p USING (param_id) JOIN param_value_set s "
                     "USING (param_set_id) WHERE param_code_name = '" +
                         code + "' AND param_set_name = '" + set + "'");
    }

    ToolRun Tool(const std::string& db, std::vector<std::string> args, const RunOptions& options = {}) {
        // The database options go in front of the test's own arguments. args is a copy, so the
        // caller's vector stays as it was.
        args.insert(args.begin(), {"--db-type", "sqlite", "--db", db});
        return Run(args, options);
    }

    // Imports csv (written to a file) with the extra arguments.
    ToolRun ImportCsv(const std::string& db, const std::string& csv, std::vector<std::string> args = {},
                      const RunOptions& options = {}) {
        WriteFile(Path("import.csv"), csv);
        // Tool later puts the database options before these, so the tool sees --db-type, --db,
        // --mode, --file and then the extra arguments of the test.
        args.insert(args.begin(), {"--mode", "import", "--file", Path("import.csv")});
        return Tool(db, args, options);
    }
};

TEST_F(OrdoparamDbTest, ExportWritesEveryShownValueToStandardOutput) {
    const std::string db = MakeDb();
    // With no further arguments the tool exports as csv to standard output. The run below that
    // spells out --mode export must print the same, apart from the hidden record.
    ToolRun run = Tool(db, {});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kExport);

    // Hidden parameters only on request; an enciphered value cannot be read at all.
    std::string withHidden = kExport;
    const std::string name = "GLOBAL,'Server name',Name,'it''s'\n";
    // The hidden record belongs right after Name: find gives the start of that record, and adding
    // its size gives the place behind its line end. Nothing is added for Crypt, which
    // --force-hidden does not bring out.
    withHidden.insert(withHidden.find(name) + name.size(), "GLOBAL,'Secret',Secret,'s3cret'\n");
    run = Tool(db, {"--mode", "export", "--force-hidden"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, withHidden);
}

TEST_F(OrdoparamDbTest, ExpressionMatchesAnywhereUnlessAnchored) {
    const std::string db = MakeDb();
    ToolRun run = Tool(db, {"--parameter", "Port"});
    // PortRange and MaxPort hold "Port" inside their code names, so they match too. The expression
    // applies to each set, which brings in the record of A.
    EXPECT_EQ(run.out,
              "GLOBAL,'Port',Port,'80'\nGLOBAL,'PortRange',PortRange,'1-2'\nGLOBAL,'Max port',MaxPort,'100'\n"
              "A,'Port',Port,'81'\n");
    run = Tool(db, {"--parameter", "^Port$"});
    EXPECT_EQ(run.out, "GLOBAL,'Port',Port,'80'\nA,'Port',Port,'81'\n");
    run = Tool(db, {"--parameter", "^Secret$"});
    // In the csv format an expression that finds nothing to show is no error. The same situation
    // in the plain format ends with exit code 7.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
}

// Set D comes in the listing order, set C does not: its parameter Sb (in a
// group that does not exist) has no definition but makes the branch of S first.
TEST_F(OrdoparamDbTest, ExportKeepsTheListingOrderOfEverySet) {
    // The last column of a parameter is its group, and group 2 does not exist, so Sb has no
    // definition. Set C (4) holds Sb, La and S in the order of their value ids: Sb opens the
    // branch of S, so S comes before La although La has the lower id. Set D (5) holds La and S
    // without Sb and keeps that order.
    const std::string db = MakeDb(
        "INSERT INTO parameter VALUES (20, 'Sb', 'Sb', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2);"
        "INSERT INTO parameter VALUES (21, 'La', 'La', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);"
        "INSERT INTO parameter VALUES (22, 'S', 'S', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);"
        "INSERT INTO param_value_set VALUES (4, 'C'), (5, 'D');"
        "INSERT INTO param_value VALUES (20, 20, 4, 'sb', ''), (21, 21, 4, 'la', ''), (22, 22, 4, 's', ''),"
        " (23, 21, 5, 'dla', ''), (24, 22, 5, 'ds', '');");
    // D comes before C because the newer set goes first. The value 'sb' appears nowhere, as its
    // parameter has no definition.
    const char* expected = "D,'La',La,'dla'\nD,'S',S,'ds'\nC,'S',S,'s'\nC,'La',La,'la'\n";
    ToolRun run = Tool(db, {"--parameter", "^(S|La|Sb)$"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    // The same order has to hold when the records go to a file.
    run = Tool(db, {"--parameter", "^(S|La|Sb)$", "--file", Path("out.csv")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(Path("out.csv")), expected);
    // Every set and record of the fixture around them, to a file as to standard output.
    run = Tool(db, {"--file", Path("all.csv")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(Path("all.csv")), Tool(db, {}).out);
    // The records of D and C must follow GLOBAL's last record directly, as one block, which also
    // puts them before the older sets B and A.
    EXPECT_NE(ReadFile(Path("all.csv")).find(std::string("GLOBAL,'Blob',Blob,'0a0b'\n") + expected), std::string::npos);
}

// A parameter in a group that does not exist has no definition; without a
// code name as well, its values take no place in their set either, read
// first (GLOBAL), among the others (B) or last (A): every mode shows the
// rest of the set.
TEST_F(OrdoparamDbTest, ValuesWithoutACodeNameTakeNoPlaceInTheirSet) {
    // Parameter 30 has neither a code name nor an existing group. Its values have id 0 in GLOBAL
    // (set 1), 96 in B (set 3) and 98 in A (set 2). The value with id 97 is an ordinary one,
    // MaxPort in B, and it must still appear after the nameless 96.
    const std::string db = MakeDb(
        "INSERT INTO parameter VALUES (30, '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9);"
        "UPDATE param_value SET value_id = 95 WHERE value_id = 14;"
        "INSERT INTO param_value VALUES (0, 30, 1, 'first', ''), (96, 30, 3, 'among', ''), (97, 3, 3, '7', ''),"
        " (98, 30, 2, 'last', '');");
    std::string exported = kExport;
    const std::string name = "B,'Server name',Name,'B name'\n";
    // Four values are inserted, but the export grows by this one record only; 'first', 'among' and
    // 'last' must leave no trace.
    exported.insert(exported.find(name) + name.size(), "B,'Max port',MaxPort,'7'\n");
    // The three ways of reading a set are covered: the csv export, the listing and the plain
    // export of a single value. Each output is compared whole, so a stray comma or an empty record
    // would show.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{}, exported},
        {{"--mode", "list", "--set", "A"}, "Port,"},
        {{"--mode", "list", "--set", "B"}, "Name,MaxPort,"},
        {{"--file-format", "plain", "--parameter", "^Level$"}, "2"},
    };
    for (const auto& c : cases) {
        ToolRun run = Tool(db, c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(OrdoparamDbTest, ListPrintsCodeNamesOfOneSet) {
    const std::string db = MakeDb();
    ToolRun run = Tool(db, {"--mode", "list"});
    EXPECT_EQ(run.exitCode, 0);
    // These are the ten code names of GLOBAL's records in kExport, in the same order. A comma
    // follows each name, the last one too, and no line end is written.
    EXPECT_EQ(run.out, "Port,PortRange,Path,MaxPort,Motd,Name,Start,Spare,Level,Blob,");

    run = Tool(db, {"--mode", "list", "--file-format", "plain", "--set", "A"});
    // The plain listing puts one parameter on a line, with its set name before it.
    EXPECT_EQ(run.out, "A,Port\n");
    run = Tool(db, {"--mode", "list", "--set", "B", "--file", Path("list.txt")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(Path("list.txt")), "Name,");
    // Listing a set that does not exist gives an empty list and exit code 0, whereas an import
    // into such a set fails.
    run = Tool(db, {"--mode", "list", "--set", "Nope"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");

    // A list file that cannot be opened: exit code 4, no message; one that cannot be written says so.
    const std::pair<std::string, std::string> failures[] = {
        {Path("no/such/list.txt"), ""}, {"/dev/full", "Error writing export file /dev/full\n"}};
    // The two files fail at different steps. The first has no folder, so the open fails; /dev/full
    // can be opened, but every write to it reports a full disk. Both end with exit code 4, and the
    // names must not turn up on standard output instead.
    for (const auto& [file, message] : failures) {
        run = Tool(db, {"--mode", "list", "--file", file});
        EXPECT_EQ(run.exitCode, 4) << file;
        EXPECT_EQ(run.out, "") << file;
        EXPECT_EQ(run.err, message) << file;
    }
}

TEST_F(OrdoparamDbTest, PlainExportNeedsExactlyOneValue) {
    const std::string db = MakeDb();
    ToolRun run = Tool(db, {"--file-format", "plain", "--parameter", "^Motd$"});
    EXPECT_EQ(run.exitCode, 0);
    // The plain format writes the value as it is stored: a real line feed where csv has \n, both
    // trailing blanks kept, and no line end added.
    EXPECT_EQ(run.out, "Hello\nWorld  ");

    // Name has values in GLOBAL and in B.
    run = Tool(db, {"--file-format", "plain", "--parameter", "^Name$", "--file", Path("out.txt")});
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_EQ(run.err,
              "More then one parameter matches specifies parameter name.\n"
              "Options that you specify require unique parameter name.\n");
    // The refusal must come before the output file is made, or a failed run would leave an empty
    // out.txt behind.
    EXPECT_NE(access(Path("out.txt").c_str(), F_OK), 0);

    run = Tool(db, {"--file-format", "plain", "--parameter", "^Nothing$"});
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_EQ(run.err, "No matching parameters found.\n");
}

TEST_F(OrdoparamDbTest, AutoFileIsNamedAfterTheParameter) {
    const std::string db = MakeDb();
    ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
    ToolRun run = Tool(db, {"--file-format", "plain", "--parameter", "^Motd$", "--auto-file", "--auto-path",
                            Path("out"), "--verbose"});
    EXPECT_EQ(run.exitCode, 0);
    // The value goes to the file, so the line asked for with --verbose is all that standard output
    // holds.
    EXPECT_EQ(run.out, "Export file name: " + Path("out/Motd") + "\n");
    EXPECT_EQ(ReadFile(Path("out/Motd")), "Hello\nWorld  ");

    // Without --auto-path, in the current folder.
    RunOptions inOut;
    // The tool is started in this folder, so a file name without a path lands there and can be
    // told from one made in the test's own folder.
    inOut.workdir = Path("out");
    run = Tool(db, {"--file-format", "plain", "--parameter", "^Spare$", "--auto-file"}, inOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(Path("out/Spare")), "5");

    // The csv format has no single name to take.
    run = Tool(db, {"--auto-file", "--auto-path", Path("out")});
    // Without a parameter name the path ends at the slash. It names the folder itself, which
    // cannot be opened as a file for writing.
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "Error opening export file " + Path("out") + "/\n");
}

TEST_F(OrdoparamDbTest, AutoFileNamesCannotLeadOutOfTheAutoPath) {
    // The last statement gives each of the four new parameters the value 'x' in GLOBAL (set 1).
    // Every expression below then matches exactly one value, and only the file name is left as a
    // reason to fail.
    const std::string db = MakeDb(
        "INSERT INTO parameter VALUES (20, '..', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);"
        "INSERT INTO parameter VALUES (21, '.', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);"
        "INSERT INTO parameter VALUES (22, 'sub/file', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);"
        "INSERT INTO parameter VALUES (23, 'sub\\file', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);"
        "INSERT INTO param_value (param_id, param_set_id, param_value, value_index) "
        "SELECT param_id, 1, 'x', '' FROM parameter WHERE param_id >= 20;");
    ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
    // The subfolder and the file in it exist, so "sub/file" could be both read and written. The
    // refusal is then due to the name and not to a missing path.
    ASSERT_EQ(mkdir(Path("out/sub").c_str(), 0700), 0);
    WriteFile(Path("out/sub/file"), "outside");
    const std::string dump = Dump(db);
    struct Case {
        std::string expression;
        std::string name;
    };
    // The expressions are escaped twice, for C++ and for the matcher: "^sub\\\\file$" reaches the
    // tool as ^sub\\file$ and matches one backslash. A bare dot would match any single character,
    // so it is escaped as well.
    const Case cases[] = {
        {"^\\.\\.$", ".."}, {"^\\.$", "."}, {"^sub/file$", "sub/file"}, {"^sub\\\\file$", "sub\\file"}};
    for (const Case& c : cases) {
        ToolRun run = Tool(db, {"--file-format", "plain", "--parameter", c.expression, "--auto-file",
                                "--auto-path", Path("out")});
        EXPECT_EQ(run.exitCode, 4) << c.name;
        EXPECT_EQ(run.err, "Error opening export file " + Path("out/") + c.name + "\n");

        // The import builds its file name in the same way and has to refuse the same names;
        // otherwise a parameter could take its value from a file outside the folder.
        run = Tool(db, {"--mode", "import", "--file-format", "plain", "--parameter", c.expression, "--auto-file",
                        "--auto-path", Path("out")});
        EXPECT_EQ(run.exitCode, 4) << c.name;
        EXPECT_EQ(run.err, "Error reading import file " + Path("out/") + c.name + "\n");
    }
    // The export must not have overwritten this file, and the dump below shows that no import
    // stored its text.
    EXPECT_EQ(ReadFile(Path("out/sub/file")), "outside");
    EXPECT_EQ(Dump(db), dump);
}

TEST_F(OrdoparamDbTest, WriteErrorsOfTheExportAreReported) {
    const std::string db = MakeDb();
    ToolRun run = Tool(db, {"--file", "/dev/full"});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "Error writing export file /dev/full\n");

    run = Tool(db, {"--file-format", "plain", "--parameter", "^Motd$", "--file", "/dev/full"});
    EXPECT_EQ(run.exitCode, 4);

    // Here standard output itself is the full device. There is no path to name, so the message
    // says "(standard output)".
    RunOptions full;
    full.output = "/dev/full";
    run = Tool(db, {}, full);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "Error writing export file (standard output)\n");

    run = Tool(db, {"--file", Path("no/such/file.csv")});
    EXPECT_EQ(run.exitCode, 4);
    // A file that cannot be opened is reported as "opening", one that fails later as "writing",
    // though both give exit code 4.
    EXPECT_EQ(run.err, "Error opening export file " + Path("no/such/file.csv") + "\n");
}

// Set B holds a value that cannot be read: the export fails after GLOBAL's records.
TEST_F(OrdoparamDbTest, AFailedExportKeepsItsErrorOutOfTheDataAndTheFileAsItWas) {
    // Parameter 3 is MaxPort, an integer, and set 3 is B. GLOBAL comes first in the export, so its
    // records are out before this value is met.
    const std::string db = MakeDb("INSERT INTO param_value VALUES (99, 3, 3, 'not a number', '');");
    ToolRun run = Tool(db, {});
    EXPECT_EQ(run.exitCode, 3);
    // What went to standard output cannot be taken back, so the records of GLOBAL stay there and
    // the error goes to standard error alone.
    EXPECT_TRUE(run.out.starts_with("GLOBAL,")) << run.out;
    EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
    // rfind with position 0 only tests how the text begins, which leaves the rest of the error
    // message open.
    EXPECT_EQ(run.err.rfind("Error reading database\nUERR_DB_PARAM_READ_ERROR: ", 0), 0u) << run.err;

    WriteFile(Path("old.csv"), "old export\n");
    ASSERT_EQ(chmod(Path("old.csv").c_str(), 0640), 0);
    // One target exists and the other does not. After the failed export the first must hold its
    // old text and the second must still be absent.
    for (const char* name : {"old.csv", "new.csv"}) {
        run = Tool(db, {"--file", Path(name)});
        EXPECT_EQ(run.exitCode, 3) << name;
        EXPECT_EQ(run.out, "") << name;
    }
    EXPECT_EQ(ReadFile(Path("old.csv")), "old export\n");
    EXPECT_NE(access(Path("new.csv").c_str(), F_OK), 0);
    // The new content is first written beside the target, under the target's name with a dot and a
    // suffix. A name with ".csv." in it would be such a file left behind by the failed export.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_FALSE(entry.path().filename().string().find(".csv.") != std::string::npos) << entry.path();
    }

    // A whole export replaces the file, which keeps its mode.
    const std::string good = MakeDb();
    run = Tool(good, {"--file", Path("old.csv")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The database now behind good is the unchanged fixture, so the file and standard output must
    // hold the same complete export.
    EXPECT_EQ(ReadFile(Path("old.csv")), Tool(good, {}).out);
    struct stat info {};
    ASSERT_EQ(stat(Path("old.csv").c_str(), &info), 0);
    // The mask drops the file type from st_mode and keeps the permissions with the set-id and
    // sticky bits. The replacement is a new file, so 0640 is there only if the mode was carried
    // over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// --file through links, each read from its own folder: the file at the end
// of them is replaced as any regular file, and the links stay.
TEST_F(OrdoparamDbTest, AnExportThroughLinksReplacesTheFileTheyLeadTo) {
    ASSERT_EQ(mkdir(Path("real").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("links").c_str(), 0700), 0);
    // A relative link text is read from the folder of its link. hop.csv leads to link.csv and from
    // there to real/target.csv, two steps; dangling.csv leads to a file that does not exist yet;
    // loop.csv leads to itself; null leads to a device.
    const std::pair<const char*, const char*> links[] = {{"links/link.csv", "../real/target.csv"},
                                                         {"links/hop.csv", "link.csv"},
                                                         {"links/dangling.csv", "../real/new.csv"},
                                                         {"links/loop.csv", "loop.csv"},
                                                         {"links/null", "/dev/null"}};
    for (const auto& [name, text] : links) ASSERT_EQ(symlink(text, Path(name).c_str()), 0);
    WriteFile(Path("real/target.csv"), "old export\n");
    ASSERT_EQ(chmod(Path("real/target.csv").c_str(), 0640), 0);
    // Only root may give a file away.
    const bool owned = geteuid() == 0 && chown(Path("real/target.csv").c_str(), 4321, 4322) == 0;

    // Set B holds a value that cannot be read: the export fails after GLOBAL's records.
    const std::string failing = MakeDb("INSERT INTO param_value VALUES (99, 3, 3, 'not a number', '');");
    // The failing exports come first, while the target still holds its old text. Listing the
    // folder real also shows that the dangling link made no new.csv and that no temporary file
    // stayed next to the target.
    for (const char* name : {"links/link.csv", "links/hop.csv", "links/dangling.csv"}) {
        const ToolRun run = Tool(failing, {"--file", Path(name)});
        EXPECT_EQ(run.exitCode, 3) << name;
        EXPECT_EQ(ReadFile(Path("real/target.csv")), "old export\n") << name;
        EXPECT_EQ(FileNames(Path("real")), std::vector<std::string>{"target.csv"}) << name;
    }
    const ToolRun loop = Tool(failing, {"--file", Path("links/loop.csv")});
    // The exit code is 4 and not 3: the endless link is reported, not the unreadable value in the
    // database.
    EXPECT_EQ(loop.exitCode, 4);
    EXPECT_EQ(loop.err, "Error opening export file " + Path("links/loop.csv") + "\n");

    // This replaces the database at the same path, so failing names the good one from here on, and
    // any further run that has to fail belongs above this line.
    const std::string good = MakeDb();
    const std::string whole = Tool(good, {}).out;
    for (const char* name : {"links/link.csv", "links/hop.csv", "links/dangling.csv", "links/null"}) {
        const ToolRun run = Tool(good, {"--file", Path(name)});
        EXPECT_EQ(run.exitCode, 0) << name << run.err;
    }
    // The loop covers both kinds of target: one that was replaced and one that a dangling link
    // brought into being.
    for (const char* name : {"real/target.csv", "real/new.csv"}) EXPECT_EQ(ReadFile(Path(name)), whole) << name;
    struct stat info {};
    ASSERT_EQ(stat(Path("real/target.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Owner and group can be checked only if the chown above succeeded, which needs root. The new
    // file was made by the user running the tool, so these ids must have been copied from the old
    // one.
    if (owned) {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4322u);
    }
    EXPECT_EQ(FileNames(Path("real")), (std::vector<std::string>{"new.csv", "target.csv"}));
    // A rename onto the link's own name would have put a regular file in its place. For something
    // that is not a link, read_symlink with an error code gives an empty path instead of throwing,
    // so the comparison fails and names the link.
    for (const auto& [name, text] : links) {
        std::error_code error;
        EXPECT_EQ(std::filesystem::read_symlink(Path(name), error), text) << name;
    }

    // A link of /proc onto an open file that has no name left is written through.
    const int fd = open(Path("real/gone.csv").c_str(), O_RDWR | O_CREAT, 0600);
    // Opened without O_CLOEXEC, the descriptor stays open across exec under the same number, so
    // /proc/self/fd in the tool leads to this file.
    ASSERT_GE(fd, 0);
    // With its last name gone the file lives on through the descriptor only. There is no name a
    // new file could be renamed to, so the tool has to write into the open file.
    ASSERT_EQ(unlink(Path("real/gone.csv").c_str()), 0);
    const ToolRun run = Tool(good, {"--file", "/proc/self/fd/" + std::to_string(fd)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The buffer is one byte longer than the expected text, so extra output would show as a
    // difference. pread starts at offset 0 wherever the descriptor's position is, and a failed
    // read (-1) becomes an empty string.
    std::string written(whole.size() + 1, '\0');
    written.resize(std::max<ssize_t>(pread(fd, written.data(), written.size(), 0), 0));
    close(fd);
    EXPECT_EQ(written, whole);
    // The text of such a /proc link is the old path with a mark that it was deleted. No file of
    // that name may have been created.
    EXPECT_EQ(FileNames(Path("real")), (std::vector<std::string>{"new.csv", "target.csv"}));
}

// As root, in a sticky folder that others may write: a link of another user
// (to a file of root, or to none yet) is not followed, and a file of another
// user is not replaced, whatever the machine's own link protections say.
// Each ends with the reason and exit 4, and nothing is written.
TEST_F(OrdoparamDbTest, AStickyFolderThatOthersMayWriteRefusesALinkOrAFileOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    constexpr uid_t kNobody = 65534;
    const std::string db = MakeDb();
    ASSERT_EQ(mkdir(Path("shared").c_str(), 0700), 0);
    // mkdir applies the umask to its mode, so the full 01777 (the sticky bit and write access for
    // all) is set by a separate chmod.
    ASSERT_EQ(chmod(Path("shared").c_str(), 01777), 0);
    WriteFile(Path("root-only.conf"), "root only\n");
    ASSERT_EQ(chmod(Path("root-only.conf").c_str(), 0600), 0);
    ASSERT_EQ(symlink(Path("root-only.conf").c_str(), Path("shared/link.csv").c_str()), 0);
    ASSERT_EQ(symlink(Path("not-yet.conf").c_str(), Path("shared/dangling.csv").c_str()), 0);
    WriteFile(Path("shared/plain.csv"), "theirs\n");
    // lchown changes the owner of the link itself. chown would follow it, hand root-only.conf to
    // the other user and fail on the link that leads nowhere.
    for (const char* name : {"shared/link.csv", "shared/dangling.csv", "shared/plain.csv"})
        ASSERT_EQ(lchown(Path(name).c_str(), kNobody, kNobody), 0);
    const std::string link = " is a symbolic link that neither you nor the folder's owner owns, in a sticky folder "
                             "that others may write: it is not followed\n";
    const std::string file = " is a file that neither you nor the folder's owner owns, in a sticky folder that "
                             "others may write: it is not replaced\n";
    const std::pair<const char*, std::string> cases[] = {
        {"shared/link.csv", link}, {"shared/dangling.csv", link}, {"shared/plain.csv", file}};
    for (const auto& [name, reason] : cases) {
        // Export and listing both write to --file, so both have to refuse. They differ only in the
        // first line of the error, which the listing leaves out.
        for (const bool list : {false, true}) {
            std::vector<std::string> args{"--file", Path(name)};
            if (list) args.insert(args.end(), {"--mode", "list"});
            const ToolRun run = Tool(db, args);
            EXPECT_EQ(run.exitCode, 4) << name << (list ? " listed" : " exported");
            // A listing that cannot open its file says nothing else.
            EXPECT_EQ(run.err, (list ? "" : "Error opening export file " + Path(name) + "\n") + Path(name) + reason);
        }
    }
    EXPECT_EQ(ReadFile(Path("root-only.conf")), "root only\n");
    EXPECT_EQ(ReadFile(Path("shared/plain.csv")), "theirs\n");
    // The folder holds the same three names as before, so no temporary file was left in it either.
    EXPECT_EQ(FileNames(Path("shared")), (std::vector<std::string>{"dangling.csv", "link.csv", "plain.csv"}));
    EXPECT_EQ(access(Path("not-yet.conf").c_str(), F_OK), -1);
}

// A file replaced through a link keeps its ACL and attributes, where the
// file system has them; a new file gets what its folder's default ACL gives,
// as one that fopen makes there.
TEST_F(OrdoparamDbTest, AReplacedFileKeepsItsAclAndAttributesAndANewOneGetsTheFoldersDefault) {
    const std::string db = MakeDb();
    const std::string whole = Tool(db, {}).out;
    ASSERT_EQ(mkdir(Path("real").c_str(), 0700), 0);
    const std::string target = Path("real/target.csv");
    WriteFile(target, "old export\n");
    // The ACL gives one named user access that the plain mode bits cannot express. Copying the
    // mode alone would lose that entry, which makes it a fit test for a replaced file.
    if (!testsupport::SetAcl(target, "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---"))
        GTEST_SKIP() << "no ACL on this file system";
    // The length 4 covers "kept" without its closing null byte.
    if (setxattr(target.c_str(), "user.note", "kept", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
    ASSERT_EQ(symlink("real/target.csv", Path("link.csv").c_str()), 0);
    // Both texts are taken before the first run and serve as the reference for both passes below.
    const std::string acl = testsupport::AclText(target);
    const std::string attributes = testsupport::AttributesText(target);
    // The second pass replaces the file made by the first, so the ACL and the attribute have to
    // survive two replacements, one by an export and one by a listing.
    for (const bool list : {false, true}) {
        std::vector<std::string> args{"--file", Path("link.csv")};
        if (list) args.insert(args.end(), {"--mode", "list"});
        const ToolRun run = Tool(db, args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(testsupport::AclText(target), acl);
        EXPECT_EQ(testsupport::AttributesText(target), attributes);
    }

    ASSERT_EQ(mkdir(Path("inherit").c_str(), 0700), 0);
    // A default ACL does not govern access to the folder itself; the kernel applies it to files
    // created inside.
    ASSERT_TRUE(testsupport::SetAcl(Path("inherit"), "u::rwx,u:65534:rw-,g::rw-,m::rwx,o::r--", ACL_TYPE_DEFAULT));
    const ToolRun run = Tool(db, {"--file", Path("inherit/new.csv")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(Path("inherit/new.csv")), whole);
    WriteFile(Path("inherit/fopen.csv"), "");
    // The expected ACL is not written out here but read from a file made in the usual way in the
    // same folder, and the mode is compared likewise below.
    EXPECT_EQ(testsupport::AclText(Path("inherit/new.csv")), testsupport::AclText(Path("inherit/fopen.csv")));
    struct stat made {}, opened {};
    ASSERT_EQ(stat(Path("inherit/new.csv").c_str(), &made), 0);
    ASSERT_EQ(stat(Path("inherit/fopen.csv").c_str(), &opened), 0);
    EXPECT_EQ(made.st_mode, opened.st_mode);
}

// The new file is on the disk before it takes the name, and the name on the
// disk after: a power cut leaves the old file or the whole new one.
TEST_F(OrdoparamDbTest, TheExportIsSyncedBeforeItsRenameAndItsFolderAfter) {
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "no strace";
    const std::string db = MakeDb();
    // A file is put in place first, so the traced run replaces an old export instead of creating
    // the first one.
    WriteFile(Path("out.csv"), "old export\n");
    // The leak checker of a sanitizer's build does not run under ptrace.
    const std::string command = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" /usr/bin/strace -f -y -o '" +
                                Path("trace") + "' -e trace=fsync,fdatasync,rename,renameat,renameat2 '" ORDOPARAM_BINARY
                                "' --db '" + db + "' --file '" + Path("out.csv") + "' 2>'" + Path("strace.err") + "'";
    if (system(command.c_str()) != 0) GTEST_SKIP() << "strace did not run here: " << ReadFile(Path("strace.err"));
    // Each call with the files of its descriptors (-y), one a line.
    std::vector<std::string> calls;
    std::istringstream trace(ReadFile(Path("trace")));
    for (std::string line; std::getline(trace, line);) calls.push_back(line);
    // Gives the index of the first line, at or after from, that holds both texts, or calls.size()
    // if there is none. A call that never happened thus counts as later than every real one.
    const auto first = [&calls](const std::string& call, const std::string& file, size_t from = 0) {
        for (size_t at = from; at < calls.size(); ++at)
            if (calls[at].find(call) != std::string::npos && calls[at].find(file) != std::string::npos) return at;
        return calls.size();
    };
    // "sync(" fits fsync and fdatasync alike. The text after it is the temporary file's path as
    // strace prints it for a descriptor, up to the dot that follows the target's name.
    const size_t fileSync = first("sync(", "<" + Path("out.csv."));
    // The closing quote and bracket require the target to be the last argument, so the line is the
    // rename to out.csv and not one that merely mentions it.
    const size_t renamed = first("rename", "\"" + Path("out.csv") + "\")");
    // The search starts at the rename, because a sync of the folder before it would not store the
    // new name.
    const size_t folderSync = first("sync(", "<" + dir + ">)", renamed);
    // Together the three comparisons also prove that each call took place. With three traced lines
    // the indexes 0, 1 and 2 pass; without the folder's sync its index would be 3, the size, and
    // the last comparison would fail.
    EXPECT_LT(fileSync, renamed) << ReadFile(Path("trace"));
    EXPECT_LT(renamed, folderSync) << ReadFile(Path("trace"));
    EXPECT_LT(folderSync, calls.size()) << ReadFile(Path("trace"));
    EXPECT_EQ(ReadFile(Path("out.csv")), Tool(db, {}).out);
}

// Editors put a byte-order mark before the first set name.
TEST_F(OrdoparamDbTest, AByteOrderMarkStartingTheImportFileIsSkipped) {
    const std::string db = MakeDb();
    // The literal is split before "A" because A is a hex digit and would otherwise be read as part
    // of the escape \xBF. The G of GLOBAL is no hex digit, so the first mark needs no split.
    ToolRun run = ImportCsv(db, "\xEF\xBB\xBFGLOBAL,'Port',Port,'81'\n\xEF\xBB\xBF" "A,'Port',Port,'82'\n");
    EXPECT_EQ(run.exitCode, 2) << "a mark later on is part of the set name";
    // The first record was stored before the second failed on its unknown set, so its progress
    // line and its value remain.
    EXPECT_EQ(run.out, "Set parameter 'Port'\n");
    EXPECT_EQ(Value(db, "Port"), "81\n");

    WriteFile(Path("spare"), "\xEF\xBB\xBF" "42");
    // The mark has to be skipped in the plain format too. Spare takes an integer, so a mark left
    // in front of 42 would make the import fail.
    run = Tool(db, {"--mode", "import", "--file-format", "plain", "--parameter", "^Spare$", "--file", Path("spare")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Value(db, "Spare"), "42\n");
}

TEST_F(OrdoparamDbTest, ExportThenImportChangesNothing) {
    // Values and names that need escaping or quoting, blanks at both ends.
    const std::string db = MakeDb(
        "INSERT INTO parameter VALUES (13, 'a,b', 'A, b''s', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);"
        "INSERT INTO param_value_set VALUES (4, 'site,''x''');"
        "INSERT INTO param_value_set VALUES (5, 'two' || char(10) || 'lines\\n');"
        "INSERT INTO param_value VALUES (20, 13, 1, '  both ends  ', '');"
        "INSERT INTO param_value VALUES (21, 13, 4, 'it''s' || char(10) || 'C:\\new\\n', '');"
        "INSERT INTO param_value VALUES (22, 4, 5, char(9) || 'tab', '');");
    // The import below writes every value again, and the dump after it must equal this one.
    const std::string before = Dump(db);
    ToolRun run = Tool(db, {"--file", Path("export.csv")});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string exported = ReadFile(Path("export.csv"));
    // A name with a comma or a quote stands between quotes, with each inner quote doubled. Plain
    // names such as Port stay bare.
    EXPECT_NE(exported.find("GLOBAL,'A, b''s','a,b','  both ends  '\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find("'site,''x''','A, b''s','a,b','it''s\\nC:\\\\new\\\\n'\n"), std::string::npos);
    // A line feed becomes \n and a backslash becomes two. The stored set name ends in a real
    // backslash and an n, which the file shows as \\n, so the import can tell it from a line end.
    // A tab is written as it is.
    EXPECT_NE(exported.find("'two\\nlines\\\\n','Server name',Name,'\ttab'\n"), std::string::npos);

    run = Tool(db, {"--mode", "import", "--file", Path("export.csv")});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // One line per record, with the display name.
    std::string expected;
    // The names follow the export: eleven of GLOBAL, then one each for set 5, set 4, B and A, the
    // newest set first.
    for (const char* name : {"Port", "PortRange", "Path", "Max port", "Message", "Server name", "Start", "Spare",
                             "Level", "Blob", "A, b's", "Server name", "A, b's", "Server name", "Port"}) {
        expected += std::string("Set parameter '") + name + "'\n";
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(Dump(db), before);
}

TEST_F(OrdoparamDbTest, PlainImportTakesTheWholeFile) {
    const std::string db = MakeDb();
    ASSERT_EQ(Tool(db, {"--file-format", "plain", "--parameter", "^Motd$", "--file", Path("motd")}).exitCode, 0);
    const std::string before = Dump(db);
    ToolRun run = Tool(db, {"--mode", "import", "--file-format", "plain", "--parameter", "^Motd$", "--file",
                            Path("motd")});
    EXPECT_EQ(run.exitCode, 0);
    // The plain import has no display name at hand and reports the code name Motd, where the csv
    // import of the same parameter would say 'Message'.
    EXPECT_EQ(run.out, "Set parameter 'Motd'\n");
    EXPECT_EQ(Dump(db), before);

    // CR LF reads as LF; the last line end belongs to the value.
    WriteFile(Path("motd"), "line 1\r\nline 2\r\n");
    run = Tool(db, {"--mode", "import", "--file-format", "plain", "--parameter", "^Motd$", "--file", Path("motd")});
    EXPECT_EQ(run.exitCode, 0);
    // The first of the two closing line feeds belongs to the value and the second is added by the
    // sqlite3 shell.
    EXPECT_EQ(Value(db, "Motd"), "line 1\nline 2\n\n");

    WriteFile(Path("spare"), "42\n");
    run = Tool(db, {"--mode", "import", "--file-format", "plain", "--parameter", "^Spare$", "--file", Path("spare")});
    // As the last line end is part of the value, the text is "42\n", which is not an integer.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "Failed to set parameter Spare value. Error code: UERR_BAD_FORMAT\n");

    // From standard input, into another set.
    WriteFile(Path("spare"), "42");
    RunOptions fromFile;
    // Without --file the import reads standard input, which this option connects to the file.
    fromFile.input = Path("spare");
    run = Tool(db, {"--mode", "import", "--file-format", "plain", "--parameter", "^Spare$", "--set", "A"}, fromFile);
    // Set A exists but holds no value of Spare. Without --create-sets only existing values are
    // changed, so the run fails; the next one, with the option, adds the value.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "Failed to set parameter Spare value. Error code: UERR_PARAM_DOES_NOT_EXIST\n");
    run = Tool(db, {"--mode", "import", "--file-format", "plain", "--parameter", "^Spare$", "--set", "A",
                    "--create-sets"},
               fromFile);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Value(db, "Spare", "A"), "42\n");
    run = Tool(db, {"--mode", "import", "--file-format", "plain", "--parameter", "^Spare$", "--set", "New"}, fromFile);
    // Spare now has values in GLOBAL and in A, so the expression matches twice. That ends the run
    // with 6, although set New does not exist either.
    EXPECT_EQ(run.exitCode, 6) << run.out;
    // Level has a value in GLOBAL only, so its import gets past the check for a single match and
    // reaches the missing set.
    WriteFile(Path("level"), "3");
    fromFile.input = Path("level");
    run = Tool(db, {"--mode", "import", "--file-format", "plain", "--parameter", "^Level$", "--set", "New"}, fromFile);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "Non-existent set 'New' specified. Use --create-sets option if you want to create it.\n");
    run = Tool(db, {"--mode", "import", "--file-format", "plain", "--parameter", "^Level$", "--set", "New",
                    "--create-sets"},
               fromFile);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Set parameter 'Level'\n");
    EXPECT_EQ(Value(db, "Level", "New"), "3\n");
}

// One import and all that is expected of it. extraSql runs after the fixture, args are added to
// the import's own arguments, and query is put to the database by the sqlite3 shell, whose whole
// answer must equal rows.
struct ImportCase {
    const char* what;
    std::string extraSql;
    std::string csv;
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // the progress lines
    std::string err;  // the errors
    std::string query;  // checked after the run
    std::string rows;
};

// Parameter 1 is Port. The order by value id puts an added value last, as in
// "GLOBAL|80|\nA|81|\nNope|82|\n"; the empty value_index leaves the closing bar.
const std::string kPortRows =
    "SELECT param_set_name, param_value, value_index FROM param_value JOIN param_value_set USING (param_set_id) "
    "WHERE param_id = 1 ORDER BY value_id";
const std::string kNameRows =
    "SELECT param_set_name, param_value, value_index FROM param_value JOIN param_value_set USING (param_set_id) "
    "WHERE param_id = 4 ORDER BY value_id";

TEST_F(OrdoparamDbTest, ImportReportsEachFailure) {
    // The first 31999 characters fill the line buffer; the rest must not pass for a record.
    const std::string head = "GLOBAL,'Port',Port,'84',";
    // head has 24 characters, so 31975 '#' fill the line up to 31999. What follows looks like a
    // complete record, and a reader that took the rest for a new line would set Port to 85.
    const std::string overlong = head + std::string(31999 - head.size(), '#') + "GLOBAL,'Port',Port,'85'\n";
    // Updates of Spare fail; a fallback insert would succeed, as nothing keeps values unique.
    const std::string frozenSpare =
        "CREATE TABLE v2 (value_id INTEGER NOT NULL PRIMARY KEY, param_id INTEGER NOT NULL, param_set_id INTEGER NOT "
        "NULL, param_value VARCHAR2(4000), value_index VARCHAR2(512));"
        "INSERT INTO v2 SELECT * FROM param_value; DROP TABLE param_value; ALTER TABLE v2 RENAME TO param_value;"
        "CREATE TRIGGER frozen BEFORE UPDATE ON param_value WHEN old.param_id = 12 "
        "BEGIN SELECT RAISE(ABORT, 'frozen'); END;";
    // Parameter 12 is Spare. The answer "1|5\n" shows both that the value kept its 5 and that no
    // second row was added for it.
    const std::string spareRows = "SELECT param_set_id, param_value FROM param_value WHERE param_id = 12";
    // Without --ignore-errors the first bad record ends the import; with it the later records are
    // still stored, but the exit code stays that of a failure. A set that does not exist gives 2,
    // a parameter without a value in the set gives 7, and malformed lines and refused values give
    // 5. Records stored before a failure remain, as the case with 91 shows: the third line, for A,
    // is no longer reached.
    const ImportCase cases[] = {
        {"three columns", "", "GLOBAL,'Port',Port\nGLOBAL,'Port',Port,'90'\n", {}, 5, "",
         "error line 1: 3 columns read. 4 columns expected\n", kPortRows, "GLOBAL|80|\nA|81|\n"},
        {"ignore errors", "", "GLOBAL,'Port',Port\nGLOBAL,'Port',Port,'90'\n", {"--ignore-errors"}, 5,
         "Set parameter 'Port'\n", "error line 1: 3 columns read. 4 columns expected\n", kPortRows, "GLOBAL|90|\nA|81|\n"},
        {"values before a failure stay", "", "GLOBAL,'Port',Port,'91'\nGLOBAL,,Port\nA,'Port',Port,'92'\n", {}, 5,
         "Set parameter 'Port'\n", "error line 2: 3 columns read. 4 columns expected\n", kPortRows,
         "GLOBAL|91|\nA|81|\n"},
        {"unknown set", "", "Nope,'Port',Port,'81'\n", {}, 2, "",
         "error line 1: non-existent set 'Nope' specified. Use --create-sets option if you want to create it.\n",
         kPortRows, "GLOBAL|80|\nA|81|\n"},
        {"created set", "", "Nope,'Port',Port,'82'\n", {"--create-sets"}, 0, "Set parameter 'Port'\n", "", kPortRows,
         "GLOBAL|80|\nA|81|\nNope|82|\n"},
        {"bad integer", "", "GLOBAL,'Port',Port,'8x'\n", {}, 5, "",
         "error line 1: failed to set parameter Port value. Error code: UERR_BAD_FORMAT\n", kPortRows,
         "GLOBAL|80|\nA|81|\n"},
        {"out of range", "", "GLOBAL,'Port',Port,'70000'\n", {}, 5, "",
         "error line 1: failed to set parameter Port value. Error code: UERR_OUT_OF_RANGE\n", kPortRows,
         "GLOBAL|80|\nA|81|\n"},
        {"out of range is not added", "", "GLOBAL,'Port',Port,'70000'\n", {"--create-sets"}, 5, "",
         "error line 1: failed to set parameter Port value. Error code: UERR_OUT_OF_RANGE\n", kPortRows,
         "GLOBAL|80|\nA|81|\n"},
        {"failed update is not added", frozenSpare, "GLOBAL,'Spare',Spare,'6'\n", {"--create-sets"}, 5, "",
         "error line 1: failed to set parameter Spare value. Error code: UERR_DB_WRITE_ERROR\nError message: frozen\n",
         spareRows, "1|5\n"},
        {"not in the enumeration", "", "GLOBAL,'Level',Level,'7'\n", {}, 5, "",
         "error line 1: failed to set parameter Level value. Error code: UERR_OUT_OF_RANGE\n", kPortRows,
         "GLOBAL|80|\nA|81|\n"},
        {"no value in the set", "", "A,'Server name',Name,'x'\n", {}, 7, "",
         "error line 1: failed to set parameter Name value. Error code: UERR_PARAM_DOES_NOT_EXIST\n", kNameRows,
         "GLOBAL|it's|\nB|B name|\n"},
        {"unknown parameter", "", "GLOBAL,'Nope',NoSuch,'1'\n", {"--create-sets"}, 7, "",
         "error line 1: failed to set parameter NoSuch value. Error code: UERR_PARAM_DOES_NOT_EXIST\n", kPortRows,
         "GLOBAL|80|\nA|81|\n"},
        {"value added", "", "A,'Server name',Name,'x'\n", {"--create-sets"}, 0, "Set parameter 'Server name'\n", "",
         kNameRows, "GLOBAL|it's|\nB|B name|\nA|x|\n"},
        {"empty input", "", "", {}, 0, "", "", kPortRows, "GLOBAL|80|\nA|81|\n"},
        {"empty lines, empty display name, CR LF", "", "\r\n\nGLOBAL,,Port,'83'\r\n\n", {}, 0, "Set parameter 'Port'\n", "",
         kPortRows, "GLOBAL|83|\nA|81|\n"},
        {"blanks outside quotes", "", "GLOBAL , 'Server name' , Name , '  x  '\n", {}, 0,
         "Set parameter 'Server name'\n", "", kNameRows, "GLOBAL|  x  |\nB|B name|\n"},
        {"overlong line", "", overlong + "A,'Port',Port,'86'\n",
         {"--ignore-errors"}, 5, "Set parameter 'Port'\n", "parse error line 1: input line too long\n", kPortRows,
         "GLOBAL|80|\nA|86|\n"},
    };
    for (const ImportCase& c : cases) {
        // Each case gets a new database, so the expected rows depend on the fixture and on its own
        // SQL and csv only.
        const std::string db = MakeDb(c.extraSql);
        ToolRun run = ImportCsv(db, c.csv, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
        EXPECT_EQ(Query(db, c.query), c.rows) << c.what;
    }
}

TEST_F(OrdoparamDbTest, ImportUnescapesValues) {
    const std::string db = MakeDb();
    ToolRun run = ImportCsv(db, "GLOBAL,'Message',Motd,'a\\nb\\\\nc it''s'\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Value(db, "Motd"), "a\nb\\nc it's\n");
}

TEST_F(OrdoparamDbTest, ImportFileErrors) {
    const std::string db = MakeDb();
    ToolRun run = Tool(db, {"--mode", "import", "--file", Path("missing.csv")});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "Error reading import file " + Path("missing.csv") + "\n");

    // A folder opens but cannot be read.
    for (const char* format : {"csv", "plain"}) {
        run = Tool(db, {"--mode", "import", "--file-format", format, "--parameter", "^Spare$", "--file", dir});
        // A failed read must not pass for the end of the file: an empty csv import succeeds with
        // exit code 0, so the failure would go unnoticed.
        EXPECT_EQ(run.exitCode, 4) << format;
        EXPECT_EQ(run.err, "Error reading import file " + dir + "\n") << format;
    }
}

TEST_F(OrdoparamDbTest, ExpandReplacesEnvironmentVariables) {
    const std::string db = MakeDb();
    // Three forms are covered: a variable that is set gives its value, a doubled percent sign
    // gives a single one, and a variable that is not set leaves its bare name without the signs.
    const std::string csv =
        "GLOBAL,'Server name',Name,'a%HOME%b'\n"
        "GLOBAL,'PortRange',PortRange,'100%%'\n"
        "GLOBAL,'Message',Motd,'%ORDOPARAM_TEST_UNSET%'\n";
    RunOptions env;
    env.env = {{"HOME", "/home/u"}};
    ToolRun run = ImportCsv(db, csv, {"--expand"}, env);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Value(db, "Name"), "a/home/ub\n");
    EXPECT_EQ(Value(db, "PortRange"), "100%\n");
    EXPECT_EQ(Value(db, "Motd"), "ORDOPARAM_TEST_UNSET\n");

    // The same file without --expand is stored as written, with the percent signs untouched.
    run = ImportCsv(db, csv, {}, env);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Value(db, "Name"), "a%HOME%b\n");
    EXPECT_EQ(Value(db, "PortRange"), "100%%\n");

    WriteFile(Path("name"), "%HOME%/x");
    run = Tool(db, {"--mode", "import", "--file-format", "plain", "--parameter", "^Motd$", "--file", Path("name"),
                    "--expand"},
               env);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Value(db, "Motd"), "/home/u/x\n");
}

// A retry of the open sleeps at least 6 s in all; measured against a run that
// opens a database, so that a slow machine slows both alike.
TEST_F(OrdoparamDbTest, MissingDatabaseIsAReadErrorWithoutWaiting) {
    const std::string present = MakeDb();
    // In the first path the folder is missing, in the second only the file. Neither can start to
    // work by itself, so waiting for it would be of no use.
    for (const std::string& path : {Path("no/such/x.db"), Path("x.db")}) {
        const ToolRun opened = Tool(present, {"--mode", "list"});
        ToolRun run = Tool(path, {"--mode", "import"});
        EXPECT_EQ(opened.exitCode, 0);
        EXPECT_EQ(run.exitCode, 3) << path;
        EXPECT_EQ(run.err, "Error reading database\nUERR_DB_OPEN_ERROR: unable to open database file\n");
        // The limit lies between both outcomes: if the run on the present database takes 0.5 s,
        // this one may take up to 3.5 s, while a retrying open would need at least 6 s.
        EXPECT_LT(run.seconds, opened.seconds + 3.0);
        // SQLite creates a missing database file unless told otherwise, so the failed open must
        // not have left one behind.
        EXPECT_NE(access(path.c_str(), F_OK), 0);
    }
}

// The file change counter (bytes 24..27) counts the transactions that changed the file.
unsigned ChangeCounter(const std::string& db) {
    const std::string header = ReadFile(db).substr(24, 4);
    unsigned counter = 0;
    // The counter is stored with its highest byte first: 00 00 01 02 gives 258. The bytes are
    // taken as unsigned char, since a negative char would set all the higher bits.
    for (unsigned char byte : header) counter = counter << 8 | byte;
    return counter;
}

TEST_F(OrdoparamDbTest, ImportIsOneTransaction) {
    const std::string db = MakeDb();
    const unsigned before = ChangeCounter(db);
    // The three records change two values, create a set and add a value to it. The second one
    // gives 'MaxPort' as the display name where the fixture has 'Max port', and is accepted all
    // the same.
    ToolRun run = ImportCsv(db, "GLOBAL,'Port',Port,'1'\nGLOBAL,'MaxPort',MaxPort,'2'\nNew,'Spare',Spare,'3'\n",
                            {"--create-sets"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // A commit for each record would have raised the counter by three or more.
    EXPECT_EQ(ChangeCounter(db), before + 1);
}

TEST_F(OrdoparamDbTest, FailedCommitIsReported) {
    const std::string db = MakeDb();
    const std::string before = Dump(db);
    // A reader in another process keeps the import from committing; it
    // touches a file once it holds its lock.
    const std::string command = "sqlite3 '" + db + "' > /dev/null";
    // The test writes into the shell's standard input, so it decides when the reader's transaction
    // begins and when it ends.
    FILE* reader = popen(command.c_str(), "w");
    ASSERT_NE(reader, nullptr);
    // BEGIN alone takes no lock. The SELECT takes a shared one, which the open transaction keeps
    // until COMMIT. The touch comes after it in the script, so the file appears only when the lock
    // is held.
    fputs(("BEGIN; SELECT count(*) FROM param_value;\n.system touch '" + Path("locked") + "'\n").c_str(), reader);
    // Without the flush the commands could stay in this process's buffer, and the loop below would
    // wait for a file that never comes.
    fflush(reader);
    // Waits at most 1000 times 10 ms, about ten seconds, and ends as soon as the file is there.
    for (int i = 0; i < 1000 && access(Path("locked").c_str(), F_OK) != 0; ++i) usleep(10000);
    ASSERT_EQ(access(Path("locked").c_str(), F_OK), 0);
    ToolRun run = ImportCsv(db, "GLOBAL,'Port',Port,'1'\n");
    // The reader ends its transaction only after the import is over. pclose then closes the pipe
    // and waits for the shell to exit, so its lock is gone before the dump.
    fputs("COMMIT;\n", reader);
    pclose(reader);
    EXPECT_EQ(run.exitCode, 5);
    // The value was accepted and reported while the transaction was open; the failure came with
    // the commit. A progress line is therefore no proof that a value was stored, only the exit
    // code is.
    EXPECT_EQ(run.out, "Set parameter 'Port'\n");
    EXPECT_EQ(run.err,
              "Failed to store the imported values. Error code: UERR_DB_WRITE_ERROR\n"
              "Error message: database is locked\n");
    EXPECT_EQ(Dump(db), before);
}

}  // namespace
