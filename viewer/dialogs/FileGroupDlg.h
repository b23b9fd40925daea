#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "dialogs/FileGroupUI.h"
#include "foundation/DateTimeC.h"
#include "foundation/YRegex.h"

class UniParamsDbSQLite;

// The file-group dialog: a rule of "tfilegroup.dat" splits file names into a
// part tested against the user's filter and a date tested against a window;
// the dialog keeps the user's choices in the same file and lists the files.
class FileGroupDlg : public FileGroupUI {
    Q_OBJECT

public:
    // The user's choices; no dates and notOlder -1 when unset.
    struct FileGroupData {
        QString filter;
        QString directory;
        std::unique_ptr<DateTimeC> dateTo;
        std::unique_ptr<DateTimeC> dateFrom;
        int notOlder = -1;
    };

    explicit FileGroupDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = {});
    ~FileGroupDlg() override;

    using FileGroupUI::exec;
    // -1 without showing the dialog when the settings cannot be loaded.
    int exec(bool open);
    // Appends the paths of the picked files; false when the rule cannot be read.
    bool getFiles(QStringList& list);
    bool init(bool open);
    bool readConfig();
    bool readGroup();
    bool writeGroup();
    bool groupToDialog(const FileGroupData* shown);
    bool dialogToGroup(FileGroupData* target);
    bool setFilePattern(const QString& pattern);
    bool setFilterPattern(const FileGroupData* source);
    bool checkFilter();
    bool fileMatches(const QString& name);
    bool filterMatches(const QString& text);

public slots:
    void accept() override;
    void onBrowse() override;

private:
    bool ensureLoaded();
    bool readInteger(const char* key, int& value);
    bool readText(const char* key, QString& value);
    bool compile(YRegex& regex, const QString& pattern, const QString& message);
    void showWriteError();
    void dateWindow(QDate& first, QDate& last) const;
    static int groupNumber(const PagedArrayC<StringC>& groups, int match);

    YRegex fileRegex;
    YRegex filterRegex;
    QString filePattern;
    int filterMatch = 0;
    int yearMatch = 1;
    int monthMatch = 2;
    int dayMatch = 3;
    FileGroupData group;
    bool loaded = false;
    std::unique_ptr<UniParamsDbSQLite> settingsDb;
};
