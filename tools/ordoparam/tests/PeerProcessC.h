#pragma once

// The test server as the program ordopeer, for tests whose server runs in a
// process of its own, as a real server would. Needs ORDOPEER_BINARY.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace ordoparamtest {

// Started with its arguments, the server serves until its standard input is closed.
class PeerProcessC {
public:
    explicit PeerProcessC(const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& env = {}) {
        // Everything the child needs is made before the fork: it only execs.
        std::vector<std::string> strings = Environment(env);
        std::vector<char*> envp;
        for (std::string& entry : strings) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<char*> argv{const_cast<char*>(ORDOPEER_BINARY)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // Close-on-exec: servers started at the same time from several threads
        // must not hold each other's input open.
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);  // the copies are not close-on-exec
            dup2(out[1], 1);
            execve(ORDOPEER_BINARY, argv.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        if (pid_ > 0) address_ = ReadLine(out[0]);
        close(out[0]);
    }
    ~PeerProcessC() { Stop(); }
    PeerProcessC(const PeerProcessC&) = delete;
    PeerProcessC& operator=(const PeerProcessC&) = delete;

    // "127.0.0.1,<port>"; empty when the server did not start within 10 s.
    const std::string& Address() const { return address_; }

    // Closes the server's input; true when it then ended with exit code 0.
    bool Stop() {
        if (input_ >= 0) close(input_);
        input_ = -1;
        int status = -1;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    // This process's environment with the given variables set.
    static std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& env) {
        std::vector<std::string> entries;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            bool replaced = false;
            for (const auto& [name, value] : env) replaced = replaced || text.rfind(name + "=", 0) == 0;
            if (!replaced) entries.push_back(text);
        }
        for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
        return entries;
    }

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

}  // namespace ordoparamtest
