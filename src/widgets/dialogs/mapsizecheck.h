#pragma once

#include <QSize>
#include <QString>

// The one check of a map size entered in a dialog against what the project
// file can store: a map any larger could be made but never saved.
class MapSizeCheck
{
public:
    // Empty when the size can be saved, else the message for the user.
    static QString error(const QSize& size);
};
