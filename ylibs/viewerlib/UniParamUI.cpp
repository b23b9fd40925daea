/*
 * Fills a tree with parameter values read from a database, nested under set and group rows, and
 * lets the user change one in a dialog. Columns and masks are chosen first; reloadData then clears
 * the tree, display picks the listings for the current mode, and enumValues makes a row for each
 * value that passes the masks. A row keeps the parameter's code name and, where there is one, its
 * set name, not the value, so an edit reads the value afresh and refills the row from the
 * database. The array columns_ maps a column kind to its position, negative for an absent column.
 */
#include "viewerlib/UniParamUI.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include "foundation/Trace.h"
#include "params/UniParamC.h"
#include "params/UniParamsDbC.h"
#include "params/UniParamsError.h"
#include "viewerlib/QtText.h"
#include "viewerlib/UParamEdit.h"
#include "viewerlib/UPListViewItem.h"
#include "viewerlib/UniParamToolTip.h"

namespace {

// Longest set name kept by displaySets. A longer one is cut before use, so the row, its stored set
// name and the value lookup agree on the same text.
constexpr int kSetNameLimit = 511;

// The text goes through "%s", so a percent sign in it is printed rather than read as a format.
void Trace(const char* text) { DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "%s", text); }

// Indexed by column kind, so the order must follow the COL_ constants. The macro just marks the
// strings for translation; addColumn translates them with tr, whose context has to be the
// "UniParamUI" given here.
const char* const kColumnHeaders[] = {
    QT_TRANSLATE_NOOP("UniParamUI", "Name"),        QT_TRANSLATE_NOOP("UniParamUI", "Value"),
    QT_TRANSLATE_NOOP("UniParamUI", "Description"), QT_TRANSLATE_NOOP("UniParamUI", "Type"),
    QT_TRANSLATE_NOOP("UniParamUI", "Min. value"),  QT_TRANSLATE_NOOP("UniParamUI", "Max. value"),
};

// Indexed by parameter kind. A new entry also needs the upper bound in TypeName raised.
const char* const kTypeNames[] = {
    QT_TRANSLATE_NOOP("QObject", "integer"),
    QT_TRANSLATE_NOOP("QObject", "string"),
    QT_TRANSLATE_NOOP("QObject", "date"),
    QT_TRANSLATE_NOOP("QObject", "binary buffer"),
};

// Kind 1 gives "string"; a kind outside 0 to 3, such as -1 or 4, gives "unknown type" instead of
// reading past the table.
QString TypeName(int kind) {
    return General(kind >= 0 && kind <= 3 ? kTypeNames[kind] : QT_TRANSLATE_NOOP("QObject", "unknown type"));
}

// A light, blue-grey framed box holding three bars (sets and groups) or an
// arrow (parameters).
QIcon MakeIcon(bool arrow) {
    QPixmap picture(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x70, 0x80, 0x98));
    painter.setBrush(QColor(0xe4, 0xea, 0xf2));
    // With a one-pixel pen the outline covers pixels 1 to 14, which leaves a transparent margin of
    // one pixel on each side of the 16.
    painter.drawRect(1, 1, 13, 13);
    painter.setPen(Qt::black);
    if (arrow) {
        painter.drawLine(4, 8, 11, 8);
        painter.drawLine(8, 5, 11, 8);
        painter.drawLine(8, 11, 11, 8);
    } else {
        for (int y : {5, 8, 11}) painter.drawLine(4, y, 11, y);
    }
    return QIcon(picture);
}

}  // namespace

// The tool-tip helper is a child object of this widget and is deleted with it. It asks for the
// viewport at once, which works because the QTreeWidget base is built before the members.
UniParamUI::UniParamUI(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QTreeWidget(parent),
      toolTip_(new UniParamToolTip(this)),
      setGroupIcon_(MakeIcon(false)),
      paramIcon_(MakeIcon(true)) {
    setObjectName(name);
    // Added to the flags the widget already has, so those are kept.
    if (flags) setWindowFlags(windowFlags() | flags);
    setAccessibleName(tr("Parameter list"));
    // QTreeWidget starts with one column; dropping it lets the first addColumn call take position
    // 0.
    setColumnCount(0);
    setRootIsDecorated(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &UniParamUI::editSelected);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &UniParamUI::onSelectionChanged);
    connect(this, &QTreeWidget::itemEntered, this, &UniParamUI::onOnItem);
}

// The pointer is kept even when loading fails, and a null database counts as success. Rows are not
// touched here: call reloadData afterwards to show the new contents.
bool UniParamUI::setDatabase(UniParamsDbC* db, bool load) {
    Trace("UniParamUI::setDatabase - Setting database...");
    db_ = db;
    if (load && db_ != nullptr && !db_->Load(0)) {
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "ERROR. Last db error: %d - %s\r\n", db_->LastError(),
                            db_->GetErrorText().CStr());
        reportDbError();
        return false;
    }
    Trace("OK\r\n");
    return true;
}

// Needs a non-null db_. The message passed to dbError points into a local string, so a receiver
// that wants it after the signal must copy it.
void UniParamUI::reportDbError() {
    const int code = db_->LastError();
    const StringC text = db_->GetErrorText();
    emit dbError(code, UniParamsErrorName(code), text.CStr());
}

// Each column is appended, so the order of calls is the order on screen. Existing rows are
// dropped, even for a kind out of range, and reloadData has to fill the list again.
void UniParamUI::addColumn(int kind) {
    clear();
    if (kind < 0 || kind >= COLUMN_KINDS) return;
    const int position = columnCount();
    columns_[kind] = position;
    // The section must exist before its header text and resize mode can be set.
    setColumnCount(position + 1);
    headerItem()->setText(position, tr(kColumnHeaders[kind]));
    header()->setSectionResizeMode(position, QHeaderView::ResizeToContents);
    // A list without columns lost its sort order.
    if (position == 0) sortByColumn(0, Qt::AscendingOrder);
}

// Sets up the columns and filters but loads no rows. The display mode lists the named sets with
// their values first, then the values that belong to no named set, by group.
void UniParamUI::setUpSettingsList() {
    removeColumns();
    addColumn(COL_NAME);
    addColumn(COL_VALUE);
    addColumn(COL_DESCRIPTION);
    header()->setStretchLastSection(true);
    setDisplayMode(DISP_SET_FULL | DISP_GROUP);
    for (auto set : {&UniParamUI::setParamMask04, &UniParamUI::setParamMask02, &UniParamUI::setParamMask80,
                     &UniParamUI::setParamMask20, &UniParamUI::setValueMask04, &UniParamUI::setValueMask02,
                     &UniParamUI::setValueMask80, &UniParamUI::setValueMask20}) {
        (this->*set)(true);
    }
}

void UniParamUI::removeColumns() { setColumnCount(0); }

// Cuts at the last blank within the limit. With limit 10, "alpha beta gamma" becomes "alpha beta",
// then "alpha...": the last word goes even if it fitted whole. Without a blank after the first
// character the hard cut stays. Line breaks are removed, not turned into blanks, and the three
// dots come on top of the limit.
QString UniParamUI::shortenText(QString text, int limit) {
    text.remove('\n');
    text.truncate(limit);
    const int blank = text.lastIndexOf(' ');
    if (blank > 0) text.truncate(blank);
    return text + "...";
}

// A password's value is never shown, whatever its other bits.
bool UniParamUI::canDisplayParam(const UniParamC* p) { return matches(p->GetAttributes() & 0xFF, paramMask_); }

bool UniParamUI::canDisplayValue(const UniParamC* p) {
    if (p->GetAttributes() & UNIPARAM_IS_PASSWORD) return false;
    // 0xBF is 0xFF without bit 0x40, so that bit does not affect the match here, though it does in
    // canDisplayParam and canEditParam.
    return matches(p->GetAttributes() & 0xBF, valueMask_);
}

// A read-only parameter is never editable, whatever its other bits.
bool UniParamUI::canEditParam(const UniParamC* p) {
    if (p->GetAttributes() & UNIPARAM_IS_READ_ONLY) return false;
    return matches(p->GetAttributes() & 0xFF, editMask_);
}

void UniParamUI::reloadData() {
    Trace("UniParamUI::reloadData - reloading data...");
    // Cleared before the database check, so a list without a database shows no old rows.
    clear();
    if (db_ == nullptr) {
        Trace("ERROR. Database not set\r\n");
        Trace("ERROR: Databse is not set\r\n");
        // These byte arrays must outlive the signal, which carries bare pointers into them. The
        // code is -1 because there is no database to ask for one.
        const QByteArray name = tr("Internal Error").toUtf8();
        const QByteArray message = tr("Database is not set").toUtf8();
        emit dbError(-1, name.constData(), message.constData());
        return;
    }
    if (display()) {
        Trace("OK\r\n");
        return;
    }
    DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "ERROR. Last db error: %d - %s\r\n", db_->LastError(),
                        db_->GetErrorText().CStr());
    reportDbError();
}

// ONE_SET is compared as a whole value, while the other modes are bits that can be combined. They
// run in a fixed order and the first failure skips the rest; with none of the bits set nothing is
// listed and the result is true.
bool UniParamUI::display() {
    Trace("\r\n------------------------ UniParamUI::display\r\n");
    bool ok = true;
    if (displayMode_ == ONE_SET) {
        Trace("MODE: ONE_SET mode \r\n");
        ok = displayOneSet();
    } else {
        if (ok && (displayMode_ & DISP_SET_SHORT)) {
            Trace("MODE: DISP_SET_SHORT \r\n");
            ok = displayInSetShortMode();
        }
        if (ok && (displayMode_ & DISP_SET_FULL)) {
            Trace("MODE: DISP_SET_FULL \r\n");
            ok = displayInSetFullMode();
        }
        if (ok && (displayMode_ & DISP_GROUP)) {
            Trace("MODE: DISP_GROUP \r\n");
            ok = displayInGroupMode();
        }
    }
    Trace("\r\n------------------------\r\n");
    return ok;
}

// The set pointer is not null here, even for an empty name, so the rows are tied to that set. The
// temporary UTF-8 bytes last until the call returns.
bool UniParamUI::displayOneSet() { return enumValues(nullptr, setName_.toUtf8().constData()); }

// A null set leaves the rows without a set name, so readValue and the edit dialog later work on
// the database's current set.
bool UniParamUI::displayInGroupMode() { return enumValues(nullptr, nullptr); }

bool UniParamUI::displayInSetShortMode() {
    Trace("ParamItem::displayInSetShortMode() ...\n");
    if (db_ == nullptr) Trace("ERROR: Datebase not set:\r\n");
    return displaySets(false);
}

bool UniParamUI::displayInSetFullMode() {
    Trace("ParamItem::displayInSetFullMode() ...\n");
    return displaySets(true);
}

// The sets other than "GLOBAL", with their values in the full mode.
bool UniParamUI::displaySets(bool full) {
    if (db_ == nullptr) return false;
    UniParamsDbC::NameList* names = db_->GetSetNames();
    if (names == nullptr) {
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "ERROR: Last Error:%d - %s\r\n", db_->LastError(),
                            db_->GetErrorText().CStr());
        reportDbError();
        return false;
    }
    Trace(full ? "Enumerationg sets in Full Set Mode....\n" : "Enumerating sets:\n");
    // An empty name marks the end of the list.
    for (StringC name = UniParamsDbC::NextSetName(names); name.Length() > 0; name = UniParamsDbC::NextSetName(names)) {
        if (name.Length() > kSetNameLimit) name = name.Left(kSetNameLimit);
        auto* row = new UPListViewItem(this, UPListViewItem::KindSet);
        if (columns_[COL_NAME] >= 0) row->setIcon(columns_[COL_NAME], setGroupIcon_);
        row->setParamSet(QString::fromUtf8(name.CStr()));
        setCell(row, COL_NAME, General(name));
        // The result is ignored on purpose of the loop's flow: a set whose values can't be read
        // stays as a row without children, its error already signalled, and the next set follows.
        if (full) enumValues(row, name.CStr());
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "Set \"%s\"\n", name.CStr());
    }
    Trace(full ? "Enumeratig sets finished.\r\n" : "Enumeratig Finished.\r\n");
    UniParamsDbC::FreeNameList(names);
    return true;
}

// Lists one set's values below parent, or at the top level when parent is null. The two arguments
// are independent: displayOneSet passes a set without a parent. False means the list could not be
// fetched; trouble with a single value still ends in true.
bool UniParamUI::enumValues(QTreeWidgetItem* parent, const char* set) {
    Trace("UniParamUI::enumValues - enumerating values ....");
    if (db_ == nullptr) {
        Trace("ERROR: database not set\r\n");
        return false;
    }
    if (set != nullptr) {
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "Enumerting values for set:%s\r\n", set);
    } else {
        Trace("Enumerting global values:\r\n");
    }
    UniParamsDbC::ValueList* values = db_->GetSetValues(set != nullptr ? set : "");
    if (values == nullptr) {
        reportDbError();
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "ERROR: Last Error:%d - %s\r\n", db_->LastError(),
                            db_->GetErrorText().CStr());
        return false;
    }
    while (UniParamValueC* value = UniParamsDbC::NextValue(values)) {
        UniParamC param;
        if (!db_->FindParam(value->GetName(), param)) {
            reportDbError();
            DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "ERROR: Can't retrieve description. Last Error:%d - \"%s\"\r\n",
                                db_->LastError(), db_->GetErrorText().CStr());
            // One value without a description is reported and skipped. Leaving the loop by return
            // instead would miss FreeValueList.
            continue;
        }
        if (!canDisplayParam(&param)) continue;
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "Parameter: %s - %s%s%s", param.GetDisplayName(),
                            parent ? "Set: " : "", parent && set ? set : "", parent ? " - " : "");
        // A value with a group goes below that group's row, inside the parent if there is one; a
        // value without a group goes directly below the parent or at the top level.
        QTreeWidgetItem* at = parent;
        const StringC group = param.GetGroupCodeName();
        if (group.Length() > 0) {
            DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "Group : %s\n", group.CStr());
            const QString text = General(db_->GetGroupDisplayName(group));
            at = parent ? groupItem(parent, text) : groupItem(text);
        }
        auto* row = at ? new UPListViewItem(at, UPListViewItem::KindParameter)
                       : new UPListViewItem(this, UPListViewItem::KindParameter);
        if (columns_[COL_NAME] >= 0) row->setIcon(columns_[COL_NAME], paramIcon_);
        // The code name, not the display name shown in the cell, is what readValue and FindParam
        // look up later.
        row->setParamName(QString::fromUtf8(value->GetName().CStr()));
        if (set != nullptr) row->setParamSet(QString::fromUtf8(set));
        fillItem(row, &param, value);
    }
    UniParamsDbC::FreeValueList(values);
    return true;
}

QString UniParamUI::nameText(QTreeWidgetItem* row) const {
    return columns_[COL_NAME] >= 0 ? row->text(columns_[COL_NAME]) : QString();
}

// The text is translated already.
QTreeWidgetItem* UniParamUI::groupItem(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; i < parent->childCount(); ++i) {
        if (nameText(parent->child(i)) == text) return parent->child(i);
    }
    return newGroupItem(new UPListViewItem(parent, UPListViewItem::KindGroup), text);
}

QTreeWidgetItem* UniParamUI::groupItem(const QString& text) {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (nameText(topLevelItem(i)) == text) return topLevelItem(i);
    }
    return newGroupItem(new UPListViewItem(this, UPListViewItem::KindGroup), text);
}

QTreeWidgetItem* UniParamUI::newGroupItem(UPListViewItem* row, const QString& text) {
    setCell(row, COL_NAME, text);
    if (columns_[COL_NAME] >= 0) row->setIcon(columns_[COL_NAME], setGroupIcon_);
    return row;
}

void UniParamUI::setCell(QTreeWidgetItem* row, int kind, const QString& text) {
    if (columns_[kind] >= 0) row->setText(columns_[kind], text);
}

// The Value cell; a plain value's full text becomes the row's tool tip.
QString UniParamUI::valueText(UPListViewItem* row, const UniParamC* p, const UniParamValueC* v) {
    if (p->GetKind() == UNIPARAM_INTEGER) {
        const UniParamEnumC* enums = nullptr;
        const int count = p->GetEnums(&enums);
        if (count == 0) return General(QByteArray::number(v->GetInt()).constData());
        for (int i = 0; i < count; ++i) {
            if (enums[i].value.GetInt() == v->GetInt()) return General(enums[i].name);
        }
        return tr("Unkonwn enum value");
    }
    if (p->GetAttributes() & UNIPARAM_IS_MULTILINE) return tr("<MULTILINE TEXT>");
    const QString text = QString::fromUtf8(v->GetText().CStr());
    row->setTip(text);
    return text.length() > valueTextLimit_ ? shortenText(text, valueTextLimit_) : text;
}

// Used for new rows and, through reloadItem, to refresh a row after an edit.
void UniParamUI::fillItem(UPListViewItem* row, const UniParamC* p, const UniParamValueC* v) {
    setCell(row, COL_NAME, General(p->GetDisplayName()));
    // The display check must come before valueText, not just before the cell is set, because
    // valueText also copies the text into the tool tip.
    if (columns_[COL_VALUE] >= 0 && canDisplayValue(p)) setCell(row, COL_VALUE, valueText(row, p, v));
    if (columns_[COL_DESCRIPTION] >= 0) {
        const QString description = General(p->GetDescription());
        // Replaces a tip set by valueText. With both columns present the tip is the description;
        // the value's text remains the tip when there is no Description column.
        row->setTip(description);
        setCell(row, COL_DESCRIPTION,
                description.length() > descriptionTextLimit_ ? shortenText(description, descriptionTextLimit_)
                                                             : description);
    }
    setCell(row, COL_TYPE, TypeName(p->GetKind()));
    setCell(row, COL_MIN, General(p->GetMinValue().GetText()));
    setCell(row, COL_MAX, General(p->GetMaxValue().GetText()));
    if (canEditParam(p)) row->setEditable(true);
}

UPListViewItem* UniParamUI::selectedRow() const {
    const QList<QTreeWidgetItem*> rows = selectedItems();
    return rows.isEmpty() ? nullptr : dynamic_cast<UPListViewItem*>(rows.first());
}

// Tests for a null set name, not an empty one: null means the current set, while an empty name is
// looked up as a set. A row's set name must therefore stay null when it has none.
bool UniParamUI::readValue(const QString& set, const QString& name, UniParamValueC& value) {
    const StringC code(name.toUtf8().constData());
    if (set.isNull()) return db_->GetCurrentParameter(code, value);
    return db_->GetParameter(StringC(set.toUtf8().constData()), code, value);
}

// Set and group rows have no parameter name, so they are turned away here along with rows not
// marked editable.
void UniParamUI::editSelected() {
    UPListViewItem* row = selectedRow();
    if (db_ == nullptr || row == nullptr || row->paramName().isNull() || !row->isEditable()) return;
    const QString set = row->paramSet();
    const QString name = row->paramName();
    UniParamValueC value;
    if (!readValue(set, name, value) || value.GetKind() == UNIPARAM_NONE) return;

    UParamEdit dialog(this, "UParamEdit", true, Qt::WindowMinMaxButtonsHint);
    // Holds the bytes for as long as the dialog runs, since editValue gets a bare pointer to them.
    const QByteArray setText = set.toUtf8();
    if (dialog.editValue(db_, &value, set.isNull() ? nullptr : setText.constData()) != QDialog::Accepted) return;
    // The row is used again after the dialog's event loop, so the list must not be cleared while
    // the dialog is open. The signal comes last, when the row is no longer needed, and uses the
    // copied names, so a receiver may reload the list.
    reloadItem(row);
    emit paramChanged(set, name);
}

// Reads the stored value back rather than taking the dialog's word for it. If either lookup fails,
// the row keeps its old contents.
void UniParamUI::reloadItem(UPListViewItem* item) {
    if (item == nullptr || db_ == nullptr) return;
    UniParamValueC value;
    UniParamC param;
    if (!readValue(item->paramSet(), item->paramName(), value)) return;
    if (!db_->FindParam(StringC(item->paramName().toUtf8().constData()), param)) return;
    fillItem(item, &param, &value);
}

void UniParamUI::editParameter(QString) {}

// Uses the same row conditions as editSelected, so whatever follows editEnabled matches what an
// edit would accept; change the two together.
void UniParamUI::onSelectionChanged() {
    UPListViewItem* row = selectedRow();
    emit editEnabled(row != nullptr && !row->paramName().isNull() && row->isEditable());
}

void UniParamUI::onOnItem(QTreeWidgetItem*) {}

void UniParamUI::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    emit focusIn(true);
}

void UniParamUI::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    emit focusIn(false);
}

void UniParamUI::keyPressEvent(QKeyEvent* event) {
    // The key is consumed here even if editSelected finds nothing to edit, so it doesn't reach the
    // base class or a parent dialog. The test looks at the current item, whereas the edit takes
    // the selected one.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem() != nullptr) {
        editSelected();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
