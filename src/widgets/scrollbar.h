#pragma once

#include "model/quorvane.h"

#include <QPointer>
#include <QScrollBar>
#include <QWidget>

// A scroll bar framed by "+" and "-" buttons at both ends, which ask the owner
// to add or remove a row or column at the beginning or at the end.
class ScrollBar : public QWidget
{
    Q_OBJECT

public:
    explicit ScrollBar(Qt::Orientation orientation = Qt::Horizontal);
    ~ScrollBar() override;

signals:
    void add(Quorvane::Position where);
    void remove(Quorvane::Position where);

private slots:
    void addFirstClicked();
    void addLastClicked();
    void subFirstClicked();
    void subLastClicked();

public:
    // The owner sets the range and value and connects valueChanged directly.
    QPointer<QScrollBar> _scrollBar;
};
