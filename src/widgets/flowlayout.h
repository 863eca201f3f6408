#pragma once

#include <QLayout>
#include <QList>

// Places items left to right in centred rows, wrapping when the next item no
// longer fits the width it is given. The preferred width is one row of at most
// maxPerRow items; the height follows the width.
class FlowLayout : public QLayout
{
public:
    FlowLayout(QWidget* parent, int maxPerRow);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    // Breaks the items into rows for rect and returns the height they need;
    // only moves the items when place is true.
    int doLayout(const QRect& rect, bool place) const;

    QList<QLayoutItem*> _itemList;
    int _maxPerRow;
};
