// End-to-end tests of --db-type oap: the built ordoparam against the test
// server, which runs in this process and serves a copy of the example
// parameter database, next to the same file read with --db-type sqlite.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OrdoparamRunner.h"
#include "PeerProcessC.h"
#include "PeerServerC.h"

namespace {

using ordoparamtest::PeerProcessC;
using ordoparamtest::ReadFile;
using ordoparamtest::RunOptions;
using ordoparamtest::SortedLines;
using ordoparamtest::ToolRun;
using ordoparamtest::WriteFile;
using Bytes = std::vector<uint8_t>;

// A printf format: Progress() puts the address in place of %s. The tests compare the result byte
// for byte with standard output, so a change in the program's wording must be made here too. A run
// that fails early prints a leading part of it: one line when the port is closed, three when the
// link stays silent, all five when the login is refused.
const char kProgress[] =
    "Connecting to %s\n"
    "Connected\n"
    "Staring OEP connection\n"
    "OEP connection established\n"
    "Starting authentication\n";

// A loopback port that nothing listens on.
std::string ClosedAddress() {
    // sin_port stays 0, so bind lets the kernel pick a free port. The socket is never put into the
    // listening state and is closed before the address is returned, so a connection to that port
    // is refused at once instead of waiting for an answer.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    // The port is known only after bind, and getsockname overwrites the 0 in address with it.
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    // The form is host, comma, port. The port is kept in network byte order, hence ntohs.
    return "127.0.0.1," + std::to_string(ntohs(address.sin_port));
}

// The records of the current set, which an export writes first.
std::string GlobalRecords(const std::string& text) {
    std::string global;
    std::istringstream in(text);
    // Reading stops at the first line of another set, so GLOBAL records that came after one would
    // be missing from the result and a comparison would show it. The comma in the prefix keeps out
    // a set whose name merely begins with GLOBAL. getline drops the newline, so it is added back.
    for (std::string line; std::getline(in, line) && line.starts_with("GLOBAL,");) global += line + "\n";
    return global;
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// SetUp builds the database anew for each test, so a test may change it freely. A test adjusts
// config first, then calls StartServer, then passes the returned address to Oap or RunOap. Sqlite
// needs no server.
class OrdoparamOapTest : public ordoparamtest::OrdoparamTest {
protected:
    void SetUp() override {
        OrdoparamTest::SetUp();
        // Oap and RunOap both log in as this user; RunOap takes the password as an argument so
        // that a test can give a wrong one.
        config.users.AddPassword("u", "p");
        database = Path("params.db");
        const std::string example = std::string(ORDOPARAM_TEST_DATA) + "/../examples/example.sql";
        const std::string command = "sqlite3 '" + database + "' < '" + example + "' 2>&1";
        // A missing sqlite3 or a failing script gives a nonzero status and ends the test here,
        // before a server could be given a half-built database.
        ASSERT_EQ(system(command.c_str()), 0);
        config.database = database;
    }

    // The same mode on the same file without the server.
    ToolRun Sqlite(std::vector<std::string> args) {
        // args is a copy, so the caller's list keeps its positions: tests that loop over modes
        // still find the mode name at mode[1] afterwards.
        args.insert(args.begin(), {"--db-type", "sqlite", "--db", database});
        return Run(args);
    }

    // Runs without --verbose unless the caller adds it, so standard output can be compared
    // directly with that of Sqlite.
    ToolRun Oap(const std::string& address, std::vector<std::string> args, const RunOptions& options = {}) {
        args.insert(args.begin(), {"--db-type", "oap", "--db", address, "--user", "u", "--pass", "p", "--yss", "off"});
        const ToolRun run = Run(args, options);
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;  // where a sanitizer build reports
        return run;
    }

    // Starts the server with the config as it is now.
    std::string StartServer() {
        // The assignment destroys the server of an earlier call before the new one starts, so an
        // address returned earlier must not be used again. The failure cases rely on this to get a
        // fresh server per case.
        server = std::make_unique<PeerServerC>(config);
        EXPECT_TRUE(server->Start());
        return server->Address();
    }

    // Lists with --verbose, so the progress lines come before the records on standard output and
    // show how far the connection got.
    ToolRun RunOap(const std::string& address, const char* password, const RunOptions& options = {}) {
        return Run({"--db-type", "oap", "--db", address, "--user", "u", "--pass", password, "--yss", "off", "--verbose",
                    "--mode", "list"},
                   options);
    }

    static std::string Progress(const std::string& address) {
        char text[512];
        snprintf(text, sizeof text, kProgress, address.c_str());
        return text;
    }

    // Sqlite opens this file directly while the server is given the same path, so what an import
    // stores through the server can be checked without it.
    std::string database;
    PeerConfigC config;
    // Null until StartServer is called. Declared after config, so it is destroyed before it.
    std::unique_ptr<PeerServerC> server;
};

// Here the server is a separate process configured by its command line, unlike the other tests,
// which run it inside this one.
TEST_F(OrdoparamOapTest, TheServerProgramServesTheSameRoad) {
    ordoparamtest::WriteFile(Path("users"), "# test users\nu 83878c91171338902e0fe0fb97a8c47a\n");
    const std::string listing = Sqlite({"--mode", "list"}).out;
    {
        // The inner block ends this server process before the next one is made.
        PeerProcessC peer({"--users", Path("users"), "--database", database});
        ASSERT_FALSE(peer.Address().empty());
        const ToolRun run = RunOap(peer.Address(), "p");
        EXPECT_EQ(run.out, Progress(peer.Address()) + "Logged in\n" + listing);
        EXPECT_EQ(run.exitCode, 0);
        const ToolRun refused = RunOap(peer.Address(), "q");
        // Standard output stops short of "Logged in", and the reason goes to standard error.
        EXPECT_EQ(refused.out, Progress(peer.Address()));
        EXPECT_EQ(refused.err, "Login failure\nDatabase access error\n");
    }
    // The password is the one accepted above, so the login failure comes from the options given
    // here. No database is named because the run ends before one is read.
    PeerProcessC extended({"--users", Path("users"), "--extended", "--refuse-access", "0x02000005"});
    ASSERT_FALSE(extended.Address().empty());
    const ToolRun run = RunOap(extended.Address(), "p");
    EXPECT_EQ(run.out, Progress(extended.Address()));
    EXPECT_EQ(run.err, "Login failure\nDatabase access error\n");
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(OrdoparamOapTest, ListsAfterTheLogin) {
    const std::string address = StartServer();
    const ToolRun run = RunOap(address, "p");
    EXPECT_EQ(run.out, Progress(address) + "Logged in\n" + Sqlite({"--mode", "list"}).out);
    EXPECT_EQ(run.exitCode, 0);
    // Counted after the run has ended: one listing must take one login, not a second for the
    // database service.
    EXPECT_EQ(server->Log().Logins(true), 1);
}

// The cases stop at different stages of the connection, and the progress lines tell which stage
// was reached.
TEST_F(OrdoparamOapTest, FailuresEndWithTheirTextAndExitCode2) {
    struct Case {
        const char* what;
        bool closedPort;
        PeerLoginScriptC script;
        bool linkSilent;
        const char* password;
        // Null in the cases whose branch below spells out its own messages. The last branch joins
        // this text to a string, so a case that ends there must have one.
        const char* text;  // after the progress lines that were reached
    };
    PeerLoginScriptC silent;
    silent.silent = true;
    PeerLoginScriptC clear;
    clear.method = 0;
    const Case cases[] = {
        {"wrong password", false, {}, false, "wrong", "Login failure\n"},
        {"silent login service", false, silent, false, "p", "Login failure\n"},
        {"silent link", false, {}, true, "p", nullptr},
        {"clear password asked for on a plain link", false, clear, false, "p",
         "Login failure: the server asked for the password in clear, which is sent only over YSS\n"},
        {"closed port", true, {}, false, "p", nullptr},
    };
    RunOptions options;
    // Shortens the wait so that the silent cases finish well within the 10 seconds checked below.
    // The expected message of the silent link quotes this number, so the two change together.
    options.env = {{"ORDOPARAM_OAP_WAIT_MS", "1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // config outlives the iteration, so both fields are set for every case. The empty script
        // of "silent link", for example, clears the silent login of the case before it.
        config.script = c.script;
        config.linkSilent = c.linkSilent;
        // The closed port case starts no server; the one of the previous case may still run, but
        // on another port.
        const std::string address = c.closedPort ? ClosedAddress() : StartServer();
        const ToolRun run = RunOap(address, c.password, options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_LT(run.seconds, 10.0);
        if (c.closedPort) {
            EXPECT_EQ(run.out, "Connecting to " + address + "\n");
            EXPECT_EQ(run.err, "Network connection failed\nDatabase access error\n");
        } else if (c.linkSilent) {
            EXPECT_EQ(run.out, "Connecting to " + address + "\nConnected\nStaring OEP connection\n");
            EXPECT_EQ(run.err, "OEP connection failed (no answer within 1000 ms)\nDatabase access error\n");
        } else {
            EXPECT_EQ(run.out, Progress(address));
            EXPECT_EQ(run.err, c.text + std::string("Database access error\n"));
        }
    }
}

// The sets after GLOBAL come in the order of the set cache, which follows
// the hash of the set ids (as with --db-type odbc), not the table's order.
TEST_F(OrdoparamOapTest, ExportAndListGiveTheRecordsOfTheFile) {
    const std::string address = StartServer();
    const std::vector<std::vector<std::string>> modes = {
        {"--mode", "export"}, {"--mode", "export", "--force-hidden"}, {"--mode", "export", "--parameter", "^Log"},
        {"--mode", "export", "--file-format", "plain", "--parameter", "^WelcomeText$"},
        {"--mode", "list"}, {"--mode", "list", "--set", "SiteNorth"},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.back());
        const ToolRun local = Sqlite(mode);
        const ToolRun remote = Oap(address, mode);
        // Without this check, two runs that failed alike would compare as equal.
        ASSERT_EQ(local.exitCode, 0) << local.out;
        EXPECT_EQ(remote.exitCode, 0) << remote.out;
        // Sorting leaves out the order of the sets but still finds a missing, extra or changed
        // line. The next check then fixes the order within GLOBAL, and a listing must match
        // exactly, order included.
        EXPECT_EQ(SortedLines(remote.out), SortedLines(local.out));
        EXPECT_EQ(GlobalRecords(remote.out), GlobalRecords(local.out));
        if (mode[1] == "list") {
            EXPECT_EQ(remote.out, local.out);
        }
    }
}

// Rows are built in reused buffers on both ends: a NULL after a value, and a
// value after a NULL, must each read as what the file holds.
TEST_F(OrdoparamOapTest, NullColumnsBetweenValuesReadAsTheFileHolds) {
    // Even ids become NULL and odd ones keep their values, so the two alternate: parameter 2 loses
    // its display name between 1 and 3, which keep theirs. Values are cleared only for parameters
    // of type 1.
    const std::string nulls = "sqlite3 '" + database +
                              "' \"UPDATE parameter SET param_display_name = NULL WHERE param_id % 2 = 0;"
                              " UPDATE param_value SET param_value = NULL WHERE value_id % 2 = 0"
                              " AND param_id IN (SELECT param_id FROM parameter WHERE param_type_id = 1);\"";
    ASSERT_EQ(system(nulls.c_str()), 0);
    const std::string address = StartServer();
    for (const char* mode : {"export", "list"}) {
        SCOPED_TRACE(mode);
        const ToolRun local = Sqlite({"--mode", mode});
        const ToolRun remote = Oap(address, {"--mode", mode});
        ASSERT_EQ(local.exitCode, 0) << local.out;
        EXPECT_EQ(remote.exitCode, 0) << remote.out;
        EXPECT_EQ(SortedLines(remote.out), SortedLines(local.out));
    }
}

// Compares the recorded requests of one listing byte by byte, so a change in the encoding shows
// even if client and server still understand each other.
TEST_F(OrdoparamOapTest, GoldenBytesOfTheDatabaseService) {
    const std::string address = StartServer();
    ASSERT_EQ(Oap(address, {"--mode", "list"}).exitCode, 0);
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    ASSERT_TRUE(server->GetSessionWords(&word1, &word2));
    Bytes words;
    // Highest byte first: a word 0x01020304 would give 01 02 03 04.
    for (uint32_t word : {word1, word2})
        for (int shift = 24; shift >= 0; shift -= 8) words.push_back(static_cast<uint8_t>(word >> shift));

    const std::vector<PeerCallC> calls = server->Log().Calls();
    // Ends the test before calls[0] to calls[3] are read from a shorter log.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].object, 0);
    EXPECT_EQ(calls[0].parameters, words) << "the session words, big-endian";
    EXPECT_EQ(calls[1].object, 1);
    EXPECT_EQ(calls[1].method, 1);
    EXPECT_EQ(calls[1].parameters, (Bytes{0x00, 0x08, 0x01, 0x04, 0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(calls[2].object, 3);
    EXPECT_EQ(calls[2].method, 0);
    EXPECT_EQ(calls[2].parameters, (Bytes{0, 0, 0, 1, 0x02, 0x00, 0x00, 0x01})) << "auto-commit on, transaction 1";

    const std::string statement = "SELECT param_id,min_value,max_value FROM param_range";
    // The statement has 52 characters. The fifth byte is 54, since it also counts the two length
    // bytes that follow the envelope's own; those are 0 and 52. Each size is written as a single
    // byte, so this way of building the request suits statements of up to 253 characters.
    Bytes execute = {0, 0, 0, 1, static_cast<uint8_t>(statement.size() + 2), 0x00, 0x00,
                     static_cast<uint8_t>(statement.size())};
    const Bytes text = TextBytes(statement);
    execute.insert(execute.end(), text.begin(), text.end());
    EXPECT_EQ(calls[3].object, 3);
    EXPECT_EQ(calls[3].method, 2);
    EXPECT_EQ(calls[3].parameters, execute) << "an execute request in its envelope";
    EXPECT_EQ(calls.back().object, 1);
    EXPECT_EQ(calls.back().method, 5) << "the transaction is removed at the end";
}

TEST_F(OrdoparamOapTest, ImportThroughTheServerIsStored) {
    const std::string address = StartServer();
    // A quote inside a quoted field is doubled: 'a''b' stands for a'b. Quotes in both a set name
    // and the values check that they survive the SQL statements of the import and the export after
    // it.
    WriteFile(Path("import.csv"),
              "GLOBAL,'Server name',ServerName,'a''b'\n"
              "'site''A','Server name',ServerName,'x''y'\n"
              "'site''A','Listen port',ListenPort,'4999'\n");
    // The same file is used twice, so the option --create-sets alone makes the difference.
    const ToolRun refused = Oap(address, {"--mode", "import", "--file", Path("import.csv")});
    EXPECT_NE(refused.exitCode, 0) << "the set does not exist without --create-sets";
    const ToolRun run = Oap(address, {"--mode", "import", "--file", Path("import.csv"), "--create-sets"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // Read from the file without the server, which shows that the import was stored and not merely
    // remembered by the server.
    const std::string exported = Sqlite({"--mode", "export"}).out;
    EXPECT_NE(exported.find("GLOBAL,'Server name',ServerName,'a''b'\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find("'site''A','Server name',ServerName,'x''y'\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find("'site''A','Listen port',ListenPort,'4999'\n"), std::string::npos) << exported;
    // And read back through the server.
    EXPECT_EQ(SortedLines(Oap(address, {"--mode", "export"}).out), SortedLines(exported));
}

// An import that cannot be one transaction is not begun: stored line by
// line, a failure half-way would leave part of the file behind.
TEST_F(OrdoparamOapTest, AnImportWithoutATransactionStoresNothing) {
    // Must come before StartServer, which builds the server from config.
    config.oap.refuseTransactions = true;
    const std::string address = StartServer();
    const std::string before = Sqlite({"--mode", "export"}).out;
    WriteFile(Path("import.csv"), "GLOBAL,'Server name',ServerName,'new name'\n");
    const ToolRun run = Oap(address, {"--mode", "import", "--file", Path("import.csv")});
    EXPECT_EQ(run.exitCode, 5) << run.out;
    EXPECT_EQ(run.err,
              "Failed to begin the import. Error code: UERR_DB_WRITE_ERROR\n"
              "Error message: transactions are not supported\n");
    // An exit code alone would not show whether a line was stored; the unchanged export does.
    EXPECT_EQ(Sqlite({"--mode", "export"}).out, before);
    // An export reads in one transaction too: without one it could mix two states.
    const ToolRun exported = Oap(address, {"--mode", "export"});
    // The code differs from the import's 5 because here it is reading that fails. Standard output
    // must stay empty.
    EXPECT_EQ(exported.exitCode, 3);
    EXPECT_EQ(exported.out, "");
    EXPECT_EQ(exported.err,
              "Error reading database\nUERR_DB_ERROR: transactions are not supported\n");
}

// In these cases the login succeeds and the failure comes later, in the database service.
TEST_F(OrdoparamOapTest, DatabaseServiceFailuresEndTheRun) {
    struct Case {
        const char* what;
        PeerOapScriptC oap;
        int exitCode;
        // Compared with the beginning of standard error only, because the message of the dropped
        // connection goes on after this text.
        const char* tail;
    };
    PeerOapScriptC denied;
    denied.authAnswer = 3;
    PeerOapScriptC silent;
    silent.authSilent = true;
    PeerOapScriptC refused;
    refused.refusePort = true;
    PeerOapScriptC dropped;
    dropped.dropAfterRows = 20;  // within the parameter rows of the load
    const Case cases[] = {
        {"access denied", denied, 2, "Communication channel authentication failed\nDatabase access error\n"},
        {"silent authentication", silent, 2, "Communication channel authentication failed\nDatabase access error\n"},
        {"port 11 refused", refused, 2, "Could not connect to server\nDatabase access error\n"},
        {"connection dropped in the load", dropped, 3, "Error reading database\nUERR_DB_PARAM_READ_ERROR: "},
    };
    RunOptions options;
    options.env = {{"ORDOPARAM_OAP_WAIT_MS", "2000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole script, so no setting of the previous case remains.
        config.oap = c.oap;
        const std::string address = StartServer();
        const ToolRun run = Oap(address, {"--verbose", "--mode", "export"}, options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_LT(run.seconds, 10.0);
        // The same output is expected even when 20 rows had arrived before the connection dropped:
        // the export writes no records until its load has succeeded.
        EXPECT_EQ(run.out, Progress(address) + "Logged in\n");
        EXPECT_EQ(run.err.substr(0, strlen(c.tail)), c.tail);
        EXPECT_EQ(run.out.find("GLOBAL,"), std::string::npos) << "no records";
    }
}

}  // namespace
