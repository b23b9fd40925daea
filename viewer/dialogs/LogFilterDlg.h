#pragma once

#include <QPixmap>
#include <QString>

#include "dialogs/LogFilterUI.h"
#include "storage/LogFilter.h"

class FiltersDb;

// The filter editor: edits the criteria of a filter and manages the saved
// filters of the application's filter database.
class LogFilterDlg : public LogFilterUI {
    Q_OBJECT

public:
    explicit LogFilterDlg(QWidget* parent = nullptr, const char* name = nullptr);

    // The fields in the applied form (dates as bounds).
    LogFilter& currentFilter();
    void filterToDialog(const LogFilter& filter, bool stored);
    void dialogToFilter(LogFilter& filter, bool stored);
    void saveFilter(const QString& name, bool isNew);
    // Refills the list and selects name, or the current text when name is null.
    void reloadFilters(const QString& name);
    void setAppMask(int mask);
    int appMask() const;
    int modeMask() const { return 1; }

public slots:
    void onOK() override;
    void onFilterChanged() override;
    void onSaveFilter() override;
    void onSaveAsFilter();
    void onDeleteFilter() override;
    void onSetAsDefaultFilter() override;
    void listFilters();
    void printFilterDbError();

private:
    LogFilter filter;
    FiltersDb* filtersDb;
    QPixmap normalIcon;
    QPixmap defaultIcon;
};
