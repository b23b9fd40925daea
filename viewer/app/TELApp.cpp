/*
 * Runs the program's start around the Qt application object and keeps the settings, databases,
 * translators and main window in one static ProgramObjects that the accessors read. processArgs()
 * comes first, so that a reset replaces the user files before they are opened; init() then
 * prepares those files, reads the settings, loads the translations the settings ask for and opens
 * the two databases. Failures on the way are told in modal boxes and do not stop init(). The
 * destructor empties the shared objects again while the application object still exists.
 */
#include "app/TELApp.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTranslator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/TELAppPaths.h"
#include "app/TelSettings.h"
#include "foundation/StdOptionParserC.h"
#include "foundation/Trace.h"
#include "params/UniParamsDbC.h"
#include "storage/FiltersDb.h"
#include "storage/SessionsDb.h"
#include "viewerlib/PlainTextBox.h"
#include "viewerlib/QtText.h"

namespace {

// The catalogues in loading order; Qt 6 keeps its widget texts in qtbase_de.
constexpr const char* kCatalogues[] = {"sorvi_de.qm", "uniparamui_de.qm", "qtbase_de.qm", "qt_de.qm"};
// Also sizes the translator array in ProgramObjects, so a catalogue added to the list gets its
// slot by itself.
constexpr int kCatalogueCount = sizeof kCatalogues / sizeof kCatalogues[0];

struct ProgramObjects {
    std::unique_ptr<TelSettings> settings;
    std::unique_ptr<FiltersDb> filtersDb;
    std::unique_ptr<SessionsDb> sessionsDb;
    std::unique_ptr<QTranslator> translators[kCatalogueCount];
    // Not owned: QPointer turns null by itself when the window is deleted, so mainWidget() never
    // returns a dangling pointer.
    QPointer<QWidget> mainWidget;
};

// The static is built at the first call and outlives the TELApp object. That is why the destructor
// empties it explicitly instead of leaving Qt objects and open databases to the end of the
// process.
ProgramObjects& Objects() {
    static ProgramObjects objects;
    return objects;
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

StringC TranslateDbMessage(const char* context, const char* text) {
    return StringC(QCoreApplication::translate(context, text).toUtf8().constData());
}

// A critical box without an escape button, its text shown as it stands (cut
// to what a screen can show).
void ShowCritical(const QString& title, const QString& text, const QString& button) {
    // During the start there may be no active window yet; the parent is then null and the box
    // stands alone.
    PlainTextBox box(QMessageBox::Critical, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.addButton(button, QMessageBox::AcceptRole);
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    box.exec();
}

}  // namespace

TELApp::TELApp(int& argc, char** argv) : QApplication(argc, argv) {}

// This body runs before the QApplication base is destroyed, so the translators can still be
// uninstalled from a living application.
TELApp::~TELApp() {
    releaseObjects();
    removeTranslations();
}

// The order of the steps matters: the language comes from the settings, the boxes need the
// language, and the databases need the folder. Releasing the old objects first lets a repeated
// call start afresh.
void TELApp::init() {
    releaseObjects();
    ViewerDb::setTranslator(TranslateDbMessage);
    TELAppPaths::SetupReport setup;
    // Problems are only collected here and shown further down, once the translations are loaded.
    TELAppPaths::setupUserFiles(false, &setup);
    ProgramObjects& objects = Objects();
    objects.settings = std::make_unique<TelSettings>();
    const bool settingsRead = objects.settings->readConfiguration();
    // Before any box, so that the boxes of the start speak the user's language.
    loadTranslations();
    // Before the databases, whose own errors would only say that a file did not open.
    const bool folderMade = setup.folderNotMade.empty();
    if (!folderMade) showFolderNotMade(setup);
    if (!setup.damaged.empty()) showDamagedFiles(setup.damaged);
    // A failed read without an error text passes without a box.
    if (!settingsRead && objects.settings->lastError().Length() > 0) showSettingsError();
    // Without the folder they cannot open, and its box has told why.
    openFiltersDb(folderMade);
    openSessionsDb(folderMade);
}

// Needs the settings object to exist, as settingsDatabase() is null without it.
void TELApp::showSettingsError() {
    UniParamsDbC* db = settingsDatabase();
    // arg() applies to the last piece alone, so a "%1" within the file path stays as it is. The
    // two values are filled in one pass, so a marker inside the first is not replaced by the
    // second.
    const QString text = tr("Error reading configuration. \r\nConfiguration file:") + "\"" + configFilePath() + "\"" +
                         tr("\r\nLast database error: %1.\r\n Message : %2")
                             .arg(QString::number(db->LastError()), FromStringC(db->GetErrorText()));
    ShowCritical(tr("Error"), text, tr("OK"));
}

// The message names both the folder that was wanted and the path at which making it failed.
// ENOTDIR gets a sentence of its own; for other errors the system's text is used, which strerror
// gives in the locale's encoding.
void TELApp::showFolderNotMade(const TELAppPaths::SetupReport& setup) {
    const QString folder = FromUtf8(TELAppPaths::userDataFolder());
    const QString level = FromUtf8(setup.folderNotMade);
    ShowCritical(tr("Error"),
                 setup.folderError == ENOTDIR
                     ? tr("The user folder %1 could not be created.\n%2 is not a folder.").arg(folder, level)
                     : tr("The user folder %1 could not be created.\n%2: %3")
                           .arg(folder, level, QString::fromLocal8Bit(strerror(setup.folderError))),
                 tr("OK"));
}

// Otherwise a replaced file's contents would just vanish.
void TELApp::showDamagedFiles(const std::vector<TELAppPaths::DamagedFile>& files) {
    // The files share one box, a paragraph each, so several damaged files need only one answer.
    QStringList texts;
    for (const TELAppPaths::DamagedFile& file : files) {
        const QString path = FromUtf8(file.path);
        texts << (file.replaced ? tr("The file %1 is damaged. It is kept as %2, and the program uses its default copy "
                                     "instead.")
                                      .arg(path, path + ".bak")
                                : tr("The file %1 is damaged, and no default copy could replace it. The program goes "
                                     "on without it.")
                                      .arg(path));
    }
    PlainTextBox box(QMessageBox::Warning, tr("Warning"), texts.join("\n\n"), QMessageBox::NoButton,
                     QApplication::activeWindow());
    box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.exec();
}

// The open is tried whatever tellFailure says; the flag only silences the box. The object is
// stored even after a failed open, so filtersDb() is not null once init() is through.
void TELApp::openFiltersDb(bool tellFailure) {
    auto db = std::make_unique<FiltersDb>();
    if (!db->open(StringC(TELAppPaths::filtersDbPath().c_str())) && tellFailure) {
        ShowCritical("Error", tr("Error initialising filter database. ERROR: %1").arg(FromStringC(db->lastError())),
                     "OK");
    }
    Objects().filtersDb = std::move(db);
}

void TELApp::openSessionsDb(bool tellFailure) {
    auto db = std::make_unique<SessionsDb>();
    // With tellFailure false this is false even if the open failed, which skips both boxes. A
    // locked database gets a milder message than other failures, and the object is kept in each
    // case.
    const bool failed = !db->open(StringC(TELAppPaths::sessionsDbPath().c_str())) && tellFailure;
    if (failed && db->lastFailureWasBusy()) {
        ShowCritical(tr("Error"),
                     tr("The session database %1 is locked by another program. It is opened when it is next needed.")
                         .arg(sessionsDbPath()),
                     tr("OK"));
    } else if (failed) {
        ShowCritical(tr("Error"),
                     tr("Error initialising session database. ERROR: %1").arg(FromStringC(db->lastError())),
                     tr("OK"));
    }
    Objects().sessionsDb = std::move(db);
}

// Safe to repeat, as runApplication does after init(): the earlier translators go first, so none
// is installed twice. Before the settings exist language() gives 1, and nothing is loaded.
void TELApp::loadTranslations() {
    removeTranslations();
    if (language() != 2) return;
    const QString folder = applicationDirPath() + "/";
    for (int i = 0; i < kCatalogueCount; ++i) {
        auto translator = std::make_unique<QTranslator>();
        // A missing catalogue leaves its texts in English.
        (void)translator->load(folder + kCatalogues[i]);
        // Qt asks the translator installed last first, so a text found in several catalogues comes
        // from the later one in the list. Qt does not take ownership, so the pointer is kept in
        // Objects() for as long as it is installed.
        installTranslator(translator.get());
        Objects().translators[i] = std::move(translator);
    }
}

void TELApp::removeTranslations() {
    for (auto& translator : Objects().translators) {
        if (translator) removeTranslator(translator.get());
        translator.reset();
    }
}

// The settings' parameter database goes first, then settings, sessions, filters.
void TELApp::releaseObjects() {
    // Does nothing for objects already gone, so both init() and the destructor may call it.
    // Translators and the main window pointer are left alone.
    ProgramObjects& objects = Objects();
    if (objects.settings) objects.settings->releaseDatabase();
    objects.settings.reset();
    objects.sessionsDb.reset();
    objects.filtersDb.reset();
}

bool TELApp::processArgs(int argc, char** argv) {
    StdOptionParserC parser(argc, argv, true, 4, 25, 46);
    int reset = 0;
    parser.AddFlag(&reset, 0, "reset", "Reset application setting to factory defaults");
    parser.SetUsage((StringC("USAGE: ") + argv[0] + " [options]\n").CStr());
    const int result = parser.Parse();
    // A start without arguments is a normal one, not an error.
    const bool parsed = result == OPTION_OK || result == OPTION_NO_ARGUMENTS;
    const bool goOn = parsed && !parser.HelpRequested();
    // Help and a bad command line both show the usage and return false; only the exit code tells
    // them apart, 0 for help and 2 for a failed parse.
    commandLineExitCode_ = parsed ? 0 : 2;
    if (!goOn) showUsage(QString::fromLocal8Bit(parser.HelpText().CStr()).replace('\t', ":  "));
    int level = 0;
    unsigned mask = 0;
    GetDebugLevelMask(&level, &mask);
    // A trace level with an empty mask gets the default mask; for example, level 3 with mask 0
    // becomes level 3 with TRACE_MASK_DEFAULT. A mask that was set stays.
    if (level > 0 && mask == 0) SetDebugLevelMask(level, TRACE_MASK_DEFAULT);
    // Does not depend on goOn: once the parser has set the flag, the files are reset even if the
    // program then ends.
    if (reset) setupUserFiles(true);
    return goOn;
}

// Also on standard output: a terminal user sees it without the box.
void TELApp::showUsage(const QString& text) {
    fputs(text.toLocal8Bit().constData(), stdout);
    // Flushed before the box opens, as exec() blocks until it is closed and the text would
    // otherwise wait in the buffer.
    fflush(stdout);
    PlainTextBox box(QMessageBox::Information, "Sorvi Executable", text, QMessageBox::Ok);
    box.exec();
}

void TELApp::setMainWidget(QWidget* widget) { Objects().mainWidget = widget; }

QWidget* TELApp::mainWidget() { return Objects().mainWidget; }

// Null before init() and after releaseObjects(), as are the two database accessors; callers must
// allow for that.
TelSettings* TELApp::settings() { return Objects().settings.get(); }

int TELApp::language() { return settings() ? settings()->language() : 1; }

UniParamsDbC* TELApp::settingsDatabase() { return settings() ? settings()->database() : nullptr; }

FiltersDb* TELApp::filtersDb() { return Objects().filtersDb.get(); }

SessionsDb* TELApp::sessionsDb() { return Objects().sessionsDb.get(); }

QString TELApp::appDataFolder() { return FromUtf8(TELAppPaths::appDataFolder()); }

QString TELApp::configFilePath() { return FromUtf8(TELAppPaths::configFilePath()); }

QString TELApp::sessionsDbPath() { return FromUtf8(TELAppPaths::sessionsDbPath()); }

QString TELApp::filtersDbPath() { return FromUtf8(TELAppPaths::filtersDbPath()); }

QString TELApp::exportSettingsPath() { return FromUtf8(TELAppPaths::exportSettingsPath()); }

QString TELApp::fileGroupSettingsPath() { return FromUtf8(TELAppPaths::fileGroupSettingsPath()); }

QString TELApp::resourcePath() { return FromUtf8(TELAppPaths::resourcePath()); }

// Drops the report of unmade folders and damaged files that init() asks for; callers get only the
// result.
bool TELApp::setupUserFiles(bool reset) { return TELAppPaths::setupUserFiles(reset); }

QString TELApp::defaultFilePath(const QString& file) {
    return FromUtf8(TELAppPaths::defaultFilePath(file.toStdString()));
}

bool TELApp::copyFile(const QString& from, const QString& to) {
    return TELAppPaths::copyFile(from.toStdString(), to.toStdString());
}
