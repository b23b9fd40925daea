#pragma once

// Helpers of the dialog tests: fresh user files and a user's choice in a combo box.

#include <sqlite3.h>

#include <QComboBox>
#include <QString>
#include <filesystem>
#include <string>

#include "TelTestMain.h"
#include "app/TELApp.h"
#include "app/TELAppPaths.h"

#include <ostream>

// Readable failures of QString comparisons.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace dialogtest {

// A fresh user folder seeded from the built default files, and TELApp::init.
inline void FreshApplication() {
    TELAppPaths::setDefaultFolders({SORVI_DEFAULTS_DIR});
    std::filesystem::remove_all(TELAppPaths::userDataFolder());
    teltest::App().init();
}

// As a user picks an entry: the index changes and the activation signals fire.
inline void Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    emit combo->textActivated(text);
}

// The rows of a query, fields joined by "|", rows by ";".
inline std::string Rows(const QString& database, const char* sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                if (!out.empty()) out += ";";
                for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                    const auto* text = sqlite3_column_text(statement, i);
                    out += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
                }
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return out;
}

inline void Exec(const QString& database, const char* sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace dialogtest
