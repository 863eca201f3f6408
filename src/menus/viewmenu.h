#pragma once

#include <QAction>
#include <QMenu>

// The "View" menu: the "Window" submenu with the dock toggles and, last, the
// scratch image editor tab; the dock layout reset; the status bar.
class ViewMenu : public QMenu
{
    Q_OBJECT

public:
    enum CheckableItem { ScratchImageEditor = 0, StatusBar = 1 };
    Q_ENUM(CheckableItem)

    explicit ViewMenu(QWidget* parent);
    ~ViewMenu() override;

    // The layout controller puts the dock toggles into the submenu before
    // the scratch entry, which stays last.
    QMenu* windowMenu() { return &_window; }
    QAction* scratchAction() { return &_scratch; }
    QAction* statusBarAction() { return &_statusBar; }
    QAction* resetLayoutAction() { return &_resetLayout; }

signals:
    void toggleScratch(bool visible);
    void toggleStatusBar(bool visible);
    void resetLayout();

public slots:
    void setScratchEnabled(bool enabled);
    // Sets a check state without a signal of the menu; any other item is
    // ignored.
    void setChecked(ViewMenu::CheckableItem item, bool checked);

private:
    QAction _scratch;
    QAction _statusBar;
    QAction _resetLayout;
    QMenu _window;
};
