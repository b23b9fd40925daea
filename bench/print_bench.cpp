// Prints a log window of N rows (default 10,000) to a PDF file under the
// offscreen platform and reports how long the Print command takes, from the
// accepted printer dialog to the finished file, with the page count and the
// process's peak memory: its peak during the print, and that peak less its
// size with the window open, and the longest time the program took no input.
//   print_bench [rows]
// Run it from the folder of the program (res/ and defaults/ beside it).
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "LogListModel.h"
#include "LongestPause.h"
#include "LogListView.h"
#include "LogMDI.h"
#include "app/TELApp.h"
#include "foundation/HugePageHeap.h"
#include "storage/SessionData.h"
#include "viewerlib/MainWindowBase.h"

namespace {

const char* const kCodes[] = {"HCON+", "HSES+,GUEST1", "*ACTFILE+,report.txt", "*SECPW!,admin", "GCONCALL,host-9"};

std::string MakeDataFolder() {
    char pattern[] = "/tmp/print-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return "";
    setenv("APPDATA", pattern, 1);
    setenv("XDG_CONFIG_HOME", pattern, 1);
    return pattern;
}

void WriteLog(const std::string& path, int rows) {
    std::ofstream out(path);
    for (int i = 0; i < rows; ++i) {
        char line[128];
        snprintf(line, sizeof line, "20240105,%02d:%02d:%02d,HOST%03d.site,%d,0,1,%s\n", i / 3600 % 24, i / 60 % 60,
                 i % 60, i % 200, i % 10, kCodes[i % 5]);
        out << line;
    }
}

// Answers the printer dialog as a user would: the PDF printer and a file name.
void AnswerPrintDialog(const QString& pdf) {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
        QTimer::singleShot(10, [pdf] { AnswerPrintDialog(pdf); });
        return;
    }
    auto* printers = dialog->findChild<QComboBox*>("printers");
    printers->setCurrentIndex(printers->findText("Print to File (PDF)"));
    dialog->findChild<QLineEdit*>("filename")->setText(pdf);
    dialog->accept();
}

uint64_t StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(strlen(key))) * 1024;
    return 0;
}

int Pages(const std::string& pdf) {
    const std::string command = "pdfinfo '" + pdf + "' 2>/dev/null";
    FILE* info = popen(command.c_str(), "r");
    if (info == nullptr) return -1;
    int pages = -1;
    char line[256];
    while (fgets(line, sizeof line, info))
        if (sscanf(line, "Pages: %d", &pages) == 1) break;
    pclose(info);
    return pages;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? atoi(argv[1]) : 10000;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string data = MakeDataFolder();
    if (data.empty() || rows < 0) return 1;
    int result = 0;
    {
        TELApp app(argc, argv);
        app.init();
        MainWindowBase main(nullptr, "main", {}, true);
        main.resize(1200, 900);
        main.show();
        const std::string log = data + "/tavo.log", pdf = data + "/print.pdf";
        WriteLog(log, rows);
        SessionData session;
        SessionData::append(session.fileSources, log.c_str());
        auto* window = new LogMDI(&main, "log", {}, true);
        if (!window->setSession(&session) || window->logList()->rows()->rowCount() != rows) {
            fprintf(stderr, "the window did not open with %d rows\n", rows);
            result = 1;
        } else {
            QTimer::singleShot(0, [pdf] { AnswerPrintDialog(QString::fromStdString(pdf)); });
            ReturnFreeHeap();  // what the open freed is no part of the print's
            const uint64_t before = StatusBytes("VmRSS:");
            // From here on the process's peak is its size now.
            std::ofstream("/proc/self/clear_refs") << "5";
            const auto start = std::chrono::steady_clock::now();
            LongestPause pause;
            window->onPrint();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double longestPause = pause.seconds();
            const uint64_t peak = StatusBytes("VmHWM:");
            std::error_code error;
            const auto bytes = std::filesystem::file_size(pdf, error);
            printf("rows %d\nprint to PDF %.3f s\npages %d\npdf size %.1f MB\n", rows, seconds, Pages(pdf),
                   error ? 0.0 : bytes / 1e6);
            printf("peak %.1f MB, %.1f MB beyond the open window\n", peak / 1e6,
                   (peak > before ? peak - before : 0) / 1e6);
            printf("longest pause %.3f s\n", longestPause);
            if (error) result = 1;
        }
        delete window;
    }
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return result;
}
