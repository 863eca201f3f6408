#pragma once

#include <QStringList>

class QMainWindow;

// What a main window shows, as lines of text by which two windows can be
// compared: its title and size, the menu bar's titles, each tool bar's items,
// each dock on screen with its title and the texts on it, the dock tabs and
// the status bar's text. Only what is on screen counts: a dock behind
// another's tab shows nothing but its tab.
class FirstPicture
{
public:
    static QStringList describe(const QMainWindow& window);
};
