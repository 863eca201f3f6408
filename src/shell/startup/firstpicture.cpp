/*
 * Turns the visible parts of a main window into lines of text, from top to bottom: window, menus,
 * tool bars, docks, dock tabs, status bar. Each section collects its widgets, drops the hidden
 * ones and puts the rest into an order that does not depend on when they were created, so equal
 * windows give equal lists. The helpers above describe() write the label texts and tool bar items
 * that those lines are joined from.
 */
#include "shell/startup/firstpicture.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

QString state(const QWidget* widget)
{
    return widget->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
}

// The texts of the labels shown on a widget, in their order on screen.
QStringList labelTexts(const QWidget* parent)
{
    QList<QLabel*> labels = parent->findChildren<QLabel*>();
    // Visibility is asked relative to the parent, so a label counts when nothing between it and
    // the parent hides it, whether or not the parent itself is on screen.
    labels.erase(std::remove_if(labels.begin(), labels.end(),
                                [parent](QLabel* label) {
                                    return !label->isVisibleTo(parent) || label->text().isEmpty();
                                }),
                 labels.end());
    // Labels may sit in nested widgets, where their own x and y are not comparable, so both
    // corners are mapped to the common parent first. Order is by row, then by column: (50, 0)
    // comes before (10, 20), and (10, 20) before (50, 20).
    std::sort(labels.begin(), labels.end(), [parent](QLabel* a, QLabel* b) {
        const QPoint pa = a->mapTo(parent, QPoint());
        const QPoint pb = b->mapTo(parent, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList texts;
    for (const QLabel* label : labels)
        texts << label->text();
    return texts;
}

// Writes one item by what stands in the bar for the action: a separator as a bar sign, a label as
// its bare text, a spin box as its text in square brackets, and the rest in round brackets with
// markers. A checked action "Grid" with an icon and a disabled button becomes "(Grid icon checked
// off)".
QString toolBarItem(const QToolBar& bar, QAction* action)
{
    if (action->isSeparator())
        return QStringLiteral("|");
    QWidget* widget = bar.widgetForAction(action);
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* box = qobject_cast<QAbstractSpinBox*>(widget))
        return QStringLiteral("[%1]").arg(box->text());
    QString item = action->text();
    if (!action->icon().isNull())
        item += QStringLiteral(" icon");
    if (action->isCheckable())
        item += action->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
    // The enabled state is read from the widget in the bar, not from the action, so a button
    // disabled on its own is marked too.
    if (widget && !widget->isEnabled())
        item += QStringLiteral(" off");
    return QStringLiteral("(%1)").arg(item);
}

// Compares positions within the parent, so it only makes sense for siblings; the tool bars passed
// to it are all direct children of the window.
bool above(const QWidget* a, const QWidget* b)
{
    return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
}

} // namespace

QStringList FirstPicture::describe(const QMainWindow& window)
{
    QStringList lines;
    lines << QStringLiteral("window %1 %2x%3").arg(window.windowTitle()).arg(window.width()).arg(window.height());

    // QMainWindow::menuBar() creates an empty bar when there is none, so menuWidget() is asked
    // first; describing a window must not add to it.
    if (QMenuBar* bar = window.menuWidget() ? window.menuBar() : nullptr) {
        QStringList titles;
        for (const QAction* action : bar->actions()) {
            if (action->isVisible())
                titles << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" off"));
        }
        lines << QStringLiteral("menus ") + titles.join(QStringLiteral(", "));
    }

    QList<QToolBar*> bars = window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
    bars.erase(std::remove_if(bars.begin(), bars.end(), [](QToolBar* bar) { return !bar->isVisible(); }),
               bars.end());
    std::sort(bars.begin(), bars.end(), above);
    for (const QToolBar* bar : bars) {
        QStringList items;
        for (QAction* action : bar->actions()) {
            // An empty label shows nothing.
            const QString item = action->isVisible() ? toolBarItem(*bar, action) : QString();
            if (!item.isEmpty())
                items << item;
        }
        lines << QStringLiteral("tool bar %1: %2").arg(state(bar), items.join(QLatin1Char(' ')));
    }

    QStringList docks;
    for (const QDockWidget* dock : window.findChildren<QDockWidget*>()) {
        // A dock behind another's tab is kept out of sight, not hidden.
        if (dock->isVisible() && window.rect().intersects(dock->geometry()))
            docks << QStringLiteral("dock %1: %2").arg(dock->windowTitle(), labelTexts(dock).join(QStringLiteral("; ")));
    }
    QStringList tabs;
    for (const QTabBar* bar : window.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible())
            continue;
        QStringList texts;
        for (int i = 0; i < bar->count(); ++i)
            texts << bar->tabText(i) + (i == bar->currentIndex() ? QStringLiteral(" *") : QString());
        tabs << QStringLiteral("dock tabs ") + texts.join(QStringLiteral(", "));
    }
    // Docks and tab bars are sorted by their finished text, because findChildren gives no screen
    // order. Moving a dock therefore does not change the order of these lines.
    docks.sort();
    tabs.sort();
    lines << docks << tabs;

    // Looked up as a child because QMainWindow::statusBar() would create a missing one.
    if (QStatusBar* status = window.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        status && status->isVisible()) {
        QStringList texts { status->currentMessage() };
        texts << labelTexts(status);
        // With no message showing, currentMessage() is empty; removing empty texts keeps a stray
        // "; " from the start of the line.
        texts.removeAll(QString());
        lines << QStringLiteral("status ") + texts.join(QStringLiteral("; "));
    }
    return lines;
}
