#pragma once

// Data sources for the wrapper's tests: a private odbcinst.ini and odbc.ini in
// a temporary folder (ODBCSYSINI/ODBCINI point at them, the system files are
// never read), an SQLite file database in that folder, and the PostgreSQL
// cluster of scripts/test-postgres when its env file is there.

#include <arpa/inet.h>
#include <dlfcn.h>
#include <glob.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

struct OdbcTestSource {
    std::string name;  // "sqlite" or "postgres"
    std::string dsn;
    std::string user;
    std::string password;
    std::string missing;  // why the source cannot be used; empty when it can
};

class OdbcTestSources {
public:
    static OdbcTestSources& Get() {
        static OdbcTestSources sources;
        return sources;
    }

    const OdbcTestSource& Source(const std::string& name) const { return name == "sqlite" ? sqlite_ : postgres_; }
    const std::string& Folder() const { return folder_; }
    // The installed drivers' paths, separated by ':', for a program under test
    // that is to keep them loaded as this process does.
    std::string DriverPaths() const {
        return sqliteDriver_ + (sqliteDriver_.empty() || postgresDriver_.empty() ? "" : ":") + postgresDriver_;
    }

    // Writes one more data source into odbc.ini (read afresh at each connect).
    void AddDsn(const std::string& dsn, const std::string& body) {
        std::ofstream(folder_ + "/odbc.ini", std::ios::app) << "[" << dsn << "]\n" << body << "\n";
    }

    // Unique per test process: the PostgreSQL database is shared by parallel tests.
    static std::string Table(const std::string& base) { return base + "_" + std::to_string(getpid()); }

    // The env file of the PostgreSQL test server: ORDO_TEST_PG_ENV, else the default cluster's.
    static std::string PostgresEnvPath() {
        const char* envFile = getenv("ORDO_TEST_PG_ENV");
        return envFile && *envFile ? envFile : "/tmp/ordo-test-pg/env";
    }

    // The settings of the PostgreSQL test server (ORDO_PG_*), as its env file gives them.
    static std::map<std::string, std::string> PostgresSettings() {
        std::ifstream in(PostgresEnvPath());
        std::map<std::string, std::string> settings;
        for (std::string line; std::getline(in, line);) {
            auto eq = line.find('=');
            if (eq != std::string::npos) settings[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return settings;
    }

    // Runs the SQL on the PostgreSQL test server with psql; its rows, one per
    // line and unaligned, or "failed" when psql failed.
    static std::string Psql(const std::string& sql) {
        std::map<std::string, std::string> pg = PostgresSettings();
        setenv("PGPASSWORD", pg["ORDO_PG_PASSWORD"].c_str(), 1);
        const std::string command = "psql -X -q -A -t -v ON_ERROR_STOP=1 -h " + pg["ORDO_PG_HOST"] + " -p " +
                                    pg["ORDO_PG_PORT"] + " -U " + pg["ORDO_PG_USER"] + " -d " +
                                    pg["ORDO_PG_DATABASE"] + " -c \"" + sql + "\" 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return "failed";
        std::string out;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        return pclose(pipe) == 0 ? out : "failed";
    }

private:
    OdbcTestSources() {
        char pattern[] = "/tmp/odbc-test-XXXXXX";
        folder_ = mkdtemp(pattern) ? pattern : "/tmp";
        sqliteDriver_ = KeepLoaded("libsqlite3odbc.so");
        postgresDriver_ = KeepLoaded("psqlodbca.so");
        std::ofstream(folder_ + "/odbcinst.ini") << "[SQLite3]\nDriver=" << sqliteDriver_ << "\n\n"
                                                 << "[PostgreSQL]\nDriver=" << postgresDriver_ << "\n";
        std::ofstream(folder_ + "/odbc.ini").flush();
        setenv("ODBCSYSINI", folder_.c_str(), 1);
        setenv("ODBCINI", (folder_ + "/odbc.ini").c_str(), 1);

        sqlite_ = {"sqlite", "ordo_sqlite", "", "", ""};
        if (sqliteDriver_.empty()) sqlite_.missing = "SQLite ODBC driver not installed";
        AddDsn(sqlite_.dsn, "Driver=SQLite3\nDatabase=" + folder_ + "/test.db\nTimeout=10000\n");
        SetUpPostgres();
    }
    ~OdbcTestSources() {
        if (folder_ != "/tmp") std::filesystem::remove_all(folder_);
    }

    void SetUpPostgres() {
        postgres_ = {"postgres", "ordo_pg", "", "", ""};
        const std::string path = PostgresEnvPath();
        std::map<std::string, std::string> settings = PostgresSettings();
        if (settings["ORDO_PG_PORT"].empty()) {
            postgres_.missing = "PostgreSQL test server not running (no settings in " + path +
                                "; start it with scripts/test-postgres start)";
            return;
        }
        if (!Listening(settings["ORDO_PG_HOST"], settings["ORDO_PG_PORT"]))
            postgres_.missing = "PostgreSQL test server in " + path + " does not answer";
        if (postgresDriver_.empty()) postgres_.missing = "PostgreSQL ODBC driver not installed";
        postgres_.user = settings["ORDO_PG_USER"];
        postgres_.password = settings["ORDO_PG_PASSWORD"];
        AddDsn(postgres_.dsn, "Driver=PostgreSQL\nServername=" + settings["ORDO_PG_HOST"] +
                                  "\nPort=" + settings["ORDO_PG_PORT"] + "\nDatabase=" + settings["ORDO_PG_DATABASE"] +
                                  "\n");
    }

    static bool Listening(const std::string& host, const std::string& port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(atoi(port.c_str())));
        if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return false;
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) close(fd);
        return ok;
    }

    // The driver's path, empty when it is not installed. The driver is opened
    // for good: it stays mapped when the driver manager lets it go, so what it
    // keeps in its globals stays reachable and a leak report can name it.
    static std::string KeepLoaded(const char* file) {
        const std::string path = FindDriver(file);
        if (!path.empty()) dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
        return path;
    }

    static std::string FindDriver(const char* file) {
        std::string pattern = std::string("/usr/lib/*/odbc/") + file;
        glob_t found{};
        std::string path;
        if (glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) path = found.gl_pathv[0];
        globfree(&found);
        return path;
    }

    std::string folder_;
    std::string sqliteDriver_;
    std::string postgresDriver_;
    OdbcTestSource sqlite_;
    OdbcTestSource postgres_;
};

// The drivers and the ini reader keep allocations of their own until exit;
// leaks whose stack passes through them are not ours. The driver manager
// loses the error record that an execution posts while a cancel from another
// thread clears the statement's records; the handles it gives out stay in its
// own lists, so no leak of ours is made there. These libraries are built
// without frame pointers: a stack often ends at the first of their frames.
// Weak: several test files of one program include this header.
extern "C" __attribute__((used, weak)) const char* __lsan_default_suppressions() {
    return "leak:libsqlite3odbc.so\nleak:psqlodbca.so\nleak:libpq.so\nleak:libodbcinst.so\nleak:libodbc.so\n";
}

// Skips a test whose source is missing; in CI (CI=true) a missing source fails it.
#define ODBC_REQUIRE_SOURCE(source)                                                          \
    do {                                                                                     \
        if (!(source).missing.empty()) {                                                     \
            const char* ci = getenv("CI");                                                   \
            if (ci != nullptr && std::string(ci) == "true") FAIL() << (source).missing;      \
            GTEST_SKIP() << (source).missing;                                                \
        }                                                                                    \
    } while (0)
