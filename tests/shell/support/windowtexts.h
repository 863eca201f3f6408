#pragma once

#include <QStringList>

class QWidget;

// Every text a window shows the user, for the tests that look for a name:
// the titles of the window and of its shown docks and pages, and of its
// shown labels, buttons, line edits, combo box entries, tab texts (those of
// tabbed docks among them), the status bar's message and the rows of every
// shown item view. Menus are left out (the recent projects name closed
// projects on purpose).
QStringList windowTexts(QWidget* window);
