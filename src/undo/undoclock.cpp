/*
 * One static pointer holds the source, so replacing it affects every later reading.
 */
#include "undo/undoclock.h"

#include <QDateTime>

UndoClock::Source UndoClock::_source = nullptr;

qint64 UndoClock::now()
{
    return _source ? _source() : QDateTime::currentMSecsSinceEpoch();
}

void UndoClock::setSource(Source source)
{
    _source = source;
}
