#pragma once

#include <QObject>

class QDockWidget;
class QMainWindow;
class ViewMenu;

// Gives the main window's seven docks their places, once while the window is
// built and again at View > "Reset Layout", and lists their toggles in
// View > "Window".
class LayoutController : public QObject
{
    Q_OBJECT

public:
    struct Docks
    {
        QDockWidget* project = nullptr;
        QDockWidget* palette = nullptr;
        QDockWidget* tileEditor = nullptr;
        QDockWidget* spriteEditor = nullptr;
        QDockWidget* tilePicker = nullptr;
        QDockWidget* mapObjects = nullptr;
        QDockWidget* mapSprites = nullptr;
    };

    LayoutController(QMainWindow* window, const Docks& docks, ViewMenu* viewMenu);
    ~LayoutController() override;

public slots:
    void resetLayout();

private:
    QList<QDockWidget*> all() const;

    QMainWindow* _window;
    Docks _docks;
    ViewMenu* _viewMenu;
};
