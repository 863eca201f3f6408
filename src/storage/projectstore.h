#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>

#include "storage/pngentrycache.h"
#include "storage/projectcontent.h"

class Project;

// Owns the open project and the path of its project file: creates, loads,
// saves (optionally keeping the previous file as "<path>.bak") and closes
// it, gives the content by which the shell tells a modified project, and
// exports single maps, tile sets and palettes into a folder. Failures and
// progress leave only through the signals.
//
// Saving never damages the previous file: the new archive is written beside
// it and replaces it by one rename only once it is complete, and the backup
// is made (as a hard link, or a copy put in place by rename) before that
// rename, never by moving the only copy away.
class ProjectStore : public QObject
{
    Q_OBJECT

public:
    // What one load may read: the document, any other entry, all entries.
    // The parser makes tens of bytes of every element of the document, so its
    // limit stays near what projects need: a large one writes a few MB, a
    // tile set at its 65,536-tile bound 10.3 MB, two of them (what one load
    // may hold) 20.6 MB.
    static constexpr qint64 DocumentLimit = qint64(32) * 1024 * 1024;
    static constexpr qint64 EntryLimit = qint64(256) * 1024 * 1024;
    static constexpr qint64 LoadLimit = qint64(1024) * 1024 * 1024;

    explicit ProjectStore(QObject* parent = nullptr);
    ~ProjectStore() override;

    Project* createProject(const QString& name);
    bool load(const QString& path);
    bool save(bool backup);
    void close();
    // The content a save writes, less the open-document list, taken without
    // encoding any image, to be compared with the content of a later moment
    // (see ProjectContent). Null without a project.
    ProjectContent content() const;
    // The content of what the last save wrote, taken as content() takes it
    // (no image encoded), so that whoever marks the project saved right
    // after it compares later content with it as after a load, never packing
    // the project again. Null once a save failed or the project was created,
    // loaded or closed since; it does not follow later edits.
    const ProjectContent& savedContent() const { return _savedContent; }

    QString filePath() const { return _filePath; }
    void setFilePath(const QString& path) { _filePath = path; }
    Project* project() const;

    // The file an export of an item with this name and suffix writes in dir:
    // always directly in dir, whatever the name holds.
    static QString exportFilePath(const QString& dir, const QString& name, const QString& suffix);

signals:
    void projectLoad(QString name);
    void loadError(QString message);
    void saveError(QString message);
    void showMessage(QString message, int timeout);

public slots:
    void exportMap(QString dir, QUuid id);
    void exportTiles(QString dir, QUuid id);
    void exportPalette(QString dir, QUuid id);

private:
    // The three texts of one kind of export.
    struct ExportTexts
    {
        QString invalidId;
        QString exported;
        QString failed;
    };
    // Reports one export: the refusal of an item that was not found, then
    // the item's own refusal (what it holds that the file cannot keep; empty
    // when all fits, and nothing is written otherwise), else the message or
    // the error for what write returns.
    void exportItem(bool found, const std::function<QString()>& refusal, const std::function<bool()>& write,
                    const ExportTexts& texts);

    QString _filePath;
    QPointer<Project> _project;
    ProjectContent _savedContent;
    // The PNG entries of the saves since the project was created or loaded.
    PngEntryCache _pngCache;
};
