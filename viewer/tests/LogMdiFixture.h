#pragma once

// A main window, real log files in the test folder and the settings of a
// TELApp, for the tests of the log window.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "LogListModel.h"
#include "LogListView.h"
#include "LogMDI.h"
#include "TelTestMain.h"
#include "app/TELApp.h"
#include "app/TelSettings.h"
#include "params/UniParamsDbC.h"
#include "sources/tests/TavoTestData.h"
#include "storage/SessionData.h"
#include "viewerlib/MainWindowBase.h"

namespace logmditest {

using Texts = std::vector<std::string>;

inline const char* const kColumnKeys[] = {"SHOW_NO_COLUMN",     "SHOW_PARTNER_COLUMN", "SHOW_TIME_COLUMN",
                                          "SHOW_SOURCE_COLUMN", "SHOW_EVENT_COLUMN",   "SHOW_LOG_SOURCE_COLUMN",
                                          "SHOW_CLASS_COLUMN",  "SHOW_LOG_FILE_COLUMN"};

// The window's event log: a journal file of two entries, which the registry
// file named by SORVI_REGISTRY_FILE points at. Returns the journal's path.
inline std::string UseJournal(const std::string& folder) {
    const std::string input = folder + "/tavo.export";
    const std::string journal = folder + "/tavo.journal";
    std::ofstream(input, std::ios::binary) << tavotest::JournalExport(
        {{"HOSTJ", "HSES + Arg= <GUEST1>|20160314 09:05"}, {"HOSTJ", "HCON + Arg= <x>|20160314 09:15"}});
    const std::string command = std::string(JOURNAL_REMOTE) + " -o " + journal + " " + input + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string registry = folder + "/registry.ini";
    std::ofstream(registry) << "[SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tavo Host for NT "
                               "Service\\]\nEventMessageFile="
                            << journal << "\n";
    setenv("SORVI_REGISTRY_FILE", registry.c_str(), 1);
    return journal;
}

class LogMdiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { teltest::App().init(); }

    void SetUp() override {
        main.resize(1000, 800);
        main.show();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        for (const char* key : kColumnKeys) Set(key, 1);
        Set("USE_SQLITE_STORAGE", 0);
        std::filesystem::remove_all(folder);
    }

    // Changes a setting as the settings dialog does.
    static void Set(const char* key, int value) {
        ASSERT_TRUE(TELApp::settingsDatabase()->SetCurrentIntegerParameter(key, value));
        TELApp::settings()->readConfiguration();
    }

    std::string Write(const std::string& name, const std::string& lines, bool append = false) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, append ? std::ios::app : std::ios::trunc) << lines;
        return path;
    }

    static SessionData Files(const std::vector<std::string>& paths) {
        SessionData session;
        for (const std::string& path : paths) SessionData::append(session.fileSources, path.c_str());
        return session;
    }

    // Opens a window as the main window does: one that fails is deleted.
    LogMDI* Open(const SessionData& session) {
        auto* window = new LogMDI(&main, "log", {}, true);
        // Every fill, refresh and filter of the list keeps the model's contract.
        new QAbstractItemModelTester(window->logList()->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     window);
        if (window->setSession(&session)) return window;
        delete window;
        return nullptr;
    }

    static Texts Headers(LogMDI* window) {
        Texts texts;
        LogListModel* rows = window->logList()->rows();
        for (int column = 0; column < rows->columnCount(); ++column)
            texts.push_back(rows->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
        return texts;
    }
    static Texts Column(LogMDI* window, int column) {
        Texts texts;
        LogListModel* rows = window->logList()->rows();
        for (int row = 0; row < rows->rowCount(); ++row) texts.push_back(rows->text(row, column).toStdString());
        return texts;
    }
    // Every cell of the shown rows, row by row.
    static Texts Cells(LogMDI* window) {
        Texts cells;
        const LogListModel* rows = window->logList()->rows();
        for (int row = 0; row < rows->rowCount(); ++row)
            for (int column = 0; column < rows->columnCount(); ++column)
                cells.push_back(rows->text(row, column).toStdString());
        return cells;
    }
    // Refreshes the window; every cell as read at the first input the
    // refresh took, none when it took none.
    static std::optional<Texts> RefreshReadingCells(LogMDI* window) {
        std::optional<Texts> inside;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!inside) inside = Cells(window);
        });
        timer.start(0);
        window->onRefresh();
        return inside;
    }
    // Frames and context tool bars left in the main window.
    int Frames() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return static_cast<int>(main.workspace()->subWindowList().size());
    }
    int ContextToolBars() {
        int count = 0;
        for (QToolBar* bar : main.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            count += bar->objectName().endsWith("_context_toolbar");
        return count;
    }

    MainWindowBase main{nullptr, "main", {}, true};
    std::string folder = teltest::TestFolder() + "/logs";
};

}  // namespace logmditest
