/*
 * Checks the include directives of a source tree against a table of which folder may include
 * which. violations() lists the files, reduces each path to its folder with folderOf() and reports
 * a folder without a row; the files of other folders go to fileViolations(), which reads them line
 * by line. There an angled include is tested only against the QtWidgets rule, while a quoted one
 * is resolved to a file whose folder is put to mayInclude(). Nothing is cached between calls but
 * the constant table and the pattern.
 */
#include "layering/support/includerules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Folder -> the folders its files may include; a listed folder also covers
// every folder below it. The shell and the program may include anything.
const QHash<QString, QStringList>& table()
{
    // Keys are matched exactly against what folderOf() returns, so a key is one component or
    // editors/ plus one. Each row names its own folder, since mayInclude() makes no exception for
    // a folder including itself. The "editors" row reaches every editor through covers(), where
    // the other rows name canvas and animation one by one.
    static const QHash<QString, QStringList> rows {
        { "model", { "model" } },
        { "storage", { "model", "storage" } },
        { "undo", { "model", "undo" } },
        { "widgets", { "model", "widgets" } },
        { "editors/canvas", { "model", "undo", "widgets", "editors/canvas" } },
        { "editors/animation", { "model", "undo", "widgets", "editors/canvas", "editors/animation" } },
        { "editors/image",
          { "model", "undo", "widgets", "editors/canvas", "editors/animation", "editors/image" } },
        { "editors/sprite",
          { "model", "undo", "widgets", "editors/canvas", "editors/animation", "editors/sprite" } },
        { "editors/tile",
          { "model", "undo", "widgets", "editors/canvas", "editors/animation", "editors/tile" } },
        { "editors/block",
          { "model", "undo", "widgets", "editors/canvas", "editors/animation", "editors/block" } },
        { "editors", { "model", "undo", "widgets", "editors" } },
        { "mapeditor", { "model", "undo", "widgets", "editors/canvas", "editors/animation", "mapeditor" } },
        { "menus", { "model", "widgets", "menus" } },
    };
    return rows;
}

bool anything(const QString& folder)
{
    return folder.isEmpty() || folder == QLatin1String("shell");
}

// The slash keeps a longer name from passing as a subfolder: "model" covers "model/x" but not
// "models". It works downwards only, so "editors/canvas" does not cover "editors".
bool covers(const QString& listed, const QString& folder)
{
    return folder == listed || folder.startsWith(listed + QLatin1Char('/'));
}

// Code generated into the build tree, which is no folder of src/.
bool generated(const QString& name)
{
    // Only the file name counts, so a path in front of moc_ or ui_ makes no difference.
    const QString file = QFileInfo(name).fileName();
    return file.startsWith(QLatin1String("moc_")) || file.endsWith(QLatin1String(".moc"))
        || file.startsWith(QLatin1String("ui_"));
}

QString widgetsModule()
{
    return QStringLiteral("QtWidgets");
}

// Catches both spellings: "QtWidgets/QLabel" by its first component, a bare "QLabel" by the list
// of names.
bool isWidgetHeader(const QString& name, const QSet<QString>& widgetHeaders)
{
    const QString first = name.section(QLatin1Char('/'), 0, 0);
    return first == widgetsModule() || widgetHeaders.contains(name);
}

// The include's path relative to the source root, or empty when it names no
// file there.
QString resolve(const QDir& root, const QString& includer, const QString& name)
{
    // The including file's own folder comes first, as compilers do for quoted includes: "b.h" in
    // model/b.cpp becomes model/b.h.
    const QString beside = QFileInfo(root.filePath(includer)).dir().filePath(name);
    if (QFileInfo::exists(beside))
        return QDir::cleanPath(root.relativeFilePath(beside));
    if (QFileInfo::exists(root.filePath(name)))
        return QDir::cleanPath(name);
    return QString();
}

QStringList fileViolations(const QDir& root, const QString& file, const QSet<QString>& widgetHeaders)
{
    QFile source(root.filePath(file));
    if (!source.open(QIODevice::ReadOnly))
        return { file + QStringLiteral(": cannot be read") };
    // Allows blanks around the # and before the name; capture 1 is the opening delimiter, capture
    // 2 the name. Lines are matched singly and conditions are not evaluated, so an include in a
    // disabled #if branch counts too.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
    const QString from = IncludeRules::folderOf(file);
    QStringList found;
    const QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = include.match(line);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(2);
        const bool angled = match.captured(1) == QLatin1String("<");
        const QString where = file + QStringLiteral(": #include ")
            + (angled ? QLatin1Char('<') + name + QLatin1Char('>')
                      : QLatin1Char('"') + name + QLatin1Char('"'));
        if (angled) {
            if (!IncludeRules::mayUseWidgets(from) && isWidgetHeader(name, widgetHeaders))
                found.append(where + QStringLiteral(" (a QtWidgets header)"));
            continue;
        }
        // Must come before resolve(), which would report these files as missing from src.
        if (generated(name))
            continue;
        const QString target = resolve(root, file, name);
        if (target.isEmpty())
            found.append(where + QStringLiteral(" (no such file below src)"));
        else if (!IncludeRules::mayInclude(from, IncludeRules::folderOf(target)))
            found.append(
                where + QStringLiteral(" (%1 may not include %2)").arg(from, IncludeRules::folderOf(target)));
    }
    return found;
}

} // namespace

namespace IncludeRules {

// The last part is the file name, so a path with a single part lies directly in the root and gives
// "". "editors/canvas/tools/pentool.cpp" gives "editors/canvas", "editors/pixeleditor.h" gives
// "editors".
QString folderOf(const QString& path)
{
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'));
    if (parts.size() < 2)
        return QString();
    // A folder below editors/ is a folder of its own, so that a new one gets
    // no row, and with it no licence to include every other editor, until
    // its place in the table is decided.
    if (parts.size() > 2 && parts.at(0) == QLatin1String("editors"))
        return parts.at(0) + QLatin1Char('/') + parts.at(1);
    return parts.at(0);
}

bool hasRow(const QString& folder)
{
    return anything(folder) || table().contains(folder);
}

bool mayInclude(const QString& from, const QString& to)
{
    if (anything(from))
        return true;
    // A folder without a row gets an empty list here and so may include nothing, not even itself.
    const QStringList allowed = table().value(from);
    for (const QString& listed : allowed) {
        if (covers(listed, to))
            return true;
    }
    return false;
}

bool mayUseWidgets(const QString& folder)
{
    // Names the folders that are refused, so a folder unknown to the table is allowed here;
    // violations() reports such a folder by its missing row.
    return folder != QLatin1String("model") && folder != QLatin1String("storage")
        && folder != QLatin1String("undo");
}

QStringList violations(const QString& sourceRoot, const QStringList& widgetHeaders)
{
    const QDir root(sourceRoot);
    const QSet<QString> widgets(widgetHeaders.cbegin(), widgetHeaders.cend());
    QStringList files;
    QDirIterator it(sourceRoot, { QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(root.relativeFilePath(it.next()));
    // Directory iteration has no fixed order; sorting makes the report the same on each run, by
    // file and then by line.
    files.sort();
    QStringList found;
    for (const QString& file : files) {
        // One entry stands for the whole file: without a row every quoted include would be refused
        // as well.
        if (!hasRow(folderOf(file)))
            found.append(
                file + QStringLiteral(": folder %1 has no row in the layering table").arg(folderOf(file)));
        else
            found.append(fileViolations(root, file, widgets));
    }
    return found;
}

} // namespace IncludeRules
