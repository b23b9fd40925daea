// Writes a CSV report of a log list of N rows (default 1,000,000) through the
// report dialog and times it against the sqlite3 shell writing the same rows
// as CSV from a table (`sqlite3 -csv db "SELECT * FROM t"`), in the same run.
// Each side runs three times, taking turns; the best time of each counts.
//   report_bench [rows]
// Target: the report within 2 times the shell's time.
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
#include <cstdio>
#include <filesystem>
#include <string>

#include "LogListModel.h"
#include "LogListView.h"
#include "app/TELApp.h"
#include "app/TELAppPaths.h"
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
    model->clear(std::make_shared<const EntryGeneration>(EntryGeneration{set}));
    const auto keep = [&set](const StringC& text) { return set->texts.Add(text.CStr(), text.Length()); };
    for (int i = 0; i < rows; ++i) {
        LogEntry& entry = *set->entries.Append();
        entry.time.SetTime(1450000000 + i);
        entry.remote_addr = keep(StringC::Format("10.0.%d.%d", (i >> 8) & 255, i & 255));
        entry.local_addr = keep(StringC::Format("host-%02d", i % 40));
        entry.event = keep(StringC::Format("Session %d started by user \"op%03d\", mode view, 1280x1024", i, i % 500));
        entry.app_type = APP_TYPE_HOST;
        entry.type = i % 2;
        model->append(entry, source);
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

double TimeShell(const std::string& db, const std::string& out) {
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
        execlp(SQLITE3_SHELL, SQLITE3_SHELL, "-csv", db.c_str(), "SELECT * FROM t;", static_cast<char*>(nullptr));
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
            start = Clock::now();
            creator.ybExport->click();
            creator.onClose();
        });
        creator.exec();
        qApp->removeEventFilter(this);
        return saved ? seconds : -1;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box != nullptr && event->type() == QEvent::Show) {
            seconds = Since(start);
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
};

bool UseCsv(const QString& settings) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(settings.toUtf8().constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db,
                           "UPDATE param_value SET param_value = '0' WHERE param_id = "
                           "(SELECT param_id FROM parameter WHERE param_code_name = 'REPORT_TYPE')",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? atoi(argv[1]) : 1000000;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string data = MakeDataFolder();
    if (data.empty()) return 1;
    int result = 0;
    {
        TELApp app(argc, argv);
        TELAppPaths::setDefaultFolders({SORVI_DEFAULTS_DIR});
        app.init();
        const QString settings = TELApp::exportSettingsPath();
        LogListView list(nullptr, "list");
        auto start = Clock::now();
        FillList(list, rows);
        printf("rows %d, list filled in %.2f s\n", rows, Since(start));
        const std::string db = data + "/rows.db";
        if (!UseCsv(settings) || !WriteTable(*list.rows(), db)) {
            fprintf(stderr, "cannot prepare the settings or the table\n");
            return 1;
        }
        double report = 1e9;
        double shell = 1e9;
        for (int turn = 0; turn < 3; ++turn) {
            const std::string out = data + "/report" + std::to_string(turn) + ".csv";
            const double seconds = ReportRun(list, settings, out).run();
            const double shellSeconds = TimeShell(db, data + "/shell.csv");
            if (seconds < 0 || shellSeconds < 0) {
                fprintf(stderr, "a run failed\n");
                result = 1;
                break;
            }
            printf("turn %d: report %.3f s, sqlite3 -csv %.3f s\n", turn + 1, seconds, shellSeconds);
            report = std::min(report, seconds);
            shell = std::min(shell, shellSeconds);
        }
        if (result == 0) {
            const auto reportSize = std::filesystem::file_size(data + "/report0.csv");
            const auto shellSize = std::filesystem::file_size(data + "/shell.csv");
            printf("report %ju bytes, sqlite3 %ju bytes\n", uintmax_t(reportSize), uintmax_t(shellSize));
            printf("best: report %.3f s, sqlite3 -csv %.3f s, ratio %.2f (target 2)\n", report, shell,
                   report / shell);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return result;
}
