#pragma once

#include "common/modalanswerer.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>


// Real input on a shown tree, and a plain-text picture of what it shows.
namespace TreeInput {

inline void appendShown(const QTreeWidgetItem* row, int depth, QStringList& lines)
{
    if (row->isHidden())
        return;
    lines.append(QString(depth * 2, QLatin1Char(' ')) + row->text(0));
    for (int i = 0; i < row->childCount(); ++i)
        appendShown(row->child(i), depth + 1, lines);
}

// Every row a user can see, in display order, indented two spaces a level.
inline QStringList shownRows(const QTreeWidget& tree)
{
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        appendShown(tree.topLevelItem(i), 0, lines);
    return lines;
}

inline QTreeWidgetItem* row(const QTreeWidget& tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.size() == 1 ? found.first() : nullptr;
}

inline QPoint centre(const QTreeWidget& tree, const QTreeWidgetItem* item)
{
    return tree.visualItemRect(item).center();
}

// Where a row's centre lies in the window, for input sent through the window
// as the platform sends it.
inline QPoint inWindow(const QTreeWidget& tree, const QTreeWidgetItem* item)
{
    return tree.viewport()->mapTo(tree.window(), centre(tree, item));
}

// Two clicks the application turns into a double-click.
inline void doubleClick(QTreeWidget& tree, const QTreeWidgetItem* item)
{
    QTest::mouseDClick(tree.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(tree, item));
}

// Right-clicks the row through the window, as the platform delivers it, and
// picks the action with the given text from the menu that opens (an empty
// text closes it). Returns the texts of the menu's actions, or nothing when
// no menu opened.
inline QStringList chooseFromContextMenu(QTreeWidget& tree, const QTreeWidgetItem* item,
                                         const QString& choice)
{
    QStringList seen;
    ModalAnswerer answerer(false);
    answerer.onNext<QMenu>([&seen, choice](QMenu* menu) {
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            seen.append(action->text());
            if (action->text() == choice)
                chosen = action;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
        else
            menu->close();
    });
    // The menu runs inside the click; what the choice queued runs next.
    QTest::mouseClick(tree.window()->windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow(tree, item));
    QTest::qWait(20);
    return seen;
}

// The in-place editor the tree has open, if any.
inline QLineEdit* editor(const QTreeWidget& tree)
{
    return tree.viewport()->findChild<QLineEdit*>();
}

// Replaces the open editor's text by typing and commits it with Return.
inline bool typeAndCommit(QTreeWidget& tree, const QString& text)
{
    QPointer<QLineEdit> line = editor(tree);
    if (!line)
        return false;
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    QTest::qWait(1);
    return true;
}

} // namespace TreeInput
