#pragma once

#include <QComboBox>
#include <QModelIndex>
#include <QPointer>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

// A combo box whose popup lists checkable items and whose text field sums up
// the checked ones: their labels joined by ", ", or a fixed text when none,
// all, or an undetermined set is checked.
class CheckList : public QComboBox
{
    Q_OBJECT

public:
    // Draws the popup items without the selection highlight behind the check box.
    class QCheckListStyledItemDelegate : public QStyledItemDelegate
    {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        void paint(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override;
    };

    CheckList();
    ~CheckList() override;

    // Appends an unchecked item carrying data in role Qt::UserRole + 1.
    QStandardItem* addCheckableItem(const QString& label, const QVariant& data);
    // 0 none checked, 1 some, 2 all, 3 undetermined (no items or a partial item).
    int overallCheckState() const;
    void updateDisplayText();
    void setNoneCheckedText(const QString& text);
    void setAllCheckedText(const QString& text);
    void setUndeterminedText(const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void checkStateChanged(int state);

private slots:
    void modelDataChanged();
    void itemPressed(const QModelIndex& index);

private:
    QPointer<QStandardItemModel> _model;
    QString _noneCheckedText;
    QString _allCheckedText;
    QString _undeterminedText;
};
