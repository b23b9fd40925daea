#pragma once

// Parameter databases for the widget tests: the schema of the example
// database with rows of the test's own, and reads of the file as it is.

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "params/UniParamC.h"
#include "params/UniParamsDbSQLite.h"

namespace paramfixture {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The example's table definitions, up to its first row.
inline std::string Schema() {
    const std::string script = ReadFile(YVIEWER_EXAMPLE_SQL);
    return script.substr(0, script.find("INSERT INTO"));
}

inline std::string Quote(const std::string& text) {
    char* quoted = sqlite3_mprintf("%Q", text.c_str());
    std::string result(quoted);
    sqlite3_free(quoted);
    return result;
}

// A parameter row; attributes are the UNIPARAM_IS_ bits, group 0 is none.
// (The store lists a parameter only with its group row, so "none" is the
// group 0 with an empty code name that every database here holds.)
inline std::string Param(int id, const std::string& code, const std::string& display, const std::string& description,
                         unsigned attributes, int kind, int group) {
    auto bit = [attributes](unsigned mask) { return std::string((attributes & mask) ? "1" : "0"); };
    return "INSERT INTO parameter VALUES (" + std::to_string(id) + "," + Quote(code) + "," + Quote(display) + "," +
           Quote(description) + ",0," + bit(UNIPARAM_IS_ADVANCED) + "," + bit(UNIPARAM_IS_ARRAY) + "," +
           bit(UNIPARAM_IS_READ_ONLY) + "," + bit(UNIPARAM_IS_WRITE_ONLY) + "," + bit(UNIPARAM_IS_HIDDEN) + "," +
           bit(UNIPARAM_IS_PASSWORD) + "," + bit(UNIPARAM_IS_PATH) + "," + bit(UNIPARAM_IS_ENCRYPTED) + "," +
           bit(UNIPARAM_IS_MULTILINE) + "," + std::to_string(kind) + "," + std::to_string(group) + ");\n";
}

inline std::string Value(int param, const std::string& set, const std::string& text) {
    return "INSERT INTO param_value (param_id, param_set_id, param_value, value_index) SELECT " +
           std::to_string(param) + ", param_set_id, " + Quote(text) +
           ", '' FROM param_value_set WHERE param_set_name = " + Quote(set) + ";\n";
}

inline std::string Set(const std::string& name) {
    return "INSERT INTO param_value_set (param_set_name) VALUES (" + Quote(name) + ");\n";
}

inline std::string Range(int param, const std::string& minimum, const std::string& maximum) {
    return "INSERT INTO param_range VALUES (" + std::to_string(param) + "," + Quote(minimum) + "," + Quote(maximum) +
           ");\n";
}

inline std::string Enum(int param, const std::string& name, const std::string& value) {
    return "INSERT INTO param_enum VALUES (" + std::to_string(param) + "," + Quote(name) + "," + Quote(value) + ");\n";
}

// Writes a new database file of the schema and the rows; SQLite's message on failure.
inline std::string MakeDatabase(const std::string& path, const std::string& rows) {
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return "cannot open " + path;
    char* message = nullptr;
    const std::string noGroup = "INSERT INTO param_group VALUES (0, '', '', '');\n";
    if (sqlite3_exec(db, (Schema() + noGroup + rows + "COMMIT;").c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : "failed";
    }
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}

// A fresh back end's view of one stored value, "-" when there is none.
inline std::string Stored(const std::string& path, const std::string& set, const std::string& name) {
    UniParamsDbSQLite db;
    db.SetConnectionInfo(path.c_str(), "", "");
    UniParamValueC value;
    if (!db.Load(0) || !db.GetParameter(set.c_str(), name.c_str(), value)) return "-";
    return value.GetText().CStr();
}

inline std::string TestFile(const std::string& name) { return viewertest::TestFolder() + "/" + name; }

}  // namespace paramfixture
