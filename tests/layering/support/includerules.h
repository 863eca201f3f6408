#pragma once

#include <QString>
#include <QStringList>

// Which folder of src/ may include which. A folder is the first path
// component below src/, except that each folder below editors/ counts as a
// folder: canvas and animation, which the editors share, and one per editor
// (image, sprite, tile, block), none of which may include another. Files
// directly in src/ (main.cpp) belong to the program, which may include
// anything.
namespace IncludeRules {

// The folder a path relative to src/ belongs to ("" for the program).
QString folderOf(const QString& path);

// Whether the table has a row for the folder.
bool hasRow(const QString& folder);

// Whether a file of folder `from` may include a header of folder `to`.
bool mayInclude(const QString& from, const QString& to);

// Whether the folder may include QtWidgets headers.
bool mayUseWidgets(const QString& folder);

// Every include of every .h and .cpp file below sourceRoot that breaks the
// table, as "file: #include line (reason)", files relative to sourceRoot.
// A quoted include is looked up next to the including file and then below
// sourceRoot; widgetHeaders names the headers of the QtWidgets module.
QStringList violations(const QString& sourceRoot, const QStringList& widgetHeaders);

} // namespace IncludeRules
