/*
 * Places items from left to right at their preferred size, starts a new row when the next one
 * would not fit, and centres each row. doLayout serves both uses: setGeometry calls it to move the
 * items and heightForWidth only to measure, so the two agree on where rows break. The layout owns
 * the items in _itemList.
 */
#include "widgets/flowlayout.h"

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int maxPerRow)
    : QLayout(parent)
    , _maxPerRow(maxPerRow)
{ }

FlowLayout::~FlowLayout()
{
    // takeAt unlinks each item before it is deleted and returns null once the list is empty, which
    // ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item)
{
    _itemList.append(item);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

QSize FlowLayout::minimumSize() const
{
    QSize size(-1, -1);
    for (QLayoutItem* item : _itemList) {
        if (item->isEmpty()) {
            continue;
        }
        // Takes the largest minimum width and height, not a sum, since a narrow layout may hold
        // one item per row.
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    size += QSize(m.left() + m.right(), m.top() + m.bottom());
    return size;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    if (index < 0 || index >= _itemList.size()) {
        return nullptr;
    }
    return _itemList.at(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= _itemList.size()) {
        return nullptr;
    }
    return _itemList.takeAt(index);
}

int FlowLayout::count() const
{
    return static_cast<int>(_itemList.size());
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int s = spacing();
    int width = m.left() + m.right();
    int counted = 0;
    for (QLayoutItem* item : _itemList) {
        // _maxPerRow shapes only this preferred width; doLayout puts as many items in a row as
        // fit. A negative value never matches, so all non-empty items count.
        if (counted == _maxPerRow) {
            break;
        }
        if (item->isEmpty()) {
            continue;
        }
        if (counted > 0) {
            width += s;
        }
        width += item->sizeHint().width();
        ++counted;
    }
    return QSize(width, heightForWidth(width));
}

int FlowLayout::doLayout(const QRect& rect, bool place) const
{
    const QMargins m = contentsMargins();
    const int left = rect.x() + m.left();
    const int right = rect.right() - m.right();
    // QRect::right() is x + width - 1, hence the 1 added back: width 100 with side margins of 10
    // gives 89 - 10 + 1 = 80.
    const int available = right - left + 1;
    const int top = rect.y() + m.top();
    // spacing() can return -1, which would make neighbours overlap.
    const int s = std::max(spacing(), 0);

    QList<QList<QLayoutItem*>> rows;
    int rowWidth = 0;
    for (QLayoutItem* item : _itemList) {
        if (item->isEmpty()) {
            continue;
        }
        const int w = item->sizeHint().width();
        // The first item opens a row without a width test, so one wider than the layout is still
        // placed.
        if (rows.isEmpty()) {
            rows.append(QList<QLayoutItem*>());
            rowWidth = w;
        } else if (rowWidth < 1) {
            rowWidth += w;
        } else if (rowWidth + s + w > available) {
            // With 100 available, spacing 5 and items 40 wide, two take 85; a third would need 130
            // and starts the next row.
            rows.append(QList<QLayoutItem*>());
            rowWidth = w;
        } else {
            rowWidth += s + w;
        }
        rows.last().append(item);
    }

    int y = top;
    for (const QList<QLayoutItem*>& row : rows) {
        int width = 0;
        int height = 0;
        for (int i = 0; i < row.size(); ++i) {
            const QSize hint = row.at(i)->sizeHint();
            width += hint.width() + (i > 0 ? s : 0);
            height = std::max(height, hint.height());
        }
        const int free = available - width;
        // A row 85 wide in 100 leaves 15 free and starts 7 in; a row that is too wide starts at
        // the left margin.
        int x = free > 1 ? left + free / 2 : left;
        if (place) {
            for (QLayoutItem* item : row) {
                const QSize hint = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y), hint));
                x += hint.width() + s;
            }
        }
        y += height + s;
    }
    if (!rows.isEmpty()) {
        // The loop adds a gap after each row, so the one below the last row is taken off.
        y -= s;
    }
    // Subtracting rect.y() turns the end position into a height that does not depend on where the
    // rectangle lies.
    return y - rect.y() + m.bottom();
}
