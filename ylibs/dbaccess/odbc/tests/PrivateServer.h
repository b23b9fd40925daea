#pragma once

// A PostgreSQL server of one test alone, made as the shared test server is
// (scripts/test-postgres with a folder of its own), so that it can be stopped
// or halted. Making it needs root.

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

class PrivateServer {
public:
    PrivateServer() {
        char pattern[] = "/tmp/sorvi-pg-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        dir = pattern;
        const std::string script =
            (std::filesystem::path(__FILE__).parent_path() / "../../../../scripts/test-postgres").string();
        // The script makes the folder anew: what it says is kept beside it.
        const std::string said = dir + ".log";
        const int status = std::system(("ORDO_TEST_PG_DIR=" + dir + " " + script + " start >" + said + " 2>&1").c_str());
        std::ifstream saidIn(said);
        why.assign(std::istreambuf_iterator<char>(saidIn), std::istreambuf_iterator<char>());
        std::filesystem::remove(said);
        if (status != 0) return;
        std::ifstream in(dir + "/env");
        for (std::string line; std::getline(in, line);) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos) settings[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    ~PrivateServer() {
        if (!settings.empty()) PgCtl("-m immediate -w stop");
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool Running() const { return !settings.empty(); }
    // What scripts/test-postgres said as it made the server.
    const std::string& Why() const { return why; }

    // Stops the server at once: its connections break without a word.
    void Stop() { EXPECT_EQ(PgCtl("-m immediate -w stop"), 0); }
    // Halts and resumes the postmaster alone: the sessions run on, but a
    // cancel or a new connection, which the postmaster takes, gets no answer
    // meanwhile.
    void Halt() { Signal(SIGSTOP); }
    void Resume() { Signal(SIGCONT); }
    void Start() {
        EXPECT_EQ(PgCtl("-w -t 60 -l " + dir + "/server.log -o \"-p " + settings["ORDO_PG_PORT"] + " -k " + dir +
                        " -c listen_addresses=127.0.0.1\" start"),
                  0);
    }
    // The data source section of its database.
    std::string DsnBody() {
        return "Driver=PostgreSQL\nServername=127.0.0.1\nPort=" + settings["ORDO_PG_PORT"] +
               "\nDatabase=" + settings["ORDO_PG_DATABASE"] + "\n";
    }
    int Psql(const std::string& sql) {
        setenv("PGPASSWORD", settings["ORDO_PG_PASSWORD"].c_str(), 1);
        const std::string command = "psql -X -q -h 127.0.0.1 -p " + settings["ORDO_PG_PORT"] + " -U " +
                                    settings["ORDO_PG_USER"] + " -d " + settings["ORDO_PG_DATABASE"] +
                                    " -v ON_ERROR_STOP=1 -c \"" + sql + "\" >/dev/null";
        return std::system(command.c_str());
    }
    const std::string& User() { return settings["ORDO_PG_USER"]; }
    const std::string& Password() { return settings["ORDO_PG_PASSWORD"]; }

    std::map<std::string, std::string> settings;

private:
    void Signal(int number) {
        std::ifstream pidFile(dir + "/data/postmaster.pid");
        pid_t pid = 0;
        ASSERT_TRUE(pidFile >> pid) << "no postmaster.pid";
        EXPECT_EQ(kill(pid, number), 0);
    }
    int PgCtl(const std::string& arguments) {
        const std::string command =
            "bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1); runuser -u postgres -- \"$bin/pg_ctl\" -D " +
            dir + "/data " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }

    std::string dir;
    std::string why;
};
