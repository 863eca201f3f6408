#include "storage/projectstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "model/map.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tileset.h"
#include "storage/projectfile.h"
#include "storage/zipfile.h"

namespace {

constexpr int SaveTimeout = 2500;
constexpr int LoadTimeout = 2500;
constexpr int ExportTimeout = 2000;

// Puts a copy of the file at path in place of backupPath, replacing an old
// backup only once the new one is complete. The file itself is never moved.
bool makeBackup(const QString& path, const QString& backupPath)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true; // nothing to keep
    const QByteArray source = QFile::encodeName(path);
    const QByteArray target = QFile::encodeName(backupPath);

    // A hard link costs nothing and shares the bytes of the previous file;
    // once the new project file replaces the old name, only the backup
    // holds them.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString temporary = QStringLiteral("%1.%2.tmp")
                                      .arg(backupPath)
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray link = QFile::encodeName(temporary);
        if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, link.constData(), AT_SYMLINK_FOLLOW) == 0) {
            if (std::rename(link.constData(), target.constData()) == 0) {
                // When the backup already was this very file (a hard link),
                // rename leaves both names in place: drop the extra one.
                ::unlink(link.constData());
                return true;
            }
            ::unlink(link.constData());
            return false;
        }
        if (errno != EEXIST)
            break;
    }

    // No hard links here (another file system, or one without them): copy.
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(backupPath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(chunk.data(), chunk.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (out.write(chunk.constData(), got) != got)
            return false;
    }
    return out.commit();
}

} // namespace

ProjectStore::ProjectStore(QObject* parent)
    : QObject(parent)
{ }

ProjectStore::~ProjectStore()
{
    delete _project.data();
}

Project* ProjectStore::project() const
{
    return _project.data();
}

Project* ProjectStore::createProject(const QString& name)
{
    close();
    _project = new Project(this);
    _project->setName(name);
    return _project.data();
}

bool ProjectStore::load(const QString& path)
{
    _savedContent = ProjectContent();
    _pngCache.clear();
    if (!_project)
        return false;
    ZipFile zip;
    if (!zip.openRead(path)) {
        emit loadError(tr("Invalid project file"));
        return false;
    }
    zip.setEntryLimit(QString::fromLatin1(ProjectFile::DocumentEntry), DocumentLimit);
    zip.setDefaultEntryLimit(EntryLimit);
    zip.setTotalLimit(LoadLimit);

    QString error;
    const ProjectFile::EntryReader reader = [&zip](const QString& name) {
        return zip.read(name);
    };
    bool loaded = ProjectFile::unpack(_project.data(), reader, &error);
    // A damaged or oversized entry makes the whole file invalid, even where
    // the document would have taken the entry as merely missing.
    if (zip.hasReadError()) {
        loaded = false;
        error = tr("Invalid project file");
    }
    zip.finalize();
    if (!loaded) {
        emit loadError(error.isEmpty() ? tr("Invalid project file") : error);
        close();
        return false;
    }
    emit projectLoad(_project->name());
    _filePath = path;
    emit showMessage(tr("Project loaded"), LoadTimeout);
    return true;
}

bool ProjectStore::save(bool backup)
{
    _savedContent = ProjectContent();
    if (!_project)
        return false;
    ZipFile zip;
    if (!zip.openWrite(_filePath)) {
        emit saveError(tr("Could not create the project file"));
        return false;
    }

    bool packed = true;
    QString failedEntry;
    // Taken once: packed here, and kept as the saved content afterwards.
    ProjectFile::UnencodedEntries unencoded = ProjectFile::unencodedEntries(_project.data(), false);
    const ProjectFile::Entries entries
        = ProjectFile::pack(_project.data(), unencoded, true, &packed, &failedEntry, &_pngCache);
    // An image that cannot be encoded would be stored empty and refused on
    // the next load: keep the previous file instead.
    if (!packed) {
        emit saveError(tr("Could not write %1").arg(failedEntry));
        return false;
    }
    // A document past the limit of loading would save and never open again.
    const QString document = QString::fromLatin1(ProjectFile::DocumentEntry);
    if (entries.value(document).size() > DocumentLimit) {
        emit saveError(tr("Could not write %1").arg(document));
        return false;
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!zip.add(it.key(), it.value())) {
            emit saveError(tr("Could not write %1").arg(it.key()));
            return false;
        }
    }

    const QString backupPath = QStringLiteral("%1.bak").arg(_filePath);
    bool backupFailed = false;
    const bool written = zip.finalize([&] {
        if (!backup || makeBackup(_filePath, backupPath))
            return true;
        backupFailed = true;
        return false;
    });
    if (!written) {
        emit saveError(backupFailed ? tr("Could not write %1").arg(backupPath)
                                    : tr("Could not finish writing the project file"));
        return false;
    }
    // Nothing changed the project since it was packed: its content now is
    // what the entries hold (bar the open-document list, which is no content).
    _savedContent = ProjectContent(std::move(unencoded));
    emit showMessage(tr("Saved %1 to %2").arg(_project->name(), _filePath), SaveTimeout);
    return true;
}

void ProjectStore::close()
{
    _savedContent = ProjectContent();
    _pngCache.clear();
    if (!_project)
        return;
    delete _project.data();
    _project = nullptr;
    _filePath.clear();
}

ProjectContent ProjectStore::content() const
{
    return ProjectContent(_project.data());
}

QString ProjectStore::exportFilePath(const QString& dir, const QString& name, const QString& suffix)
{
    QString base = name;
    for (QChar& c : base) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isNull())
            c = QLatin1Char('_');
    }
    if (base.isEmpty())
        base = QStringLiteral("untitled");
    else if (base == QLatin1String(".") || base == QLatin1String(".."))
        base.fill(QLatin1Char('_'));
    return QDir(dir).filePath(base + suffix);
}

void ProjectStore::exportItem(bool found, const std::function<QString()>& refusal,
                              const std::function<bool()>& write, const ExportTexts& texts)
{
    if (!found) {
        emit saveError(texts.invalidId);
        return;
    }
    const QString refused = refusal ? refusal() : QString();
    if (!refused.isEmpty())
        emit saveError(refused);
    else if (write())
        emit showMessage(texts.exported, ExportTimeout);
    else
        emit saveError(texts.failed);
}

void ProjectStore::exportMap(QString dir, QUuid id)
{
    const Map* map = _project ? _project->map(id).data() : nullptr;
    exportItem(
        map, [&] { return map->exportRefusal(); },
        [&] { return map->exportData(exportFilePath(dir, map->name(), QStringLiteral("_tilemap.bin"))); },
        { tr("Invalid map id"), tr("Map exported"), tr("Exporting the map failed") });
}

void ProjectStore::exportTiles(QString dir, QUuid id)
{
    const TileSet* tileSet = _project ? _project->tileSet(id).data() : nullptr;
    exportItem(tileSet, nullptr,
               [&] {
                   return tileSet->exportNxt(
                       exportFilePath(dir, tileSet->name(), QStringLiteral("_tiles.nxt")));
               },
               { tr("Invalid tile set id"), tr("Tile set exported"), tr("Exporting the tile set failed") });
}

void ProjectStore::exportPalette(QString dir, QUuid id)
{
    const Palette* palette = _project ? _project->palette(id).data() : nullptr;
    exportItem(palette, nullptr,
               [&] {
                   return palette->exportData(
                       exportFilePath(dir, palette->name(), QStringLiteral("_palette.bin")));
               },
               { tr("Invalid palette id"), tr("Palette exported"), tr("Exporting the palette failed") });
}
