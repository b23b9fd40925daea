/*
 * Turns the form's widgets into a SessionData and back, and manages the saved sessions in the
 * database. Choosing a session reads it, remembers it as stored and shows it through
 * sessionDataToDialog; OK and the save actions collect the widgets again through
 * dialogToSessionData. The remembered name and sources let a save notice that the stored session
 * has changed meanwhile. The database pointer may be null, so it is tested before use, and the
 * helpers that do not test it rely on their callers. Slots that change the file list end by
 * refreshing the source count in the status bar.
 */
#include "dialogs/ConnectDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/TELApp.h"
#include "app/TelSettings.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dialogs/DialogText.h"
#include "dialogs/FileBrowserUI.h"
#include "dialogs/FileGroupDlg.h"
#include "dialogs/FilterNameUI.h"
#include "dialogs/NamedList.h"
#include "storage/SessionsDb.h"
#include "viewerlib/QtText.h"
#include "viewerlib/UriC.h"

namespace {

// The one entry that stands for the system log in a session. Reading a session back tests only
// whether its event log list is empty, not this text.
constexpr const char* kEventLogSource = "localhost";

// The driver manager's data-source names, user and system ones alike.
QStringList DataSourceNames() {
    QStringList names;
    ODBCEnvironmentC environment;
    for (const std::string& name : environment.GetDataSourceNames()) names << QString::fromStdString(name);
    return names;
}

// A line edit at least as wide as its placeholder text, which Qt would cut.
void FitPlaceholder(QLineEdit& edit) {
    const QString hint = edit.placeholderText();
    const QFontMetrics metrics = edit.fontMetrics();
    // Qt's size hint is room for 17 "x" within the frame and margins.
    const int frame = edit.sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    // With a size hint of 127, an x of 7 and a hint text of 200 pixels, frame is 127 - 119 = 8 and
    // the minimum becomes 209. An empty hint sets 0, which lifts the minimum left by an earlier
    // one.
    edit.setMinimumWidth(hint.isEmpty() ? 0 : frame + metrics.horizontalAdvance(hint) + 1);
}

}  // namespace

ConnectDlg::ConnectDlg(QWidget* parent)
    : ConnectUI(parent, "ConnectDlg"),
      sessions(TELApp::sessionsDb()),
      normalIcon(TELApp::resourcePath() + "session_norm.bmp"),
      defaultIcon(TELApp::resourcePath() + "session_def.bmp"),
      statusLabel(new QLabel(this)) {
    statusLabel->setObjectName("statusLabel");
    statusLabel->setTextFormat(Qt::PlainText);
    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName("statusBar");
    statusBar->setSizeGripEnabled(true);
    statusBar->addWidget(statusLabel, 1);
    ConnectUILayout->addWidget(statusBar);

    // activated fires for a user's choice and not for changes made by code, so refilling the list
    // does not reload the form. Code that wants the sources shown calls onSessionListChanged
    // itself.
    connect(sessionList, &QComboBox::activated, this, &ConnectDlg::onSessionListChanged);
    auto* menu = new QMenu(saveBtn);
    menu->addAction(tr("&Save"), this, &ConnectDlg::onSave);
    menu->addAction(tr("Save &As..."), this, &ConnectDlg::onSaveAs);
    // The base form connects nothing to saveBtn; with a menu set, pressing it opens the choice of
    // Save and Save As.
    saveBtn->setMenu(menu);

    // The data sources come first, so that showOdbcSource can find a stored host among them and
    // adds it only when it is missing.
    fillOdbcSources();
    fillSessionList();
    onSessionListChanged();
    updateStatusBar();
}

// data is written only on OK; after any other close it keeps what the caller had in it.
bool ConnectDlg::execSession(SessionData& data) {
    if (exec() != QDialog::Accepted) return false;
    data = dialogToSessionData();
    return true;
}

void ConnectDlg::fillOdbcSources() { odbcSource->addItems(DataSourceNames()); }

QString ConnectDlg::currentSession() const { return sessionList->currentText(); }

void ConnectDlg::showDbError() {
    const QString text = sessions ? FromStringC(sessions->lastError()) : QString();
    dialogtext::ShowMessage(QMessageBox::Critical, QApplication::activeWindow(), tr("ERROR"), text, tr("OK"));
}

void ConnectDlg::fillSessionList() {
    sessionList->clear();
    StringC defaultName;
    // A default name that cannot be read becomes empty and the list is still filled. Only a
    // failure to list the sessions shows an error, and the combo box then stays empty.
    if (!sessions || !sessions->getDefaultSessionName(defaultName)) defaultName = StringC();
    PagedArrayC<StringC> names;
    if (!sessions || !sessions->listSessions(names)) {
        showDbError();
        return;
    }
    namedlist::Fill(*sessionList, names, defaultName, normalIcon, defaultIcon);
}

void ConnectDlg::refreshSessionList(const QString& name) {
    // The current text has to be read before fillSessionList clears the list.
    const QString kept = name.isNull() ? currentSession() : name;
    fillSessionList();
    namedlist::Select(*sessionList, kept);
}

void ConnectDlg::showSession(const QString& name) {
    refreshSessionList(name);
    onSessionListChanged();
    odbcPass->setFocus();
}

void ConnectDlg::sessionDataToDialog(const SessionData& data) {
    fileList->clear();
    // NextUsed steps from one used slot to the next and gives a negative index at the end, so
    // unused slots are skipped.
    for (int i = data.fileSources.NextUsed(-1); i >= 0; i = data.fileSources.NextUsed(i))
        appendPath(FromStringC(*data.fileSources.Get(i)));
    useSysLog->setChecked(data.eventLogSources.Count() > 0);
    // The form has fields for one ODBC source, so the first used entry is the one shown; -1
    // unticks the group.
    const int first = data.odbcSources.NextUsed(-1);
    odbcSourceEnabled->setChecked(first >= 0);
    if (first >= 0) showOdbcSource(*data.odbcSources.Get(first));
    // This also runs with first at -1, where it drops the password kept from the session shown
    // before. Otherwise that password could be saved with this session.
    showKeptPassword(data, first);
    updateStatusBar();
}

// The password field stays empty and says why, wide enough for the whole
// hint: a cut one would not say it.
void ConnectDlg::showKeptPassword(const SessionData& data, int index) {
    const StringC* kept = index >= 0 ? data.unreadablePasswords.Get(index) : nullptr;
    keptPassword = kept ? *kept : StringC();
    odbcPass->setPlaceholderText(keptPassword.Length() > 0 ? tr("The stored password cannot be read") : QString());
    FitPlaceholder(*odbcPass);
}

// A data source that the driver manager does not list keeps its name: the
// session must never connect to another database with its password.
void ConnectDlg::showOdbcSource(const StringC& text) {
    const UriC uri(text);
    odbcUser->setText(FromStringC(uri.queryItem("user")));
    odbcPass->setText(FromStringC(uri.queryItem("pass")));
    const QString host = FromStringC(uri.host());
    // The combo box is not editable, so a name can be current only as one of its items. The
    // case-sensitive match keeps Orders and orders apart.
    if (odbcSource->findText(host, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) odbcSource->addItem(host);
    odbcSource->setCurrentIndex(odbcSource->findText(host, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Builds the sources afresh from the widgets: the system log and the ODBC source are left out when
// unticked, whatever their fields hold.
SessionData ConnectDlg::dialogToSessionData() {
    SessionData data;
    for (int i = 0; i < fileList->topLevelItemCount(); ++i)
        SessionData::append(data.fileSources, ToStringC(fileList->topLevelItem(i)->text(0)));
    if (useSysLog->isChecked()) SessionData::append(data.eventLogSources, kEventLogSource);
    if (odbcSourceEnabled->isChecked()) {
        UriC uri;
        uri.setScheme("odbc");
        uri.addQueryItem("user", ToStringC(odbcUser->text()));
        uri.addQueryItem("pass", ToStringC(odbcPass->text()));
        uri.setHost(ToStringC(odbcSource->currentText()));
        SessionData::append(data.odbcSources, uri.toString());
        // A typed password wins over the kept one. Both lists start empty and get one entry, so
        // the source and its kept password share an index, which is how showKeptPassword pairs
        // them.
        if (keptPassword.Length() > 0 && odbcPass->text().isEmpty())
            SessionData::append(data.unreadablePasswords, keptPassword);
    }
    updateStatusBar();
    return data;
}

void ConnectDlg::onSessionListChanged() {
    SessionData data;
    // Only a successful read replaces the remembered copy and the form; a failed one leaves both
    // as they were.
    if (sessions && sessions->getSession(ToStringC(currentSession()), data)) {
        readName = currentSession();
        readSession = data;
        sessionDataToDialog(data);
    } else {
        showDbError();
    }
}

void ConnectDlg::onSave() { saveSession(currentSession(), dialogToSessionData()); }

bool ConnectDlg::saveSession(const QString& name, const SessionData& data) {
    // sessions is tested first because changedSinceRead uses it unchecked. Answering No returns
    // false without a message and leaves the stored session alone.
    if (sessions && changedSinceRead(name) &&
        !dialogtext::Ask(this, tr("Question"),
                         tr("The session '%1' was changed by another program after it was read here. Do you want to "
                            "replace it with the sources shown here?")
                             .arg(name))) {
        return false;
    }
    if (!sessions || !sessions->updateSession(ToStringC(name), data)) {
        showDbError();
        return false;
    }
    // From here on the stored session is the one written by this dialog, so the next Save does not
    // ask about this change.
    rememberStored(name);
    return true;
}

// Reads the session back instead of keeping what was passed in, so that changedSinceRead compares
// one stored form with another. A failed read clears readName. sessions must not be null here.
void ConnectDlg::rememberStored(const QString& name) {
    SessionData stored;
    readName = sessions->getSession(ToStringC(name), stored) ? name : QString();
    readSession = stored;
}

// A session the dialog never read, or one gone from the file, is not asked about.
bool ConnectDlg::changedSinceRead(const QString& name) {
    SessionData stored;
    return name == readName && sessions->getSession(ToStringC(name), stored) && !stored.sameSources(readSession);
}

void ConnectDlg::onSaveAs() {
    FilterNameUI ask(this);
    ask.setWindowTitle(tr("Session Name"));
    ask.groupBox1->setTitle(tr("Session Name"));
    QString name;
    // The loop ends on Cancel or on a free name. If a taken name is entered and the next round is
    // cancelled, name is null again, so nothing is added and the refresh below keeps the current
    // selection.
    while (ask.exec() == QDialog::Accepted) {
        name = ask.filterName->text();
        // No name saves nothing, and the current session stays.
        if (name.isEmpty()) return;
        // An id of 1 or more means that the name is taken; anything lower lets it through to
        // addSession.
        if (!sessions || sessions->getSessionId(ToStringC(name)) < 1) break;
        dialogtext::ShowMessage(QMessageBox::Information, this, tr("Information"),
                                tr("Session: %1 already exists. Please choose different name.").arg(name), tr("OK"));
        name = QString();
    }
    if (!name.isEmpty()) {
        // The form already shows what is stored here, so the new session needs selecting but no
        // reload.
        if (sessions && sessions->addSession(ToStringC(name), dialogToSessionData()))
            rememberStored(name);
        else
            showDbError();
    }
    refreshSessionList(name);
}

void ConnectDlg::onSetAsDefault() {
    if (sessions && sessions->setDefaultSession(ToStringC(currentSession())))
        refreshSessionList(QString());
    else
        showDbError();
}

void ConnectDlg::onDeleteSession() {
    StringC defaultName;
    // The default name is read first because the default session must not be deleted; if it cannot
    // be read, nothing is deleted.
    if (!sessions || !sessions->getDefaultSessionName(defaultName)) {
        showDbError();
    } else if (currentSession() == FromStringC(defaultName)) {
        dialogtext::ShowMessage(QMessageBox::Critical, this, tr("Error"), tr("Default session removing is not allowed"),
                                tr("OK"));
    } else if (!sessions->deleteSession(ToStringC(currentSession()))) {
        showDbError();
    } else {
        refreshSessionList(QString());
        // The sources follow the entry that became current, so that a later
        // Save cannot write the deleted session's sources over it.
        if (sessionList->count() > 0) onSessionListChanged();
    }
}

// Compares the text exactly, so logs/a.log and ./logs/a.log count as two paths.
bool ConnectDlg::containsPath(const QString& path) const {
    for (int i = 0; i < fileList->topLevelItemCount(); ++i)
        if (fileList->topLevelItem(i)->text(0) == path) return true;
    return false;
}

// The tree given to the constructor takes the new item as its last row and owns it.
void ConnectDlg::appendPath(const QString& path) { new QTreeWidgetItem(fileList, QStringList(path)); }

// Runs the file-name question; the chosen path becomes the new TAVO_PATH.
bool ConnectDlg::askFileName(QString& name) {
    FileBrowserUI ask(this);
    ask.fileName->setText(name);
    // Cancel leaves both the caller's name and the stored setting unchanged.
    if (ask.exec() != QDialog::Accepted) return false;
    name = ask.fileName->text();
    if (TelSettings* settings = TELApp::settings()) settings->setTavoPath(ToStringC(name));
    return true;
}

void ConnectDlg::onAddFile() {
    TelSettings* settings = TELApp::settings();
    QString name = settings ? FromStringC(settings->tavoPath()) : QString();
    // askFileName has to run first because it replaces name; containsPath then tests the chosen
    // path. A path already listed is dropped without a message.
    if (askFileName(name) && !containsPath(name)) appendPath(name);
    updateStatusBar();
}

void ConnectDlg::onEditFile() {
    QTreeWidgetItem* item = fileList->currentItem();
    // In Qt an item can be current without being selected. The Edit button follows the selection,
    // so both are required.
    if (item && item->isSelected()) {
        QString name = item->text(0);
        if (askFileName(name)) item->setText(0, name);
    }
    updateStatusBar();
}

void ConnectDlg::onRemoveFile() {
    QTreeWidgetItem* item = fileList->currentItem();
    if (item && item->isSelected()) {
        const int row = fileList->indexOfTopLevelItem(item);
        // The neighbour becomes current before the item goes: the one below, or else the one
        // above. With three rows and the last one removed, row 3 does not exist and row 1 is
        // taken; a single item has no neighbour and next stays null.
        QTreeWidgetItem* next = fileList->topLevelItem(row + 1);
        if (!next) next = fileList->topLevelItem(row - 1);
        if (next) fileList->setCurrentItem(next);
        // Deleting a tree item also takes it out of its tree.
        delete item;
    }
    updateStatusBar();
}

void ConnectDlg::tavoListChanged() {
    const bool selected = !fileList->selectedItems().isEmpty();
    editFBtn->setEnabled(selected);
    removeFBtn->setEnabled(selected);
    updateStatusBar();
}

void ConnectDlg::onTavoAddGroup() {
    FileGroupDlg group(this);
    QStringList files;
    if (group.exec(true) == QDialog::Accepted && group.getFiles(files)) {
        // Each path is tested against the list as it grows, so one that occurs twice in files is
        // added once.
        for (const QString& path : files)
            if (!containsPath(path)) appendPath(path);
    }
    updateStatusBar();
}

void ConnectDlg::onTavoRemoveAll() {
    fileList->clear();
    // Called directly, so that Edit and Remove are disabled for the empty list without relying on
    // a selection signal.
    tavoListChanged();
    updateStatusBar();
}

void ConnectDlg::updateStatusBar() {
    // Each file counts as one source, and the system log and the ODBC source add one each: three
    // files with both ticked give 5.
    const int count = fileList->topLevelItemCount() + (useSysLog->isChecked() ? 1 : 0) +
                      (odbcSourceEnabled->isChecked() ? 1 : 0);
    statusLabel->setText(tr("Tavo Sources: %1").arg(count));
}
