#pragma once

#include <QString>
#include <QTreeWidgetItem>

// One row of the parameter list: a value set, a parameter group or one
// stored value of a parameter.
class UPListViewItem : public QTreeWidgetItem {
public:
    enum Kind { KindParameter = 0, KindGroup = 1, KindSet = 2 };

    UPListViewItem(QTreeWidget* list, int kind);
    UPListViewItem(QTreeWidgetItem* parent, int kind);

    int kind() const { return kind_; }
    void setEditable(bool on) { editable_ = on; }
    bool isEditable() const { return editable_; }
    // The setters ignore a null text; the getters give a null text for none.
    void setParamSet(const QString& set);
    QString paramSet() const { return set_; }
    void setParamName(const QString& name);
    QString paramName() const { return name_; }
    void setTip(const QString& tip) { tip_ = tip; }
    QString tip() const { return tip_; }

    // Sets before groups before parameters, in either direction; rows of one
    // kind by the sort column's text.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    bool editable_ = false;
    QString set_;
    QString name_;
    int kind_;
    QString tip_;
};
