#pragma once

// Runs the built ordoparam in a fresh folder and collects its output and exit code.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ordoparamtest {

// The lines of text in sorted order.
inline std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of what a folder holds, sorted.
inline std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The script of the tests' parameter database: the tables of the example
// database (its script up to the first row), then the rows of fixture.sql.
inline std::string FixtureSql() {
    const std::string example = ReadFile(std::string(ORDOPARAM_TEST_DATA) + "/../examples/example.sql");
    return example.substr(0, example.find("INSERT INTO")) + ReadFile(std::string(ORDOPARAM_TEST_DATA) + "/fixture.sql");
}

struct ToolRun {
    int exitCode = -1;
    int signal = 0;  // the signal that ended the program, if one did
    std::string out;
    std::string err;
    double seconds = 0;
};

struct RunOptions {
    std::string input = "/dev/null";  // standard input
    std::string output;               // standard output; empty: captured
    bool traceFile = false;           // trace lines to dir/trace
    std::string workdir;              // empty: the test's own
    std::vector<std::pair<std::string, std::string>> env;
    rlim_t fileSizeLimit = RLIM_INFINITY;  // bytes a file may grow to
};

class OrdoparamTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ordoparam_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    ToolRun Run(const std::vector<std::string>& args, const RunOptions& options = {}) {
        return Finish(Start(args, options), options);
    }

    // Starts the program, with the default actions of the signals that end
    // it whatever the test's own are, and no core file; Finish waits for it.
    pid_t Start(const std::vector<std::string>& args, const RunOptions& options = {}) {
        const std::string outPath = options.output.empty() ? Path("stdout") : options.output;
        const std::string errPath = Path("stderr");
        start_ = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            int in = open(options.input.c_str(), O_RDONLY);
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
            if (!options.workdir.empty() && chdir(options.workdir.c_str()) != 0) _exit(127);
            if (options.traceFile) {
                setenv("YTRACE_FILE", Path("trace").c_str(), 1);
            } else {
                unsetenv("YTRACE_FILE");
            }
            for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2})
                std::signal(number, SIG_DFL);
            // No core file of a signal whose default leaves one.
            const rlimit noCore{0, 0};
            const rlimit fileSize{options.fileSizeLimit, options.fileSizeLimit};
            if (setrlimit(RLIMIT_CORE, &noCore) != 0) _exit(127);
            if (options.fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(127);
            std::vector<char*> argv{const_cast<char*>(ORDOPARAM_BINARY)};
            for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(ORDOPARAM_BINARY, argv.data());
            _exit(127);
        }
        return pid;
    }

    // Waits for the program Start started and collects what it wrote.
    ToolRun Finish(pid_t pid, const RunOptions& options = {}) {
        ToolRun run;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid) {
            if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        }
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        if (options.output.empty()) run.out = ReadFile(Path("stdout"));
        run.err = ReadFile(Path("stderr"));
        return run;
    }

    std::string dir;

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace ordoparamtest
