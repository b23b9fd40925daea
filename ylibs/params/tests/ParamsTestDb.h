#pragma once

// Fixture databases for the parameter tests, made with the SQLite library itself.

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/tests/TestFolders.h"
#include "params/UniParamsDbSQLite.h"

namespace paramstest {

using testsupport::Exists;
using testsupport::ReadText;
using testsupport::TempDir;

// "name=text" of every listed value of a set; deleted ones end in " (deleted)".
inline std::vector<std::string> Values(UniParamsDbC& db, const char* set) {
    std::vector<std::string> out;
    UniParamsDbC::ValueList* list = db.GetSetValues(set);
    while (UniParamValueC* value = UniParamsDbC::NextValue(list)) {
        out.push_back(std::string(value->GetName().CStr()) + "=" + value->GetText().CStr() +
                      (value->IsDeleted() ? " (deleted)" : ""));
    }
    UniParamsDbC::FreeValueList(list);
    return out;
}

// The set names as the model lists them.
inline std::vector<std::string> SetNames(UniParamsDbC& db) {
    std::vector<std::string> out;
    UniParamsDbC::NameList* list = db.GetSetNames();
    for (StringC name = UniParamsDbC::NextSetName(list); name.Length() > 0; name = UniParamsDbC::NextSetName(list)) {
        out.push_back(name.CStr());
    }
    UniParamsDbC::FreeNameList(list);
    return out;
}

// The example database script shipped with ordoparam.
inline std::string ExampleSql() {
    std::filesystem::path here(__FILE__);
    return ReadText((here.parent_path() / "../../../tools/ordoparam/examples/example.sql").lexically_normal());
}

// Runs an SQL script on a database file, creating the file. Empty on success, else SQLite's message.
inline std::string RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "open failed";
    } else {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) error = message ? message : "?";
        sqlite3_free(message);
    }
    sqlite3_close(db);
    return error;
}

// Rows of a query, each as its columns joined by '|'; NULL reads as "NULL".
inline std::vector<std::string> Query(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    if (i > 0) row += "|";
                    const unsigned char* text = sqlite3_column_text(stmt, i);
                    row += text ? reinterpret_cast<const char*>(text) : "NULL";
                }
                rows.push_back(row);
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

inline std::string QueryOne(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows = Query(path, sql);
    return rows.empty() ? "<none>" : rows.front();
}

// Holds an exclusive lock on a database file until destroyed or Unlock.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        locked_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~FileLock() { Unlock(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Locked() const { return locked_; }
    void Unlock() {
        if (db_ == nullptr) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

// The SQLite back end with its protected parts opened up for tests; sleeps are
// recorded instead of taken and the busy time-out is short.
class TestDb : public UniParamsDbSQLite {
public:
    explicit TestDb(const std::string& path) {
        SetConnectionInfo(path.c_str(), "", "");
        SetSleepFunction([this](int ms) { sleeps.push_back(ms); });
        SetBusyTimeout(20);
    }
    using UniParamsDbC::DecodeStoredValue;
    using UniParamsDbC::EncodeStoredValue;
    void SetCipher(CipherC* cipher) { cipher_ = cipher; }
    void PresetError(int code) { SetError(code, "preset"); }
    const UniParamGroupC* Group(const char* name) const { return groups_.Find(name); }

    // "name=text" of every value GetSetValues lists; deleted ones end in " (deleted)".
    std::vector<std::string> Values(const char* set) {
        std::vector<std::string> out;
        ValueList* list = GetSetValues(set);
        while (UniParamValueC* value = NextValue(list)) {
            out.push_back(std::string(value->GetName().CStr()) + "=" + value->GetText().CStr() +
                          (value->IsDeleted() ? " (deleted)" : ""));
        }
        FreeValueList(list);
        return out;
    }

    std::vector<std::string> SetNames() {
        std::vector<std::string> out;
        NameList* list = GetSetNames();
        for (StringC name = NextSetName(list); name.Length() > 0; name = NextSetName(list)) out.push_back(name.CStr());
        FreeNameList(list);
        return out;
    }

    std::vector<int> sleeps;
};

}  // namespace paramstest
