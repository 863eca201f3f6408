#pragma once

#include <QObject>
#include <QPointer>

#include "editors/block/blockeditorview.h"

namespace BlockEditor {

// Lays out and wires a new block editor view. It lives only while the view
// is built, as the view's child; each step does nothing once the view is gone.
class ViewBuilder : public QObject
{
    Q_OBJECT

public:
    explicit ViewBuilder(View* view);
    ~ViewBuilder() override;

    void build();

private:
    void layOut();
    void connectList();
    void fill();

    QPointer<View> _view;
};

} // namespace BlockEditor
