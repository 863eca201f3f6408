#include "widgets/checklist.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QStringList>

namespace {
constexpr int DataRole = Qt::UserRole + 1;
}

void CheckList::QCheckListStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                    const QModelIndex& index) const
{
    QStyleOptionViewItem itemOption(option);
    itemOption.showDecorationSelected = false;
    QStyledItemDelegate::paint(painter, itemOption, index);
}

CheckList::CheckList()
    : QComboBox(nullptr)
{
    _model = new QStandardItemModel();
    setModel(_model);

    setEditable(true);
    lineEdit()->setReadOnly(true);
    lineEdit()->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    // The text field only sums up the checks; Return must never turn that
    // summary into a new item of the list.
    setInsertPolicy(QComboBox::NoInsert);

    setItemDelegate(new QCheckListStyledItemDelegate(this));

    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    connect(lineEdit(), &QLineEdit::selectionChanged, lineEdit(), &QLineEdit::deselect);

    // Connected after setModel, so this text wins over the one the combo box
    // writes itself when the current item's data changes.
    connect(view(), &QAbstractItemView::pressed, this, &CheckList::itemPressed);
    connect(_model, &QStandardItemModel::dataChanged, this, &CheckList::modelDataChanged);
    // The wheel and the arrow keys still move the combo box's current item,
    // and the combo box then writes that item's label into the text field;
    // put the summary back, since no check changed.
    connect(this, &QComboBox::currentIndexChanged, this, &CheckList::updateDisplayText);

    lineEdit()->installEventFilter(this);
}

CheckList::~CheckList()
{
    // The combo box may still change its current item while it is torn down,
    // when this part of the object is gone.
    disconnect(this, &QComboBox::currentIndexChanged, this, &CheckList::updateDisplayText);
    if (_model) {
        delete _model;
    }
}

QStandardItem* CheckList::addCheckableItem(const QString& label, const QVariant& data)
{
    auto* item = new QStandardItem(label);
    item->setData(int(Qt::Unchecked), Qt::CheckStateRole);
    item->setData(data, DataRole);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    _model->appendRow(item);
    updateDisplayText();
    return item;
}

int CheckList::overallCheckState() const
{
    const int rows = _model->rowCount();
    if (rows == 0) {
        return 3;
    }
    int checked = 0;
    int unchecked = 0;
    for (int row = 0; row < rows; ++row) {
        const int state = _model->item(row)->data(Qt::CheckStateRole).toInt();
        if (state == Qt::Checked) {
            ++checked;
        } else if (state == Qt::Unchecked) {
            ++unchecked;
        } else {
            return 3;
        }
    }
    if (checked == rows) {
        return 2;
    }
    return unchecked == rows ? 0 : 1;
}

void CheckList::updateDisplayText()
{
    QString text;
    switch (overallCheckState()) {
    case 1: {
        QStringList labels;
        for (int row = 0; row < _model->rowCount(); ++row) {
            QStandardItem* item = _model->item(row);
            if (item->data(Qt::CheckStateRole).toInt() == Qt::Checked) {
                labels.append(item->text());
            }
        }
        text = labels.join(", ");
        break;
    }
    case 2:
        text = _allCheckedText;
        break;
    case 0:
        text = _noneCheckedText;
        break;
    default:
        text = _undeterminedText;
        break;
    }
    lineEdit()->setText(text);
}

void CheckList::setNoneCheckedText(const QString& text)
{
    _noneCheckedText = text;
    updateDisplayText();
}

void CheckList::setAllCheckedText(const QString& text)
{
    _allCheckedText = text;
    updateDisplayText();
}

void CheckList::setUndeterminedText(const QString& text)
{
    _undeterminedText = text;
    updateDisplayText();
}

bool CheckList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        showPopup();
        return true;
    }
    return false;
}

void CheckList::modelDataChanged()
{
    updateDisplayText();
    emit checkStateChanged(overallCheckState());
}

void CheckList::itemPressed(const QModelIndex& index)
{
    QStandardItem* item = _model->itemFromIndex(index);
    if (!item) {
        return;
    }
    const int state = item->data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    item->setData(state, Qt::CheckStateRole);
}
