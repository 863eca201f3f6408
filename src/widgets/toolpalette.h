#pragma once

#include "model/quorvane.h"
#include "widgets/quorvaneui.h"

#include <QActionGroup>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class FlowLayout;
class QAction;
class QToolButton;

// The block of square tool buttons beside a pixel editor's canvas. Every tool
// it can offer is in one fixed table; each editor adds the buttons it wants in
// its own order and listens to actionActivated. The drawing tools form one
// exclusive group, and every button's shortcut works while the focus is
// anywhere inside the editor that holds the palette: its parent, or the
// widget given to setShortcutScope.
class ToolPalette : public QWidget
{
    Q_OBJECT

public:
    struct ToolInfo
    {
        QString text;
        QIcon icon;
        bool checkable = false;
        QKeySequence shortcut;
    };

    explicit ToolPalette(int maxPerRow = 1, QWidget* parent = nullptr);
    ~ToolPalette() override;

    void addButton(Quorvane::Ui::ToolButton button);
    void addButtons(const QList<Quorvane::Ui::ToolButton>& buttons);
    QAction* action(Quorvane::Ui::ToolButton button) const;
    void setCheckable(Quorvane::Ui::ToolButton button);
    void setChecked(Quorvane::Ui::ToolButton button, bool checked);
    void hideButton(Quorvane::Ui::ToolButton button);
    // The editor whose focus makes the shortcuts live, for a palette that
    // sits deeper than its editor's direct child (in a scroll area, or in a
    // page of a dock whose focus rests on the dock itself). The actions
    // added so far move there, later ones follow.
    void setShortcutScope(QWidget* editor);

signals:
    void actionActivated(Quorvane::Ui::ToolButton action, bool checked);

public slots:
    void setState(Quorvane::Ui::ToolButton mode);
    void setButtonEnabled(Quorvane::Ui::ToolButton button, bool enabled);

private:
    QHash<Quorvane::Ui::ToolButton, ToolPalette::ToolInfo> _tools;
    QHash<Quorvane::Ui::ToolButton, QPointer<QAction>> _actions;
    QHash<Quorvane::Ui::ToolButton, QPointer<QToolButton>> _buttons;
    QActionGroup _actionGroup;
    QPointer<FlowLayout> _layout;
    QPointer<QWidget> _shortcutScope;
};
