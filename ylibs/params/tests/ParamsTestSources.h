#pragma once

// The example parameter database for every back end under test: an SQLite
// file, read directly ("sqlite") or through the SQLite ODBC driver
// ("sqliteodbc"), or a PostgreSQL schema of its own ("postgres"), each ODBC
// one behind a data source of its own. Beside the back end, the test reads
// and changes the database through a channel of its own.

#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ParamsTestDb.h"
#include "dbaccess/odbc/ODBCConnectionC.h"
#include "dbaccess/odbc/ODBCCursorC.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/odbc/ODBCStatementC.h"
#include "dbaccess/odbc/tests/OdbcTestSources.h"

namespace paramstest {

inline std::string SourceFolder() { return std::filesystem::path(__FILE__).parent_path().string(); }

// The PostgreSQL tables of a parameter database.
inline std::string PostgresSchemaSql() {
    return ReadText(SourceFolder() + "/../../../tools/ordoparam/examples/schema-postgresql.sql");
}

// The rows of the example database, in a form both databases take.
inline std::string ExampleRowsSql() {
    std::string sql = ExampleSql();
    size_t begin = sql.find("INSERT INTO");
    sql = sql.substr(begin, sql.rfind("COMMIT;") - begin);
    for (size_t at = sql.find("char(10)"); at != std::string::npos; at = sql.find("char(10)", at)) {
        sql.replace(at, 8, "chr(10)");
    }
    return sql;
}

// The statements of a script, without comment lines; each ends with ";" at a line end.
inline std::vector<std::string> SplitSql(const std::string& script) {
    std::vector<std::string> statements;
    std::string current;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("--", 0) == 0) continue;
        current += line + "\n";
        if (!line.empty() && line.back() == ';') {
            statements.push_back(current);
            current.clear();
        }
    }
    return statements;
}

class ParamsTestSource {
public:
    // kind: "sqlite", "sqliteodbc" or "postgres".
    explicit ParamsTestSource(const std::string& kind) : kind_(kind) {
        static int counter = 0;
        name_ = "ordo_params_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
        const OdbcTestSource& odbc = OdbcTestSources::Get().Source(kind == "postgres" ? "postgres" : "sqlite");
        if (kind != "sqlite") missing_ = odbc.missing;
        user_ = kind == "postgres" ? odbc.user : "";
        password_ = kind == "postgres" ? odbc.password : "";
        if (!missing_.empty()) return;
        if (kind == "postgres") {
            SetUpPostgres(odbc);
        } else {
            path_ = dir_.File("params.db");
            error_ = RunSql(path_, ExampleSql());
            // A short busy time-out: a test that holds a lock waits for nothing.
            if (kind == "sqliteodbc") AddDsn("Driver=SQLite3\nDatabase=" + path_ + "\nTimeout=500\n");
        }
    }
    ~ParamsTestSource() {
        if (connection_ != nullptr) {
            Exec("DROP SCHEMA IF EXISTS " + name_ + " CASCADE");
            environment_->ReleaseConnection(connection_);
        }
    }
    ParamsTestSource(const ParamsTestSource&) = delete;
    ParamsTestSource& operator=(const ParamsTestSource&) = delete;

    // Why the source cannot be used (empty when it can), and what went wrong building it.
    OdbcTestSource Requirement() const { return {kind_, dsn_, user_, password_, missing_}; }
    const std::string& Error() const { return error_; }

    bool IsOdbc() const { return kind_ != "sqlite"; }
    bool IsPostgres() const { return kind_ == "postgres"; }
    // The database name for SetConnectionInfo, and the login.
    const std::string& Database() const { return IsOdbc() ? dsn_ : path_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    // The SQLite file, and the PostgreSQL schema (also the sessions' application name).
    const std::string& Path() const { return path_; }
    const std::string& Name() const { return name_; }

    // Runs SQL on the database; "" on success, else the error text.
    std::string Exec(const std::string& sql) {
        if (!IsPostgres()) return RunSql(path_, sql);
        ODBCStatementC* statement = connection_->CreateStatement(sql.c_str());
        std::string error;
        if (!statement->Execute()) error = statement->GetErrorText();
        DeleteAndClear(statement);
        return error;
    }

    // Rows of a query, each as its columns joined by '|', each value whole;
    // NULL reads as "NULL".
    std::vector<std::string> Rows(const std::string& sql) {
        if (!IsPostgres()) return Query(path_, sql);
        std::vector<std::string> rows;
        ODBCStatementC* statement = connection_->CreateStatement(sql.c_str());
        ODBCCursorC* cursor = statement->Execute() ? statement->GetResultSet() : nullptr;
        int columns = cursor ? cursor->GetColumnCount() : 0;
        std::vector<std::vector<char>> buffers(columns, std::vector<char>(8192));
        std::vector<ODBCLenT> lengths(columns);
        for (int i = 0; i < columns; ++i) {
            lengths[i] = static_cast<ODBCLenT>(buffers[i].size());
            cursor->BindString(i + 1, buffers[i].data(), &lengths[i]);
        }
        while (cursor != nullptr && cursor->Fetch()) {
            std::string row;
            for (int i = 0; i < columns; ++i) {
                std::string whole;
                cursor->GetCutText(i + 1, lengths[i], static_cast<ODBCLenT>(buffers[i].size()),
                                   connection_->GetsDataOfBoundColumns(), whole);
                if (i > 0) row += "|";
                row += lengths[i] == kODBCNullData ? "NULL" : whole.empty() ? buffers[i].data() : whole;
            }
            rows.push_back(row);
        }
        DeleteAndClear(statement);
        return rows;
    }

    std::string One(const std::string& sql) {
        std::vector<std::string> rows = Rows(sql);
        return rows.empty() ? "<none>" : rows.front();
    }

    // Ends the PostgreSQL sessions of the back end (those of this source's data source).
    int TerminateSessions() {
        return static_cast<int>(Rows("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE application_name = '" +
                                     name_ + "' AND pid <> pg_backend_pid()")
                                    .size());
    }

private:
    void AddDsn(const std::string& body) {
        dsn_ = "ordo_params_" + std::to_string(getpid() % 100000) + "_" + name_.substr(name_.rfind('_') + 1);
        OdbcTestSources::Get().AddDsn(dsn_, body);
    }

    // A schema of its own, which the data source's sessions find first.
    void SetUpPostgres(const OdbcTestSource& odbc) {
        environment_ = std::make_unique<ODBCEnvironmentC>();
        ODBCConnectionC* setup = environment_->GetConnection(odbc.dsn.c_str(), user_.c_str(), password_.c_str());
        if (!setup->Connect()) {
            error_ = setup->GetErrorText();
        } else {
            ODBCStatementC* create = setup->CreateStatement(("CREATE SCHEMA " + name_).c_str());
            if (!create->Execute()) error_ = create->GetErrorText();
            DeleteAndClear(create);
        }
        environment_->ReleaseConnection(setup);
        if (!error_.empty()) return;

        std::map<std::string, std::string> settings = OdbcTestSources::PostgresSettings();
        AddDsn("Driver=PostgreSQL\nServername=" + settings["ORDO_PG_HOST"] + "\nPort=" + settings["ORDO_PG_PORT"] +
               "\nDatabase=" + settings["ORDO_PG_DATABASE"] + "\nConnSettings=SET search_path TO " + name_ +
               "; SET application_name TO '" + name_ + "'\n");
        connection_ = environment_->GetConnection(dsn_.c_str(), user_.c_str(), password_.c_str());
        if (!connection_->Connect()) {
            error_ = connection_->GetErrorText();
            return;
        }
        for (const std::string& statement : SplitSql(PostgresSchemaSql() + ExampleRowsSql())) {
            error_ = Exec(statement);
            if (!error_.empty()) return;
        }
    }

    std::string kind_;
    std::string name_;
    std::string dsn_;
    std::string user_;
    std::string password_;
    std::string missing_;
    std::string error_;
    TempDir dir_;
    std::string path_;
    std::unique_ptr<ODBCEnvironmentC> environment_;
    ODBCConnectionC* connection_ = nullptr;
};

}  // namespace paramstest
