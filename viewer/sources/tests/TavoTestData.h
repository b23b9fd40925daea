#pragma once

// Test data of real sources shared by the tests of the session and of the
// windows: the journal export of the Tavo host service and an event table.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace tavotest {

// Journal export text of the Tavo host service's five-line messages: host, "type|date" pairs.
inline std::string JournalExport(const std::vector<std::pair<std::string, std::string>>& events) {
    std::string text;
    long long realtime = 1457942700000000;
    for (const auto& [host, typeAndDate] : events) {
        realtime += 1000000;
        const std::string type = typeAndDate.substr(0, typeAndDate.find('|'));
        const std::string date = typeAndDate.substr(typeAndDate.find('|') + 1);
        const std::string message = "Tavo Host event 17 on " + host + "\nThe service logged an event.\nType= " + type +
                                    "\nDetails follow.\nLogged at <" + date + ">";
        text += "__REALTIME_TIMESTAMP=" + std::to_string(realtime) +
                "\n__MONOTONIC_TIMESTAMP=" + std::to_string(realtime / 1000) +
                "\n_BOOT_ID=0123456789abcdef0123456789abcdef\n" +
                "SYSLOG_IDENTIFIER=Tavo Host for NT Service\nPRIORITY=6\nMESSAGE\n";
        for (int i = 0; i < 8; ++i) text += static_cast<char>((message.size() >> (8 * i)) & 0xFF);
        text += message + "\n\n";
    }
    return text;
}

// The event table of the SQLite database at path, with three events of dbhost from 09:00 to 09:20.
inline void FillEventTable(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* sql =
        "DROP TABLE IF EXISTS RZEVNT;"
        "CREATE TABLE RZEVNT (ID integer, Created timestamp, EventType varchar(20), SerialNo integer,"
        " Host varchar(100), Description varchar(1000));"
        "INSERT INTO RZEVNT VALUES (1, '2016-03-14 09:00:00', 'HCON+', 1, 'dbhost', NULL);"
        "INSERT INTO RZEVNT VALUES (2, '2016-03-14 09:10:00', 'HSES+', 2, 'dbhost', 'GUEST7');"
        "INSERT INTO RZEVNT VALUES (3, '2016-03-14 09:20:00', '*SECPW!', 3, 'dbhost', 'eve');";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

}  // namespace tavotest
