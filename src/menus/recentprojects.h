#pragma once

#include <QString>
#include <QStringList>

// The recently used project files, newest first. Adding keeps at most Limit
// entries and no two equal (compared as plain, case-sensitive strings); a
// list handed over whole is kept as it is until the next add.
class RecentProjects
{
public:
    static constexpr int Limit = 10;

    const QStringList& paths() const { return _paths; }
    void setPaths(const QStringList& paths) { _paths = paths; }
    bool isEmpty() const { return _paths.isEmpty(); }

    void add(const QString& path);
    void clear() { _paths.clear(); }

private:
    QStringList _paths;
};
