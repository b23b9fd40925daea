#pragma once

#include <QPixmap>
#include <QString>

#include "dialogs/ConnectUI.h"
#include "storage/SessionData.h"

class QLabel;
class SessionsDb;

// The "Log Source Configuration" dialog: picks the sources of a log window
// and manages the saved sessions of the application's session database.
class ConnectDlg : public ConnectUI {
    Q_OBJECT

public:
    explicit ConnectDlg(QWidget* parent = nullptr);

    // Runs the dialog; on OK fills data with the dialog's sources.
    bool execSession(SessionData& data);
    void fillOdbcSources();
    void fillSessionList();
    // Refills the list and selects name, or the current text when name is null.
    void refreshSessionList(const QString& name);
    // Selects the session of that name and shows its sources.
    void showSession(const QString& name);
    void showDbError();
    // Replaces the stored sources of the session; one that another program
    // changed since the dialog read it is replaced only when the user says so.
    // False when it was not saved (the error was shown).
    bool saveSession(const QString& name, const SessionData& data);

public slots:
    void sessionDataToDialog(const SessionData& data);
    SessionData dialogToSessionData();
    void onSaveAs();
    void onSave();
    void onAddFile() override;
    void onRemoveFile() override;
    void onEditFile() override;
    void tavoListChanged() override;
    void onTavoAddGroup() override;
    void onTavoRemoveAll() override;
    void onDeleteSession() override;
    void onSetAsDefault() override;
    void onSessionListChanged() override;
    void updateStatusBar() override;

private:
    bool containsPath(const QString& path) const;
    void appendPath(const QString& path);
    void showOdbcSource(const StringC& text);
    bool askFileName(QString& name);
    void showKeptPassword(const SessionData& data, int index);
    QString currentSession() const;
    // The session as the file holds it now, kept to see another program's changes.
    void rememberStored(const QString& name);
    bool changedSinceRead(const QString& name);

    SessionsDb* sessions;
    QPixmap normalIcon;
    QPixmap defaultIcon;
    QLabel* statusLabel;
    // The stored form of a shown password that could not be read; saved
    // again as it was unless the user types a password.
    StringC keptPassword;
    // The session last read from or written to the file, as it was stored then.
    QString readName;
    SessionData readSession;
};
