// End-to-end tests: they run the built ordoparam and check its output and exit code.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "OrdoparamRunner.h"

namespace {

using ordoparamtest::OrdoparamTest;
using ordoparamtest::ReadFile;
using ordoparamtest::RunOptions;
using ordoparamtest::ToolRun;

// The text is read on the first call and kept in a static, so the tests of one process compare
// against the same copy.
const std::string& HelpText() {
    static const std::string text = ReadFile(std::string(ORDOPARAM_TEST_DATA) + "/ordoparam_help.txt");
    return text;
}

// Closes stderr of the oap runs that fail with exit code 2, after a line that gives the cause.
const char* const kDbAccessError = "Database access error\n";
// --db-type sqlite (the default) on a file that does not exist.
const char* const kNoSuchDatabase = "Error reading database\nUERR_DB_OPEN_ERROR: unable to open database file\n";

// A loopback port bound but not listening: a connect to it is refused.
int ClosedLoopbackPort() {
    // The static initialiser runs once, so later calls return the same port.
    static const int port = [] {
        // Close-on-exec keeps the socket out of the programs the tests start. The result needs no
        // check of its own: a failed socket gives -1, and bind then fails on that.
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, which lets the kernel choose a free one; getsockname then reads
        // back its number.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // Without a bound socket the test falls back to port 1 and relies on nothing listening
            // there.
            return 1;
        }
        return static_cast<int>(ntohs(address.sin_port));  // fd stays open for the test's life
    }();
    return port;
}

}  // namespace

TEST_F(OrdoparamTest, NoArgumentsPrintsHelpThenMissingDatabase) {
    // With an empty reference text, a tool that prints no help would pass the comparison below.
    ASSERT_FALSE(HelpText().empty());
    ToolRun run = Run({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, HelpText());
    EXPECT_EQ(run.err, "Missing database specification.\n");
}

TEST_F(OrdoparamTest, HelpOptionPrintsHelpAndExitsZero) {
    // Help wins over what stands beside it: a database name does not lead to an open, and
    // --version does not replace the text.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h", "--db", "x"}, {"--help", "--version"}}) {
        ToolRun run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << args[0];
        EXPECT_EQ(run.out, HelpText()) << args[0];
    }
}

// A word counts as accepted when the run gets past the options and fails only at opening the
// database, with code 3; a refused word would end with 9. No file named x may exist where the tool
// runs.
TEST_F(OrdoparamTest, WordOptionsTakeAnyCase) {
    const std::vector<std::vector<std::string>> sqliteCases = {
        {"--mode", "Import", "--db", "x"}, {"--mode", "IMPORT", "--db", "x"},          {"-m", "list", "--db", "x"},
        {"--yss", "off", "--db", "x"},     {"--file-format", "Plain", "--db", "x"}, {"-d", "SQLite", "--db", "x"},
    };
    for (const auto& args : sqliteCases) {
        ToolRun run = Run(args);
        EXPECT_EQ(run.exitCode, 3) << args[1];
        EXPECT_EQ(run.err, kNoSuchDatabase) << args[1];
    }
    // odbc: a data source that does not exist, in private ini files.
    RunOptions privateIni;
    // Both variables lead the ODBC driver manager away from the machine's own ini files, so a data
    // source configured there cannot change the result.
    privateIni.env = {{"ODBCSYSINI", testing::TempDir()}, {"ODBCINI", testing::TempDir() + "/none.ini"}};
    ToolRun odbc = Run({"--db-type", "Odbc", "--db", "no-such-source"}, privateIni);
    EXPECT_EQ(odbc.exitCode, 3);
    // rfind from position 0 can match only at the start. The rest of the line is the driver
    // manager's own text and is left open.
    EXPECT_EQ(odbc.err.rfind("Error reading database\nUERR_DB_OPEN_ERROR: ", 0), 0u) << odbc.err;

    // oap: a loopback port that refuses connections.
    ToolRun oap = Run({"-fi", "csv", "-d", "OAP", "-db", "127.0.0.1," + std::to_string(ClosedLoopbackPort()),
                       "--yss", "off"});
    // A refused oap connection ends with 2, where sqlite and odbc end with 3 for a database that
    // cannot be opened.
    EXPECT_EQ(oap.exitCode, 2);
    EXPECT_EQ(oap.err, std::string("Network connection failed\n") + kDbAccessError);
}

TEST_F(OrdoparamTest, InvalidWordsPrintTheirMessageThenHelp) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The offending word comes back in upper case, foo as 'FOO', except for the database type,
    // whose message does not quote it. The last two cases give no --db and still end with 9
    // instead of 1, so the words are checked before the missing database is.
    const Case cases[] = {
        {{"--mode", "foo", "--db", "x"},
         "ERROR: Invalid mode specification: 'FOO'. Valid modes are: export,import,list\n"},
        {{"--db", "x", "--db-type", "sqlite3"},
         "ERROR: Invalid database type specification.  Valid types are: sqlite,odbc,oap\n"},
        {{"--yss", "Maybe"}, "ERROR: Invalid YSS option: 'MAYBE'. Valid options are: on,off\n"},
        {{"--file-format", "xml"}, "ERROR: Invalid file format specification: 'XML'. Valid formats are: csv,plain\n"},
    };
    for (const auto& c : cases) {
        ToolRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 9) << c.message;
        // The help is no error; the cause before it is.
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, HelpText());
    }
}

TEST_F(OrdoparamTest, UnknownOptionFollowsTheHelp) {
    ToolRun run = Run({"--bogus"});
    EXPECT_EQ(run.exitCode, 9);
    EXPECT_EQ(run.out, HelpText());
    EXPECT_EQ(run.err, "Unknown option --bogus\n");

    // Abbreviations of long names are not accepted.
    run = Run({"--db", "x", "--verb"});
    // The database before it is valid, so the code can only come from --verb, a mere prefix of
    // --verbose.
    EXPECT_EQ(run.exitCode, 9);
    EXPECT_EQ(run.out, HelpText());
    EXPECT_EQ(run.err, "Unknown option --verb\n");
}

TEST_F(OrdoparamTest, PositionalWordWarnsAndTheRunGoesOn) {
    ToolRun run = Run({"--db", "x", "foo", "-ve", "bar"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "");
    // Positions count from 0 after the program name: --db is 0, x 1, foo 2, -ve 3 and bar 4. As
    // the value of --db, x draws no warning.
    EXPECT_EQ(run.err, std::string("WARNING: Unrecognized parameter 'foo' at position 2\n"
                                   "WARNING: Unrecognized parameter 'bar' at position 4\n") +
                           kNoSuchDatabase);
}

TEST_F(OrdoparamTest, VersionLeavesTheDatabaseAlone) {
    const std::string existing = dir + "/db.file";
    {
        // The inner block closes the stream, so the bytes are written before stat takes the time
        // to compare with.
        std::ofstream out(existing, std::ios::binary);
        out << "not a database";
    }
    struct stat before {};
    ASSERT_EQ(stat(existing.c_str(), &before), 0);
    const std::string missing = dir + "/missing.db";
    // The blank before the first line break is part of the expected output.
    const std::string version = "ORDOPARAM, v. 2.0.1.968 \nParameter database tool\n";

    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version", "--db", existing},
                                                 {"-v", "--db", missing, "--mode", "import"}}) {
        ToolRun run = Run(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, version);
    }
    struct stat after {};
    ASSERT_EQ(stat(existing.c_str(), &after), 0);
    EXPECT_EQ(ReadFile(existing), "not a database");
    // The time is compared down to the nanosecond, because a rewrite with the same bytes would
    // pass the content check above.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // Opening a database for import could create the file; its absence shows that --version ended
    // the run first.
    EXPECT_NE(access(missing.c_str(), F_OK), 0);
}

TEST_F(OrdoparamTest, AutoFileWithFileEndsBeforeTheDatabaseCheck) {
    const char* const conflict = "--auto-file and --file options cannot be used together.\n";
    ToolRun run = Run({"--auto-file", "--file", "x", "--db", "d"});
    EXPECT_EQ(run.exitCode, 8);
    EXPECT_EQ(run.err, conflict);

    // Without --db the code is still 8 and not 1: the conflict is found before the missing
    // database.
    run = Run({"--auto-file", "--file", "x"});
    EXPECT_EQ(run.exitCode, 8);
    EXPECT_EQ(run.err, conflict);

    // On its own --auto-file is valid, so this run gets as far as the open and ends with 3.
    run = Run({"--auto-file", "--db", "d"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, kNoSuchDatabase);
}

TEST_F(OrdoparamTest, EmptyDatabaseNameIsMissing) {
    ToolRun run = Run({"--db", "", "--verbose"});
    // An empty name gives the same code and message as no --db at all.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Missing database specification.\n");
}

TEST_F(OrdoparamTest, ParameterExpressionIsChecked) {
    // The group is never closed, so the expression does not compile. Code 9 instead of 3 shows
    // that it is checked before x is opened.
    ToolRun run = Run({"--parameter", "(", "--db", "x"});
    EXPECT_EQ(run.exitCode, 9);
    EXPECT_EQ(run.err, "Wrong regular expression for parameter name\n");

    run = Run({"-pa", "^Server(Name|Port)$", "-db", "x"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, kNoSuchDatabase);
}

TEST_F(OrdoparamTest, OverlongValuesAreOptionErrors) {
    // 5 + 300 = 305 characters, well over the limit of 255.
    const std::string longPath = "/tmp/" + std::string(300, 'p');
    struct Case {
        std::vector<std::string> args;
        std::string option;
    };
    // The third case joins the value to its option, and the message still names the option in its
    // long form. In the last one 256 letters are no valid mode either, but the length is what gets
    // reported.
    const Case cases[] = {
        {{"--file", longPath, "--db", "x"}, "file"},
        {{"--db", longPath}, "db"},
        {{"-db" + longPath}, "db"},
        {{"--db", "x", "--mode", std::string(256, 'm')}, "mode"},
    };
    for (const auto& c : cases) {
        ToolRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 9) << c.option;
        EXPECT_EQ(run.out, HelpText());
        EXPECT_EQ(run.err, "ERROR: Value of option --" + c.option + " is too long (more than 255 characters).\n");
    }

    // 255 is the longest length accepted: the name reaches the open, and the run fails there with
    // 3.
    ToolRun fits = Run({"--db", std::string(255, 'd')});
    EXPECT_EQ(fits.exitCode, 3);
}

TEST_F(OrdoparamTest, DebugOptions) {
    RunOptions traced;
    traced.traceFile = true;
    ToolRun run = Run({"--debug-level", "0x1f", "--db", "x"}, traced);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, kNoSuchDatabase);
    const std::string trace = ReadFile(dir + "/trace");
    // 0x1f is 1 * 16 + 15 = 31, so the level is read as hexadecimal after 0x and traced in
    // decimal.
    EXPECT_NE(trace.find("Current debug level 31\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("DEBUG LEVEL/MASK : 31, 0x0\n"), std::string::npos) << trace;

    run = Run({"-du", "csv,bogus", "-de", "3", "--db", "x"}, traced);
    EXPECT_EQ(run.exitCode, 3);
    // The list changes the mask from the 0x0 of the run before, and bogus in it does not end the
    // run. This line differs from the one looked for above, so a leftover of the first trace could
    // not satisfy the check.
    EXPECT_NE(ReadFile(dir + "/trace").find("DEBUG LEVEL/MASK : 3, 0x80000\n"), std::string::npos);

    // Without the 0x prefix a hexadecimal digit is an error; the level is not cut down to 1.
    run = Run({"--debug-level", "1a", "--db", "x"});
    EXPECT_EQ(run.exitCode, 9);
    EXPECT_EQ(run.out, HelpText());
}
