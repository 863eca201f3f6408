#pragma once

#include <QtGlobal>

// The clock the undo commands read for their merge windows: milliseconds since
// the epoch. Tests replace it so that window edges can be checked exactly.
class UndoClock
{
public:
    using Source = qint64 (*)();

    // The current time in milliseconds since the epoch, from the installed
    // source, or from the system clock when none is installed.
    static qint64 now();

    // Installs a source; null restores the system clock.
    static void setSource(Source source);

private:
    static Source _source;
};
