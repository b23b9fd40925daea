// Fault tests of the remote road: the built ordoparam talks to the test server
// (the program ordopeer) through a relay that drops the connection, sends
// garbage, stalls or repeats a frame at each stage: link setup, login, port
// 11, the middle of an export and of an import. Every run must end within its
// bounded waits with a message and a non-zero exit code (or, where the fault
// is harmless, exactly as a clean run), the server must serve the next client,
// and an interrupted import must leave the database as it was or wholly imported.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FaultProxyC.h"
#include "OrdoparamRunner.h"
#include "PeerProcessC.h"
#include "foundation/tests/Sanitizers.h"

extern char** environ;

namespace {

using ordoparamtest::PeerProcessC;

using Fault = FaultProxyC::FaultC;
using P = FaultProxyC;
using ordoparamtest::ReadFile;
using ordoparamtest::WriteFile;

// The run's bounded waits: longer than a step of an honest run takes on a
// loaded machine, under a sanitizer too, so that a wait ends only where the
// relay holds the answer back.
constexpr int kWaitMs = kSanitizer ? 15000 : 6000;
// Longer than every bounded wait of a run, and than an honest run that the
// sanitizer and the load slow down; a run still going then is a hang.
constexpr double kHangSeconds = 90.0;
// OEP frame codes and link ports.
constexpr int kConnectReq = 0;
constexpr int kConnectConf = 1;
constexpr int kData = 3;
constexpr int kDataConf = 4;
constexpr int kConfigInd = 5;
constexpr int kLoginPort = 0;
constexpr int kDatabasePort = 11;

constexpr const char* kAccessError = "Database access error\n";

struct RunC {
    int exitCode = -1;  // -1: killed after kHangSeconds
    double seconds = 0;
    std::string out;
    std::string err;
};

// Runs ordoparam with its output in dir and env added to this environment;
// kills it after kHangSeconds.
RunC RunBounded(const std::vector<std::string>& args, const std::string& dir, std::vector<std::string> env = {}) {
    env.push_back("ORDOPARAM_OAP_WAIT_MS=" + std::to_string(kWaitMs));
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = name == "YTRACE_FILE=";
        for (const std::string& given : env) replaced = replaced || given.starts_with(name);
        if (!replaced) env.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(ORDOPARAM_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    RunC run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, ORDOPARAM_BINARY, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd exited{pidFd, POLLIN, 0};
    if (poll(&exited, 1, static_cast<int>(kHangSeconds * 1000)) != 1) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(pidFd);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadFile(dir + "/stdout");
    run.err = ReadFile(dir + "/stderr");
    return run;
}

// Every value of a parameter database, by "set/code name".
using ValuesC = std::map<std::string, std::string>;

bool Exec(const std::string& path, const std::string& sql, ValuesC* values = nullptr) {
    sqlite3* db = nullptr;
    const int flags = values ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    bool ok = sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_busy_timeout(db, 10000) == SQLITE_OK;
    auto row = [](void* out, int, char** text, char**) {
        (*static_cast<ValuesC*>(out))[std::string(text[0]) + "/" + text[1]] = text[2] ? text[2] : "(null)";
        return 0;
    };
    ok = ok && sqlite3_exec(db, sql.c_str(), values ? +row : nullptr, values, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

ValuesC ReadValues(const std::string& path) {
    ValuesC values;
    Exec(path,
         "SELECT param_set_name, param_code_name, param_value FROM param_value JOIN parameter USING (param_id) "
         "JOIN param_value_set USING (param_set_id)",
         &values);
    return values;
}

// The fixture with kTexts more text parameters, each with a value in GLOBAL,
// so that an export takes many frames.
constexpr int kTexts = 40;
// With values of this length an update statement fills most of a DATA frame
// and an insert statement goes on into a second one.
constexpr size_t kLongValue = 3990;

std::string TextCode(int i) {
    char code[16];
    snprintf(code, sizeof code, "Text%02d", i);
    return code;
}

std::string OldText(int i) { return "old " + std::to_string(i) + " " + std::string(200, 'o'); }

std::string NewText(int i) {
    const std::string head = "new " + std::to_string(i) + " ";
    return head + std::string(kLongValue - head.size(), 'n');
}

bool MakeDatabase(const std::string& path) {
    std::string sql = ordoparamtest::FixtureSql();
    for (int i = 1; i <= kTexts; ++i) {
        sql += "INSERT INTO parameter VALUES (" + std::to_string(100 + i) + ", '" + TextCode(i) + "', 'Text " +
               std::to_string(i) + "', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);\n";
        sql += "INSERT INTO param_value VALUES (" + std::to_string(100 + i) + ", " + std::to_string(100 + i) +
               ", 1, '" + OldText(i) + "', '');\n";
    }
    return Exec(path, sql);
}

// The import of the tests: the first texts in GLOBAL get long values, and a
// new set N gets two of them.
constexpr int kImported = 6;
constexpr int kNewSetValues = 2;

std::string ImportCsv() {
    std::string csv;
    for (int i = 1; i <= kImported; ++i) csv += "GLOBAL,'Text'," + TextCode(i) + ",'" + NewText(i) + "'\n";
    for (int i = 1; i <= kNewSetValues; ++i) csv += "N,'Text'," + TextCode(i) + ",'" + NewText(i) + "'\n";
    return csv;
}

ValuesC Imported(ValuesC values) {
    for (int i = 1; i <= kImported; ++i) values["GLOBAL/" + TextCode(i)] = NewText(i);
    for (int i = 1; i <= kNewSetValues; ++i) values["N/" + TextCode(i)] = NewText(i);
    return values;
}

// "" when the database holds all values as before or all as imported; else
// a line per value saying which it is: old, new, half-written or missing.
std::string MixedValues(const ValuesC& before, const ValuesC& after, const ValuesC& now) {
    if (now == before || now == after) return "";
    ValuesC keys = after;
    keys.insert(now.begin(), now.end());
    std::string text;
    for (const auto& [key, unused] : keys) {
        const auto value = now.find(key);
        const auto old = before.find(key);
        const auto imported = after.find(key);
        if (value == now.end()) {
            text += key + (old == before.end() ? " not imported\n" : " MISSING\n");
        } else if (old != before.end() && old->second == value->second) {
            text += key + " old\n";
        } else if (imported != after.end() && imported->second == value->second) {
            text += key + " new\n";
        } else {
            text += key + " HALF-WRITTEN (" + std::to_string(value->second.size()) + " bytes)\n";
        }
    }
    return text;
}

enum ModeE { LIST, EXPORT, IMPORT };

// How a table's runs go. Every server serves its own copy of the test database.
struct RoadC {
    ModeE mode = LIST;
    bool yss = false;          // the relay then cuts at byte offsets, not frames
    bool importAgain = false;  // after an import the next client imports again (else it lists)
};

// A fault at one point of the road, and how the run must end.
struct ScenarioC {
    const char* name;
    Fault fault;
    int exitCode;
    const char* tail;  // the end of the output after a message; nullptr: exactly as a clean run
};

struct OutcomeC {
    RunC run;
    RunC next;  // the next client, straight to the server
    bool fired = false;
    std::string units;
    bool serverStopped = false;
    std::string mixed;          // import: values that are neither old nor new
    bool nextImported = false;  // importAgain: the next client's import stored every value
};

Fault At(FaultProxyC::Action action, FaultProxyC::Direction direction, int code, int port = -1, int count = 1) {
    Fault fault;
    fault.action = action;
    fault.direction = direction;
    fault.code = code;
    fault.port = port;
    fault.count = count;
    return fault;
}

// The count-th DATA frame of port 11 in the direction that is at least
// minLength bytes long, or the frame "then" names after it.
Fault AtDatabase(FaultProxyC::Action action, FaultProxyC::Direction direction, int count, int minLength = 0,
                 FaultProxyC::Then then = P::THIS) {
    Fault fault = At(action, direction, kData, kDatabasePort, count);
    fault.minLength = minLength;
    fault.then = then;
    return fault;
}

// The DATA frame of port 11 that carries the byte at offset of the port's
// stream in the direction, or the frame "then" names after it.
Fault AtDatabaseByte(FaultProxyC::Action action, FaultProxyC::Direction direction, long offset,
                     FaultProxyC::Then then = P::THIS) {
    Fault fault = At(action, direction, kData, kDatabasePort);
    fault.portOffset = offset;
    fault.then = then;
    return fault;
}

Fault AtOffset(FaultProxyC::Action action, FaultProxyC::Direction direction, long offset) {
    Fault fault;
    fault.action = action;
    fault.direction = direction;
    fault.offset = offset;
    return fault;
}

std::string WithoutFirstLine(const std::string& text) { return text.substr(text.find('\n') + 1); }

// The output ends with a line that is not one of the progress lines of --verbose.
bool EndsWithMessage(const std::string& out) {
    static const char* const kProgress[] = {"Connected", "Staring OEP connection", "OEP connection established",
                                            "Starting authentication", "Logged in"};
    if (out.size() < 2 || out.back() != '\n') return false;
    const size_t start = out.rfind('\n', out.size() - 2);
    const std::string last = out.substr(start == std::string::npos ? 0 : start + 1, out.size() - start - 2);
    if (last.empty() || last.starts_with("Connecting to ")) return false;
    for (const char* line : kProgress) {
        if (last == line) return false;
    }
    return true;
}

class OrdoparamFaultsTest : public ordoparamtest::OrdoparamTest {
protected:
    void SetUp() override {
        OrdoparamTest::SetUp();
        WriteFile(Path("users"), "u 83878c91171338902e0fe0fb97a8c47a\n");  // password "p"
        WriteFile(Path("import.csv"), ImportCsv());
    }

    std::vector<std::string> Args(const RoadC& road, const std::string& address) const {
        std::vector<std::string> args{"--db-type", "oap",       "--db",  address, "--user", "u",
                                      "--pass",    "p",         "--yss", road.yss ? "on" : "off",
                                      "--verbose", "--mode"};
        if (road.mode == LIST) args.push_back("list");
        if (road.mode == EXPORT) args.push_back("export");
        if (road.mode == IMPORT) args.insert(args.end(), {"import", "--create-sets", "--file", Path("import.csv")});
        return args;
    }

    std::vector<std::string> PeerArgs(const RoadC& road, const std::string& runDir) const {
        std::vector<std::string> args{"--users", Path("users"), "--database", runDir + "/params.db",
                                      "--yss",   road.yss ? "on" : "off"};
        if (road.yss) args.insert(args.end(), {"--key-out", runDir + "/peer.der"});
        return args;
    }

    OutcomeC RunOne(const RoadC& road, const ScenarioC& scenario, const std::string& runDir) {
        std::filesystem::create_directory(runDir);
        OutcomeC outcome;
        const std::string db = runDir + "/params.db";
        if (!MakeDatabase(db)) return outcome;
        const ValuesC before = ReadValues(db);
        const std::vector<std::string> env{"ORDOPARAM_YSS_PEER_KEY=" + runDir + "/peer.der"};
        PeerProcessC peer(PeerArgs(road, runDir));
        if (peer.Address().empty()) return outcome;
        {
            FaultProxyC proxy(peer.Address(), scenario.fault, road.yss);
            if (!proxy.Start()) return outcome;
            outcome.run = RunBounded(Args(road, proxy.Address()), runDir, env);
            outcome.fired = proxy.Fired();
            outcome.units = proxy.UnitText();
        }
        const bool import = road.mode == IMPORT;
        if (import) outcome.mixed = MixedValues(before, Imported(before), ReadValues(db));
        RoadC next = road;
        if (import && !road.importAgain) next.mode = LIST;
        outcome.next = RunBounded(Args(next, peer.Address()), runDir, env);
        outcome.nextImported = road.importAgain && ReadValues(db) == Imported(before);
        outcome.serverStopped = peer.Stop();
        // Once the server has closed the database, nothing of the interrupted run is pending.
        if (import) outcome.mixed += MixedValues(before, Imported(before), ReadValues(db));
        return outcome;
    }

    // One server and one relay per scenario, all at once; then the checks in table order.
    void Check(const RoadC& road, const std::vector<ScenarioC>& scenarios) {
        std::vector<OutcomeC> outcomes(scenarios.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < scenarios.size(); ++i) {
            threads.emplace_back([this, &road, &scenarios, &outcomes, i] {
                outcomes[i] = RunOne(road, scenarios[i], Path(std::to_string(checks_) + "-" + std::to_string(i)));
            });
        }
        for (std::thread& thread : threads) thread.join();
        ++checks_;
        for (size_t i = 0; i < scenarios.size(); ++i) CheckOne(road, scenarios[i], outcomes[i]);
    }

    int checks_ = 0;  // tables run so far; each scenario gets a folder of its own

    static void CheckOne(const RoadC& road, const ScenarioC& scenario, const OutcomeC& outcome) {
        SCOPED_TRACE(scenario.name);
        const RunC& run = outcome.run;
        printf("%-58s exit %2d after %5.2f s\n", scenario.name, run.exitCode, run.seconds);
        const std::string context = "output:\n" + run.out + "errors:\n" + run.err + "relayed:\n" + outcome.units;
        EXPECT_TRUE(outcome.fired) << context;
        EXPECT_LT(run.seconds, kHangSeconds) << context;
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << context;  // where a sanitizer build reports
        if (scenario.tail == nullptr) {
            EXPECT_EQ(run.exitCode, outcome.next.exitCode) << context;
            EXPECT_EQ(WithoutFirstLine(run.out), WithoutFirstLine(outcome.next.out)) << context;
            EXPECT_EQ(run.err, outcome.next.err) << context;
        } else {
            EXPECT_EQ(run.exitCode, scenario.exitCode) << context;
            // The progress lines stay on standard output, the failure goes to standard error.
            EXPECT_TRUE(EndsWithMessage(run.err)) << context;
            EXPECT_TRUE(run.err.ends_with(scenario.tail)) << context;
        }
        EXPECT_EQ(outcome.mixed, "") << context;
        EXPECT_EQ(outcome.next.exitCode, 0) << "the next client:\n" << outcome.next.out << outcome.next.err;
        EXPECT_EQ(outcome.nextImported, road.importAgain) << "the next client:\n" << outcome.next.out;
        EXPECT_TRUE(outcome.serverStopped) << "the server did not end with exit code 0";
    }
};

TEST_F(OrdoparamFaultsTest, ACleanRelayChangesNothing) {
    for (const bool yss : {false, true}) {
        SCOPED_TRACE(yss ? "yss on" : "yss off");
        RoadC road;
        road.yss = yss;
        const std::string runDir = Path(yss ? "yss" : "plain");
        std::filesystem::create_directory(runDir);
        ASSERT_TRUE(MakeDatabase(runDir + "/params.db"));
        PeerProcessC peer(PeerArgs(road, runDir));
        ASSERT_FALSE(peer.Address().empty());
        const std::vector<std::string> env{"ORDOPARAM_YSS_PEER_KEY=" + runDir + "/peer.der"};
        const RunC direct = RunBounded(Args(road, peer.Address()), runDir, env);
        FaultProxyC proxy(peer.Address(), Fault{}, yss);
        ASSERT_TRUE(proxy.Start());
        const RunC relayed = RunBounded(Args(road, proxy.Address()), runDir, env);
        EXPECT_EQ(WithoutFirstLine(relayed.out), WithoutFirstLine(direct.out)) << proxy.UnitText();
        EXPECT_EQ(relayed.exitCode, 0);
        EXPECT_EQ(direct.exitCode, 0);
    }
}

TEST_F(OrdoparamFaultsTest, LinkSetupAndLoginFailuresEndTheRun) {
    const std::string linkDown = std::string("OEP connection failed (OEP_ERR_LINK_DOWN)\n") + kAccessError;
    const std::string loginFailure = std::string("Login failure\n") + kAccessError;
    const std::string garbage = std::string("OEP connection failed (OEP_ERR_INVALID_FRAME)\n") + kAccessError;
    const std::string silent = "OEP connection failed (no answer within " + std::to_string(kWaitMs) + " ms)\n" +
                               kAccessError;
    Check(RoadC{}, {
        {"server drops at its CONFIG_IND", At(P::DROP, P::TO_CLIENT, kConfigInd), 2, linkDown.c_str()},
        {"server resets at its CONFIG_IND", At(P::RESET, P::TO_CLIENT, kConfigInd), 2, linkDown.c_str()},
        {"server's CONFIG_IND cut in half", At(P::CUT, P::TO_CLIENT, kConfigInd), 2, linkDown.c_str()},
        {"garbage from the server's CONFIG_IND on", At(P::GARBAGE, P::TO_CLIENT, kConfigInd), 2, garbage.c_str()},
        {"server stalls before its CONFIG_IND", At(P::STALL, P::TO_CLIENT, kConfigInd), 2, silent.c_str()},
        // A second CONFIG_IND on a link that is up is ignored.
        {"server's CONFIG_IND twice", At(P::DUPLICATE, P::TO_CLIENT, kConfigInd), 0, nullptr},
        {"client's CONNECT_REQ for the login port dropped", At(P::DROP, P::TO_SERVER, kConnectReq, kLoginPort), 2,
         loginFailure.c_str()},
        {"server drops at the login port's CONNECT_CONF", At(P::DROP, P::TO_CLIENT, kConnectConf, kLoginPort), 2,
         loginFailure.c_str()},
        {"server drops at its first login answer", At(P::DROP, P::TO_CLIENT, kData, kLoginPort), 2,
         loginFailure.c_str()},
        {"client's second login message cut", At(P::CUT, P::TO_SERVER, kData, kLoginPort, 2), 2, loginFailure.c_str()},
        {"garbage from the first login answer on", At(P::GARBAGE, P::TO_CLIENT, kData, kLoginPort), 2,
         loginFailure.c_str()},
        {"server stalls at the login port's CONNECT_CONF", At(P::STALL, P::TO_CLIENT, kConnectConf, kLoginPort), 2,
         loginFailure.c_str()},
        // A repeated DATA frame is out of sequence: the link goes down.
        {"server's first login answer twice", At(P::DUPLICATE, P::TO_CLIENT, kData, kLoginPort), 2,
         loginFailure.c_str()},
        {"client's first login message twice", At(P::DUPLICATE, P::TO_SERVER, kData, kLoginPort), 2,
         loginFailure.c_str()},
    });
}

// Over YSS the stream is opaque; the relay cuts at offsets of the server's
// stream taken from a clean session: 7 and 101 fall into the handshake, 234
// into the stream-key exchange, 380 on the first enciphered link frame.
TEST_F(OrdoparamFaultsTest, SecureLinkFailuresEndTheRun) {
    RoadC road;
    road.yss = true;
    Check(road, {
        {"server drops in the YSS handshake", AtOffset(P::DROP, P::TO_CLIENT, 7), 2, kAccessError},
        {"server's key frame cut in half", AtOffset(P::CUT, P::TO_CLIENT, 101), 2, kAccessError},
        {"garbage from the server's key frame on", AtOffset(P::GARBAGE, P::TO_CLIENT, 101), 2, kAccessError},
        // The handshake ignores a repeated frame.
        {"server's key frame twice", AtOffset(P::DUPLICATE, P::TO_CLIENT, 101), 0, nullptr},
        {"server stalls in the stream-key exchange", AtOffset(P::STALL, P::TO_CLIENT, 234), 2, kAccessError},
        {"garbage from the first enciphered frame on", AtOffset(P::GARBAGE, P::TO_CLIENT, 380), 2, kAccessError},
        {"first enciphered frame twice", AtOffset(P::DUPLICATE, P::TO_CLIENT, 380), 2, kAccessError},
        {"client resets after the handshake", AtOffset(P::RESET, P::TO_SERVER, 390), 2, kAccessError},
    });
}

// Offsets in what port 11 carries to the client in a clean listing or export
// of the test database: the parameters' rows take bytes 665 to 10403, the
// values of GLOBAL bytes 10503 to 22009.
constexpr long kInParameters = 5000;
constexpr long kInGlobalValues = 16000;
const char* const kParamReadError = "Error reading database\nUERR_DB_PARAM_READ_ERROR: oap_c_Fatal\n";

TEST_F(OrdoparamFaultsTest, Port11FailuresEndTheRun) {
    const char* const kNoConnection = "Could not connect to server\nDatabase access error\n";
    const char* const kNoService = "Communication channel authentication failed\nDatabase access error\n";
    Check(RoadC{}, {
        {"client's CONNECT_REQ for port 11 dropped", At(P::DROP, P::TO_SERVER, kConnectReq, kDatabasePort), 2,
         kNoConnection},
        {"server stalls at port 11's CONNECT_CONF", At(P::STALL, P::TO_CLIENT, kConnectConf, kDatabasePort), 2,
         kNoConnection},
        {"garbage from port 11's CONNECT_CONF on", At(P::GARBAGE, P::TO_CLIENT, kConnectConf, kDatabasePort), 2,
         kNoConnection},
        {"server drops at its first answer on port 11", AtDatabase(P::DROP, P::TO_CLIENT, 1), 2, kNoService},
        {"server stalls at its first answer on port 11", AtDatabase(P::STALL, P::TO_CLIENT, 1), 2, kNoService},
        {"server's first answer on port 11 twice", AtDatabase(P::DUPLICATE, P::TO_CLIENT, 1), 2, kNoService},
        {"client's first call on port 11 cut", AtDatabase(P::CUT, P::TO_SERVER, 1), 2, kNoService},
        {"server resets in the parameters", AtDatabaseByte(P::RESET, P::TO_CLIENT, kInParameters), 3,
         kParamReadError},
    });
}

TEST_F(OrdoparamFaultsTest, ExportFailuresEndTheRun) {
    RoadC road;
    road.mode = EXPORT;
    Check(road, {
        {"server drops in the parameters", AtDatabaseByte(P::DROP, P::TO_CLIENT, kInParameters), 3, kParamReadError},
        {"parameters cut in the middle of a frame", AtDatabaseByte(P::CUT, P::TO_CLIENT, kInParameters), 3,
         kParamReadError},
        {"garbage in the parameters", AtDatabaseByte(P::GARBAGE, P::TO_CLIENT, kInParameters), 3, kParamReadError},
        {"a frame of parameters twice", AtDatabaseByte(P::DUPLICATE, P::TO_CLIENT, kInParameters), 3,
         kParamReadError},
        {"client's next call after the parameters dropped",
         AtDatabaseByte(P::DROP, P::TO_CLIENT, kInParameters, P::NEXT_OTHER), 3, kParamReadError},
    });
}

const std::string kStoreFailed = "Failed to store the imported values. Error code: UERR_DB_WRITE_ERROR\nError message: oap_c_Fatal\n";
const std::string kUpdateFailed =
    "error line 3: failed to set parameter Text03 value. Error code: UERR_DB_WRITE_ERROR\nError message: oap_c_Fatal\n" + kStoreFailed;
constexpr int kUpdate = 4000;  // an update statement's frame is at least this long
constexpr int kInsert = 4096;  // an insert statement fills a frame and goes on in the next

// The import updates six values (each statement one DATA frame of about 4 kB)
// and inserts two into a new set (each statement two frames), all in one
// transaction: whatever breaks, the database holds the old values or all new ones.
TEST_F(OrdoparamFaultsTest, InterruptedImportLeavesWholeValues) {
    RoadC road;
    road.mode = IMPORT;
    const std::string newSetFailed =
        "error line 7: failed to set attribute of set 'N'. Error code: UERR_DB_WRITE_ERROR\nError message: oap_c_Fatal\n" + kStoreFailed;
    const std::string insertFailed =
        "error line 8: failed to set parameter Text02 value. Error code: UERR_DB_WRITE_ERROR\nError message: oap_c_Fatal\n" + kStoreFailed;
    Check(road, {
        {"third update never reaches the server", AtDatabase(P::DROP, P::TO_SERVER, 3, kUpdate), 5,
         kUpdateFailed.c_str()},
        {"answer to the third update lost", AtDatabase(P::DROP, P::TO_SERVER, 3, kUpdate, P::NEXT_OTHER), 5,
         kUpdateFailed.c_str()},
        {"third update cut in the middle", AtDatabase(P::CUT, P::TO_SERVER, 3, kUpdate), 5, kUpdateFailed.c_str()},
        {"garbage to the server from the third update on", AtDatabase(P::GARBAGE, P::TO_SERVER, 3, kUpdate), 5,
         kUpdateFailed.c_str()},
        {"garbage from the answer to the third update on",
         AtDatabase(P::GARBAGE, P::TO_SERVER, 3, kUpdate, P::NEXT_OTHER), 5, kUpdateFailed.c_str()},
        // The server may answer the update before it meets the repeat: the link
        // then goes down after the client has taken the answer, at the next line.
        {"third update twice", AtDatabase(P::DUPLICATE, P::TO_SERVER, 3, kUpdate), 5, kStoreFailed.c_str()},
        // The link may go down only after the client has taken the answer.
        {"answer to the third update twice", AtDatabase(P::DUPLICATE, P::TO_SERVER, 3, kUpdate, P::NEXT_OTHER), 5,
         kStoreFailed.c_str()},
        {"first insert cut between its two frames", AtDatabase(P::DROP, P::TO_SERVER, 1, kInsert, P::NEXT_SAME), 5,
         newSetFailed.c_str()},
        {"first frame of the first insert twice", AtDatabase(P::DUPLICATE, P::TO_SERVER, 1, kInsert), 5,
         newSetFailed.c_str()},
        {"answer to the second insert lost", AtDatabase(P::DROP, P::TO_SERVER, 2, kInsert, P::NEXT_OTHER), 5,
         insertFailed.c_str()},
    });
}

// The values of a set that do not arrive end the run with a read error.
TEST_F(OrdoparamFaultsTest, LostValuesOfASetEndTheRunWithAnError) {
    for (const ModeE mode : {LIST, EXPORT}) {
        RoadC road;
        road.mode = mode;
        Check(road, {
            {"server drops in the values of GLOBAL", AtDatabaseByte(P::DROP, P::TO_CLIENT, kInGlobalValues), 3, ""},
        });
    }
}

// A server that stops answering ends the run within the configured wait.
TEST_F(OrdoparamFaultsTest, StalledServerEndsTheRunWithinTheWait) {
    RoadC road;
    Check(road, {
        {"server stalls before it confirms the first login message", At(P::STALL, P::TO_CLIENT, kDataConf, kLoginPort),
         2, "Login failure\nDatabase access error\n"},
    });
    road.mode = EXPORT;
    Check(road, {
        {"server stalls in the parameters", AtDatabaseByte(P::STALL, P::TO_CLIENT, kInParameters), 3,
         "Error reading database\nUERR_DB_PARAM_READ_ERROR: oap_c_Timeout\n"},
        {"server stalls in the values of GLOBAL", AtDatabaseByte(P::STALL, P::TO_CLIENT, kInGlobalValues), 3, ""},
    });
    road.mode = IMPORT;
    Check(road, {
        {"server stalls at the answer to the third update",
         AtDatabase(P::STALL, P::TO_SERVER, 3, kUpdate, P::NEXT_OTHER), 5,
         "error line 3: failed to set parameter Text03 value. Error code: UERR_DB_WRITE_ERROR\n"
         "Error message: oap_c_Timeout\n"
         "Failed to store the imported values. Error code: UERR_DB_WRITE_ERROR\n"
         "Error message: oap_c_Timeout\n"},
    });
}

// The server rolls back the transaction of a client whose link went down.
TEST_F(OrdoparamFaultsTest, TheServerReleasesAnInterruptedImport) {
    RoadC road;
    road.mode = IMPORT;
    road.importAgain = true;
    Check(road, {
        {"third update never reaches the server", AtDatabase(P::DROP, P::TO_SERVER, 3, kUpdate), 5,
         kUpdateFailed.c_str()},
    });
}

}  // namespace
