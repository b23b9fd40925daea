// Opens one Tavo log in a log window under the offscreen platform and prints
// how long the list takes to hold every row, the peak memory, and how long
// sorts of all rows take; with --sqlite the window keeps its entries in the
// SQLite entry storage instead of merging them in memory.
//   log_window_bench [--sqlite] <tavo log>
// Run it from the folder of the program (res/ and defaults/ beside it).
#include <stdlib.h>
#include <sys/resource.h>

#include <QHeaderView>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "LogListModel.h"
#include "LogListView.h"
#include "LogMDI.h"
#include "app/TELApp.h"
#include "app/TelSettings.h"
#include "foundation/HugePageHeap.h"
#include "params/UniParamsDbC.h"
#include "storage/SessionData.h"
#include "viewerlib/MainWindowBase.h"

namespace {

double PeakMb() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimedSort(LogListView* list, int column, Qt::SortOrder order) {
    const auto start = std::chrono::steady_clock::now();
    list->sortByColumn(column, order);
    return Since(start);
}

// The user data folder of this run, removed at the end.
std::string MakeDataFolder() {
    char pattern[] = "/tmp/log-window-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return "";
    setenv("APPDATA", pattern, 1);
    setenv("XDG_CONFIG_HOME", pattern, 1);
    return pattern;
}

// As the settings dialog stores the choice.
bool ChooseStorage(bool sqlite) {
    if (!TELApp::settingsDatabase()->SetCurrentIntegerParameter("USE_SQLITE_STORAGE", sqlite ? 1 : 0) ||
        !TELApp::settings()->readConfiguration()) {
        fprintf(stderr, "the storage could not be chosen\n");
        return false;
    }
    printf("storage %s\n", sqlite ? "SQLite" : "memory");
    return true;
}

// The log in a log window, then sorts of all its rows; the exit code.
int OpenAndSort(const char* log) {
    MainWindowBase main(nullptr, "main", {}, true);
    main.resize(1200, 900);
    main.show();
    SessionData session;
    SessionData::append(session.fileSources, log);

    auto* window = new LogMDI(&main, "log", {}, true);
    const auto start = std::chrono::steady_clock::now();
    const bool opened = window->setSession(&session);
    const double shown = Since(start);
    LogListView* list = window->logList();
    const int rows = list->rows()->rowCount();
    printf("rows %d\nall rows shown %.3f s\npeak rss %.1f MB\n", rows, shown, PeakMb());
    int result = 0;
    if (!opened || rows == 0) {
        fprintf(stderr, "the window did not open or shows no rows\n");
        result = 1;
    } else {
        // Column 2 is the time, 4 the event text, with the shipped settings.
        printf("sort by event text %.3f s\n", TimedSort(list, 4, Qt::AscendingOrder));
        printf("sort by time %.3f s\n", TimedSort(list, 2, Qt::AscendingOrder));
        printf("sort by time, descending %.3f s\n", TimedSort(list, 2, Qt::DescendingOrder));
        printf("peak rss after the sorts %.1f MB\n", PeakMb());
    }
    delete window;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    UseOneHeap();  // the heap the viewer itself runs with
    const bool sqlite = argc == 3 && std::string(argv[1]) == "--sqlite";
    if (argc != 2 && !sqlite) {
        fprintf(stderr, "usage: %s [--sqlite] <tavo log>\n", argv[0]);
        return 2;
    }
    const char* log = argv[argc - 1];
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string data = MakeDataFolder();
    if (data.empty()) return 1;
    int result = 0;
    {
        TELApp app(argc, argv);
        app.init();
        result = ChooseStorage(sqlite) ? OpenAndSort(log) : 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return result;
}
