#pragma once

#include <QObject>
#include <QPointer>

namespace ImageEditor {

class View;

// Assembles an image editor view: its widgets, layout, tool buttons, grid
// menu and connections. Stays alive as the view's child.
class ViewBuilder : public QObject
{
    Q_OBJECT

public:
    explicit ViewBuilder(View* view);
    ~ViewBuilder() override;

    void build();

private:
    void createWidgets();
    void layOut();
    void addToolButtons();
    void makeGridMenu();
    void connectWidgets();

    QPointer<View> _view;
};

} // namespace ImageEditor
