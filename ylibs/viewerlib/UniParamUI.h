#pragma once

#include <QIcon>
#include <QString>
#include <QTreeWidget>

class StringC;
class UniParamC;
class UniParamToolTip;
class UniParamValueC;
class UniParamsDbC;
class UPListViewItem;

// The parameter list: one parameter database as a tree of value-set rows,
// group rows and parameter rows with their values. Three masks over the
// attribute bits decide whether a parameter is listed, whether its value is
// shown and whether it may be edited; a double click or Return on an
// editable row opens the value editor, and a stored edit emits
// paramChanged. The database is not owned.
class UniParamUI : public QTreeWidget {
    Q_OBJECT

public:
    // addColumn() kinds.
    enum ColumnKind { COL_NAME = 0, COL_VALUE, COL_DESCRIPTION, COL_TYPE, COL_MIN, COL_MAX, COLUMN_KINDS };
    // setDisplayMode() bits; 0 alone is ONE_SET.
    enum DisplayMode { ONE_SET = 0, DISP_SET_SHORT = 0x01, DISP_SET_FULL = 0x02, DISP_GROUP = 0x04 };

    UniParamUI(QWidget* parent, const char* name, Qt::WindowFlags flags = {});

    // Loads the database when asked to; false when that fails (dbError says why).
    bool setDatabase(UniParamsDbC* db, bool load);
    void setDisplayMode(int mode) { displayMode_ = mode; }
    // Empties the list and appends a column of that kind (0..5).
    void addColumn(int kind);
    // Removes every column; the kinds keep their positions for the next addColumn.
    void removeColumns();
    // What the settings dialogs show: name, value and description columns,
    // sets with their groups, and parameters and values whose attribute bits
    // include read-only, advanced, path or write-only.
    void setUpSettingsList();

    void setParamMask02(bool on) { setBit(paramMask_, 0x02, on); }
    void setParamMask04(bool on) { setBit(paramMask_, 0x04, on); }
    void setParamMask10(bool on) { setBit(paramMask_, 0x10, on); }
    void setParamMask20(bool on) { setBit(paramMask_, 0x20, on); }
    void setParamMask40(bool on) { setBit(paramMask_, 0x40, on); }
    void setParamMask80(bool on) { setBit(paramMask_, 0x80, on); }
    void setValueMask02(bool on) { setBit(valueMask_, 0x02, on); }
    void setValueMask04(bool on) { setBit(valueMask_, 0x04, on); }
    void setValueMask20(bool on) { setBit(valueMask_, 0x20, on); }
    void setValueMask40(bool on) { setBit(valueMask_, 0x40, on); }
    void setValueMask80(bool on) { setBit(valueMask_, 0x80, on); }
    void setEditMask04(bool on) { setBit(editMask_, 0x04, on); }
    void setEditMask10(bool on) { setBit(editMask_, 0x10, on); }
    void setEditMask20(bool on) { setBit(editMask_, 0x20, on); }
    void setEditMask80(bool on) { setBit(editMask_, 0x80, on); }

    // A cell's text: line feeds removed, cut to limit characters and back to
    // its last blank (unless that is the first character), then "...".
    static QString shortenText(QString text, int limit);

public slots:
    virtual void editSelected();
    virtual void reloadItem(UPListViewItem* item);
    virtual void editParameter(QString name);
    virtual void reloadData();
    virtual void onSelectionChanged();
    virtual void onOnItem(QTreeWidgetItem* item);
    virtual bool canDisplayParam(const UniParamC* p);
    virtual bool canDisplayValue(const UniParamC* p);
    virtual bool canEditParam(const UniParamC* p);

signals:
    void editEnabled(bool on);
    void showTip(const QString& text);
    void hideTip();
    void focusIn(bool in);
    void dbError(int code, const char* name, const char* message);
    void paramChanged(const QString& set, const QString& name);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static void setBit(int& mask, int bit, bool on) { mask = on ? (mask | bit) : (mask & ~bit); }
    static bool matches(unsigned attributes, int mask) { return attributes == 0 || (attributes & mask) != 0; }

    bool display();
    bool displayInSetShortMode();
    bool displayInSetFullMode();
    bool displayInGroupMode();
    bool displayOneSet();
    bool displaySets(bool full);
    bool enumValues(QTreeWidgetItem* parent, const char* set);
    void fillItem(UPListViewItem* row, const UniParamC* p, const UniParamValueC* v);
    QString valueText(UPListViewItem* row, const UniParamC* p, const UniParamValueC* v);
    QTreeWidgetItem* groupItem(QTreeWidgetItem* parent, const QString& text);
    QTreeWidgetItem* groupItem(const QString& text);
    QTreeWidgetItem* newGroupItem(UPListViewItem* row, const QString& text);
    void setCell(QTreeWidgetItem* row, int kind, const QString& text);
    QString nameText(QTreeWidgetItem* row) const;
    UPListViewItem* selectedRow() const;
    bool readValue(const QString& set, const QString& name, UniParamValueC& value);
    // dbError with the database's last code and text.
    void reportDbError();

    int columns_[COLUMN_KINDS] = {-1, -1, -1, -1, -1, -1};
    int valueTextLimit_ = 100;
    int descriptionTextLimit_ = 50;
    int paramMask_ = 0xF6;
    int valueMask_ = 0x66;
    int editMask_ = 0xB4;
    int displayMode_ = DISP_SET_FULL | DISP_GROUP;
    QString setName_ = "GLOBAL";
    UniParamsDbC* db_ = nullptr;
    UniParamToolTip* toolTip_;
    QIcon setGroupIcon_;
    QIcon paramIcon_;
};
