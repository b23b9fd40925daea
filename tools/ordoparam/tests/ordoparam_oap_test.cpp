// End-to-end tests of --db-type oap: the built ordoparam against the test
// server, which runs in this process. Until the remote back end exists the
// road ends after the login with "Database access error".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "OrdoparamRunner.h"
#include "PeerServerC.h"

namespace {

using ordoparamtest::RunOptions;
using ordoparamtest::ToolRun;

const char kProgress[] =
    "Connecting to %s\n"
    "Connected\n"
    "Staring OEP connection\n"
    "OEP connection established\n"
    "Starting authentication\n";

// A loopback port that nothing listens on.
std::string ClosedAddress() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return "127.0.0.1," + std::to_string(ntohs(address.sin_port));
}

// The test server as the program ordopeer: started with its arguments, it
// serves until its standard input is closed.
class PeerProcessC {
public:
    explicit PeerProcessC(const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& env = {}) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(ORDOPEER_BINARY)};
            for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(ORDOPEER_BINARY, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        address_ = ReadLine(out[0]);
        close(out[0]);
    }
    ~PeerProcessC() {
        if (input_ >= 0) close(input_);
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
    }
    PeerProcessC(const PeerProcessC&) = delete;
    PeerProcessC& operator=(const PeerProcessC&) = delete;

    // "127.0.0.1,<port>"; empty when the server did not start within 10 s.
    const std::string& Address() const { return address_; }

private:
    static std::string ReadLine(int fd) {
        std::string line;
        char c = 0;
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 10000) == 1 && read(fd, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    std::string address_;
};

class OrdoparamOapTest : public ordoparamtest::OrdoparamTest {
protected:
    void SetUp() override {
        OrdoparamTest::SetUp();
        config.users.AddPassword("u", "p");
    }

    // Starts the server with the config as it is now.
    std::string StartServer() {
        server = std::make_unique<PeerServerC>(config);
        EXPECT_TRUE(server->Start());
        return server->Address();
    }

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

    PeerConfigC config;
    std::unique_ptr<PeerServerC> server;
};

TEST_F(OrdoparamOapTest, TheServerProgramServesTheSameRoad) {
    ordoparamtest::WriteFile(Path("users"), "# test users\nu 83878c91171338902e0fe0fb97a8c47a\n");
    {
        PeerProcessC peer({"--users", Path("users")});
        ASSERT_FALSE(peer.Address().empty());
        EXPECT_EQ(RunOap(peer.Address(), "p").out, Progress(peer.Address()) + "Logged in\nDatabase access error\n");
        EXPECT_EQ(RunOap(peer.Address(), "q").out, Progress(peer.Address()) + "Login failure\nDatabase access error\n");
    }
    PeerProcessC extended({"--users", Path("users"), "--extended", "--refuse-access", "0x02000005"});
    ASSERT_FALSE(extended.Address().empty());
    const ToolRun run = RunOap(extended.Address(), "p");
    EXPECT_EQ(run.out, Progress(extended.Address()) + "Login failure\nDatabase access error\n");
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(OrdoparamOapTest, LogsInThenStopsAtTheMissingBackEnd) {
    const std::string address = StartServer();
    const ToolRun run = RunOap(address, "p");
    EXPECT_EQ(run.out, Progress(address) + "Logged in\nDatabase access error\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(server->Log().Logins(true), 1);
}

TEST_F(OrdoparamOapTest, FailuresEndWithTheirTextAndExitCode2) {
    struct Case {
        const char* what;
        bool closedPort;
        PeerLoginScriptC script;
        bool linkSilent;
        const char* password;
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
    options.env = {{"ORDOPARAM_OAP_WAIT_MS", "1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config.script = c.script;
        config.linkSilent = c.linkSilent;
        const std::string address = c.closedPort ? ClosedAddress() : StartServer();
        const ToolRun run = RunOap(address, c.password, options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_LT(run.seconds, 10.0);
        if (c.closedPort) {
            EXPECT_EQ(run.out, "Connecting to " + address + "\nNetwork connection failed\nDatabase access error\n");
        } else if (c.linkSilent) {
            EXPECT_EQ(run.out, "Connecting to " + address +
                                   "\nConnected\nStaring OEP connection\nOEP connection failed (no answer within "
                                   "1000 ms)\nDatabase access error\n");
        } else {
            EXPECT_EQ(run.out, Progress(address) + c.text + "Database access error\n");
        }
    }
}

}  // namespace
