// Writes a report of a log list of N rows (default 1,000,000) through the
// report dialog, a CSV file or with --text the text table, and times it
// against the sqlite3 shell writing the same rows from a table
// (`sqlite3 -csv`, or `-table` for the text table). Each report runs in a
// fresh process that fills the list and writes once; the runs and the
// shell's take turns, three each, and the median and range of each are
// printed, with the process's peak during each report and the memory the
// report took beyond the filled list (that peak less the size before the
// report) against the file's size, and the longest time the dialog took no
// input.
//   report_bench [--text] [rows]
// Targets: the CSV report within 1.5 times the shell's time; the memory a
// report takes at most 1.5 times the size of its file.
#include <stdlib.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <QMessageBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "LogListModel.h"
#include "LogListView.h"
#include "LongestPause.h"
#include "app/TELApp.h"
#include "app/TELAppPaths.h"
#include "foundation/HugePageHeap.h"
#include "report/RaportCreator.h"
#include "sources/EntrySet.h"
#include "sources/LogEntry.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string MakeDataFolder() {
    char pattern[] = "/tmp/report-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return "";
    setenv("APPDATA", pattern, 1);
    setenv("XDG_CONFIG_HOME", pattern, 1);
    return pattern;
}

// Rows as a Tavo host log would give them: eight columns, the time and the
// two label columns made by the list.
void FillList(LogListView& list, int rows) {
    using Column = LogListViewItem::Column;
    LogListModel* model = list.rows();
    const char* headers[] = {"Number", "Partner", "Timestamp", "Source", "Event", "Log Source", "Class", "Log File"};
    for (int kind = 0; kind < LogListViewItem::ColumnCount; ++kind) model->addColumn(headers[kind], Column(kind));
    model->setLabel(Column::LogSource, APP_TYPE_HOST, "Tavo Host", QIcon());
    model->setLabel(Column::Class, 0, "Connection", QIcon());
    model->setLabel(Column::Class, 1, "Session", QIcon());
    const StringC source("/var/log/tavo/host-1.log");
    // The entries and their texts in one read's set, as a source keeps them.
    auto set = std::make_shared<EntrySet>();
    LogListModel::Filling filling = model->startFill(std::make_shared<const EntryGeneration>(EntryGeneration{set}));
    const auto keep = [&set](const StringC& text) { return set->texts.Add(text.CStr(), text.Length()); };
    for (int i = 0; i < rows; ++i) {
        LogEntry& entry = *set->entries.Append();
        entry.time.SetTime(1450000000 + i);
        entry.remote_addr = keep(StringC::Format("10.0.%d.%d", (i >> 8) & 255, i & 255));
        entry.local_addr = keep(StringC::Format("host-%02d", i % 40));
        entry.event = keep(StringC::Format("Session %d started by user \"op%03d\", mode view, 1280x1024", i, i % 500));
        entry.app_type = APP_TYPE_HOST;
        entry.type = i % 2;
        filling.append(entry, source);
        if ((i & 0xFFFF) == 0) model->flush();
    }
    model->flush();
}

// The list's texts in a table t of a new database, as the shell will read them.
bool WriteTable(const LogListModel& model, const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    const int columns = model.columnCount();
    std::string create = "CREATE TABLE t (";
    std::string insert = "INSERT INTO t VALUES (";
    for (int c = 0; c < columns; ++c) {
        create += (c ? ", c" : "c") + std::to_string(c) + " TEXT";
        insert += c ? ", ?" : "?";
    }
    bool ok = sqlite3_exec(db, (create + "); BEGIN;").c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &statement, nullptr) == SQLITE_OK;
    for (int row = 0; ok && row < model.rowCount(); ++row) {
        for (int c = 0; c < columns; ++c) {
            const QByteArray text = model.text(row, c).toUtf8();
            sqlite3_bind_text(statement, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        ok = sqlite3_step(statement) == SQLITE_DONE && sqlite3_reset(statement) == SQLITE_OK;
    }
    sqlite3_finalize(statement);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

double TimeShell(const std::string& db, const std::string& out, const char* mode) {
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
        execlp(SQLITE3_SHELL, SQLITE3_SHELL, mode, db.c_str(), "SELECT * FROM t;", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return Since(start);
}

// Presses Export in the dialog and takes the time until its closing box shows.
class ReportRun : public QObject {
public:
    ReportRun(LogListView& list, const QString& settings, const std::string& out) : creator(&list, settings) {
        creator.fName->setText(QString::fromStdString(out));
    }

    double run() {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, &creator, [this] {
            pause.emplace();
            start = Clock::now();
            creator.ybExport->click();
            creator.onClose();
        });
        creator.exec();
        qApp->removeEventFilter(this);
        return saved ? seconds : -1;
    }
    // The longest time without input from Export to the closing box.
    double longestPause() const { return pauseSeconds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box != nullptr && event->type() == QEvent::Show) {
            seconds = Since(start);
            pauseSeconds = pause->seconds();
            saved = box->text() == "Data saved successfully";
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
        }
        return false;
    }

private:
    RaportCreator creator;
    Clock::time_point start;
    double seconds = -1;
    bool saved = false;
    std::optional<LongestPause> pause;  // from Export on
    double pauseSeconds = -1;
};

// 1: the text table; 0: CSV.
bool UseReportType(const QString& settings, int type) {
    sqlite3* db = nullptr;
    const std::string update = "UPDATE param_value SET param_value = '" + std::to_string(type) +
                               "' WHERE param_id = "
                               "(SELECT param_id FROM parameter WHERE param_code_name = 'REPORT_TYPE')";
    bool ok = sqlite3_open(settings.toUtf8().constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

uint64_t StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(strlen(key))) * 1024;
    return 0;
}

// From here on the process's peak is its size now.
bool ResetPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5" << std::flush); }

struct Figures {
    double seconds = -1;
    double peakMb = 0;   // the process's peak during the report
    double grownMb = 0;  // that peak less the size before the report
    double fileMb = 0;
    double pauseSeconds = -1;  // the longest time the dialog took no input
};

// One report in this process: fills the list, writes the report once and
// prints its figures for the parent.
int RunOne(int argc, char** argv, int rows, bool text, const std::string& out) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TELApp app(argc, argv);
    TELAppPaths::setDefaultFolders({SORVI_DEFAULTS_DIR});
    app.init();
    const QString settings = TELApp::exportSettingsPath();
    if (!UseReportType(settings, text ? 1 : 0)) return 1;
    LogListView list(nullptr, "list");
    FillList(list, rows);
    ReturnFreeHeap();  // what the fill freed is no part of the report's
    const uint64_t before = StatusBytes("VmRSS:");
    if (!ResetPeak()) return 1;
    ReportRun report(list, settings, out);
    const double seconds = report.run();
    const uint64_t peak = StatusBytes("VmHWM:");
    std::error_code error;
    const auto bytes = std::filesystem::file_size(out, error);
    if (seconds < 0 || error) return 1;
    printf("figures %.3f %.1f %.1f %.1f %.3f\n", seconds, peak / 1e6, (peak > before ? peak - before : 0) / 1e6,
           bytes / 1e6, report.longestPause());
    return 0;
}

Figures RunChild(const char* program, int rows, bool text, const std::string& out) {
    const std::string command = std::string(program) + " --one " + out + (text ? " --text " : " ") +
                                std::to_string(rows) + " 2>/dev/null";
    Figures figures;
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return figures;
    char line[256];
    while (fgets(line, sizeof line, child) != nullptr)
        sscanf(line, "figures %lf %lf %lf %lf %lf", &figures.seconds, &figures.peakMb, &figures.grownMb,
               &figures.fileMb, &figures.pauseSeconds);
    if (pclose(child) != 0) figures.seconds = -1;
    return figures;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "median (min-max)" of the values.
std::string Spread(const std::vector<double>& values, const char* format) {
    char text[128];
    const std::string pattern = std::string(format) + " (" + format + "-" + format + ")";
    snprintf(text, sizeof text, pattern.c_str(), Median(values), *std::min_element(values.begin(), values.end()),
             *std::max_element(values.begin(), values.end()));
    return text;
}

// The list's texts in a table for the shell, written by a process of its own.
bool PrepareTable(int argc, char** argv, int rows, const std::string& db) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TELApp app(argc, argv);
    TELAppPaths::setDefaultFolders({SORVI_DEFAULTS_DIR});
    app.init();
    LogListView list(nullptr, "list");
    FillList(list, rows);
    return WriteTable(*list.rows(), db);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string one;
    if (args.size() >= 2 && args[0] == "--one") {
        one = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    const bool text = !args.empty() && args[0] == "--text";
    if (text) args.erase(args.begin());
    const int rows = args.empty() ? 1000000 : atoi(args[0].c_str());
    const std::string data = MakeDataFolder();
    if (data.empty() || rows < 0) return 1;
    int result = 0;
    if (!one.empty()) {
        result = RunOne(argc, argv, rows, text, one);
    } else if (!PrepareTable(argc, argv, rows, data + "/rows.db")) {
        fprintf(stderr, "cannot prepare the table\n");
        result = 1;
    } else {
        const char* mode = text ? "-table" : "-csv";
        printf("rows %d, %s\n", rows, text ? "text table" : "CSV");
        std::vector<double> reports, shells, grown;
        Figures figures;
        for (int turn = 1; turn <= 3 && result == 0; ++turn) {
            // A new file each turn: the dialog asks before it replaces one.
            const std::string out = data + "/report" + std::to_string(turn) + (text ? ".txt" : ".csv");
            // Each run starts on a disk that has written back the files of the runs before.
            sync();
            figures = RunChild(argv[0], rows, text, out);
            sync();
            const double shell = TimeShell(data + "/rows.db", data + "/shell.out", mode);
            if (figures.seconds < 0 || shell < 0) {
                fprintf(stderr, "a run failed\n");
                result = 1;
                break;
            }
            printf("turn %d: report %.3f s (peak %.1f MB, %.1f MB beyond the list, longest pause %.3f s), "
                   "sqlite3 %s %.3f s\n",
                   turn, figures.seconds, figures.peakMb, figures.grownMb, figures.pauseSeconds, mode, shell);
            reports.push_back(figures.seconds);
            shells.push_back(shell);
            grown.push_back(figures.grownMb);
        }
        if (result == 0) {
            printf("report %.1f MB, sqlite3 %.1f MB\n", figures.fileMb,
                   std::filesystem::file_size(data + "/shell.out") / 1e6);
            printf("median (min-max): report %s, sqlite3 %s %s\n", Spread(reports, "%.3f").c_str(), mode,
                   Spread(shells, "%.3f").c_str());
            std::vector<double> ratios;
            for (size_t i = 0; i < reports.size(); ++i) ratios.push_back(reports[i] / shells[i]);
            printf("time ratio %s%s\n", Spread(ratios, "%.2f").c_str(), text ? "" : " (target 1.5)");
            printf("memory beyond the list %s MB, %.2f times the file (target 1.5)\n", Spread(grown, "%.1f").c_str(),
                   Median(grown) / figures.fileMb);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return result;
}
