#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "report/ReportCreatorUI.h"
#include "report/ReportWriter.h"

class QTreeView;
class UniParamsDbSQLite;

// The report dialog of a list: shows and edits the report settings file and
// writes every row of the list, with every visible column, as a CSV file or
// as a bordered text table, in UTF-8.
class RaportCreator : public ReportCreatorUI {
    Q_OBJECT

public:
    // The list is also the dialog's parent; its model gives the header and
    // the rows in the list's order.
    RaportCreator(QTreeView* list, const QString& settingsPath);
    ~RaportCreator() override;

    // Attaches the settings file and runs the dialog modally; -1 at once,
    // without showing it, when the file cannot be attached.
    int exec() override;
    // While an export runs, a close (Escape, the window's close button)
    // stops it, leaving no file and no message, and ends the dialog.
    void done(int result) override;
    // Asked between the rows of an export, often enough for the dialog to
    // answer: takes input and tells whether the export goes on; a stop ends
    // it without a file and without a message. By default it takes input
    // and goes on.
    using KeepWriting = std::function<bool()>;
    void setKeepWriting(KeepWriting ask) { keepWriting = std::move(ask); }
    // Called after an export that stopped, once it has let go of its file:
    // where the stop has a reason to tell, its box shows then.
    using Stopped = std::function<void()>;
    void setStopped(Stopped tell) { stoppedTold = std::move(tell); }

public slots:
    void onExport() override;
    void onClose() override;
    void onBrowse() override;
    virtual void stepProgress();

private:
    bool initParamList();
    bool loadSettings();
    QString targetFileName();
    bool writeCsv();
    bool writeTextTable();
    // Tells how the report's file ended: closed is the result of its close.
    bool closedReport(bool closed, const QString& name, ReportFile& file);
    TextReportFormat textFormat() const;

    QString extension() const;
    QString askFileName();
    // Logical indexes of the list's shown columns, in the order on screen.
    QList<int> reportColumns() const;
    void setBusy(bool busy);
    void resetProgress(int total);
    void setProgress(int value);
    // One row passed over; false once the export is to stop.
    bool rowDone();
    // Takes input through keepWriting; false once the export is to stop.
    bool goesOn();
    int showBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                QMessageBox::StandardButtons buttons);
    void showFileError(const QString& first, const QString& caption, const QString& name, ReportFile& file);
    void showReportError(const QString& text, int code);
    void showSaved();

    std::unique_ptr<UniParamsDbSQLite> settingsDb;
    QString settingsPath;
    QTreeView* list;
    bool reportType = true;
    int32_t maxColumnWidth = 200;
    int32_t minColumnWidth = 3;
    int32_t maxLineWidth = 2000;
    int32_t linesPerPage = 60;
    bool printPageNumber = true;
    bool showBorders = true;
    bool useFormFeed = false;
    bool printHead = true;
    bool usePages = true;
    char csvQuote = '"';
    char csvSeparator = ',';

    bool exporting = false;
    bool stopped = false;  // the export that runs is to stop
    KeepWriting keepWriting;
    Stopped stoppedTold;
    int progress = 0;
    QElapsedTimer sinceEvents;
};
