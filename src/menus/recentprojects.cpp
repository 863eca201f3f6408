/*
 * Moves a path to the front and drops the oldest past Limit.
 */
#include "menus/recentprojects.h"

void RecentProjects::add(const QString& path)
{
    _paths.removeOne(path);
    _paths.prepend(path);
    while (_paths.size() > Limit)
        _paths.removeLast();
}
