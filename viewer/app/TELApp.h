#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <vector>

#include "app/TELAppPaths.h"

class FiltersDb;
class SessionsDb;
class TelSettings;
class UniParamsDbC;

// The viewer's application object: prepares the user data folder, the
// settings, the translations and the filter and session databases, and
// gives every window the program-wide objects and the paths of the user
// files. The objects live in static storage until the object is destroyed.
class TELApp : public QApplication {
    Q_OBJECT

public:
    TELApp(int& argc, char** argv);
    ~TELApp() override;

    // User files, settings, translations, filter database, session database;
    // a failure is shown and the program goes on. A second call starts afresh.
    void init();
    // The German catalogues beside the program when the language is 2; a
    // missing one leaves its texts in English. Replaces those loaded before.
    void loadTranslations();
    // The command line: --reset, --help and the debug options. False when the
    // program is to end without a main window; commandLineExitCode() then
    // tells a help request (0) from a bad command line (2).
    bool processArgs(int argc, char** argv);
    int commandLineExitCode() const { return commandLineExitCode_; }

    // The main window, which parents the shared session dialog; null before
    // it is made and after it is gone.
    static void setMainWidget(QWidget* widget);
    static QWidget* mainWidget();

    static TelSettings* settings();
    // 1 English, 2 German; 1 without settings.
    static int language();
    static UniParamsDbC* settingsDatabase();
    static FiltersDb* filtersDb();
    static SessionsDb* sessionsDb();

    static QString appDataFolder();
    static QString configFilePath();
    static QString sessionsDbPath();
    static QString filtersDbPath();
    static QString exportSettingsPath();
    static QString fileGroupSettingsPath();
    static QString resourcePath();
    static bool setupUserFiles(bool reset);
    static QString defaultFilePath(const QString& file);
    static bool copyFile(const QString& from, const QString& to);

private:
    static void releaseObjects();
    static void removeTranslations();
    void showSettingsError();
    static void showFolderNotMade(const TELAppPaths::SetupReport& setup);
    static void showDamagedFiles(const std::vector<TELAppPaths::DamagedFile>& files);
    // A failure is shown when tellFailure is set.
    void openFiltersDb(bool tellFailure);
    void openSessionsDb(bool tellFailure);
    static void showUsage(const QString& text);

    int commandLineExitCode_ = 0;
};
