#pragma once

#include "storage/projectfile.h"

class Project;

// A project's content as a save packs it, less the open-document list,
// taken without encoding a single image or map: the PNG entries are kept as
// their images and the map entries as their cells, shared with the project,
// so taking it after a load costs the document and the tile strips, not the
// encoder.
//
// Two of them are equal exactly when their packed entries are: an image
// that kept its pixels (the same cache key, or the same format, size,
// colour table, metadata and pixels) is not encoded at all; only images
// that differ are encoded, to see whether their PNG bytes still agree. Map
// cells are written as bytes only when they differ.
class ProjectContent
{
public:
    // No content: equal only to another one of no content.
    ProjectContent() = default;
    explicit ProjectContent(const Project* project);
    // The content of entries taken as ProjectFile::unencodedEntries(project,
    // false) takes them.
    explicit ProjectContent(ProjectFile::UnencodedEntries entries);

    bool isNull() const { return _null; }
    bool operator==(const ProjectContent& other) const;
    bool operator!=(const ProjectContent& other) const { return !(*this == other); }

private:
    ProjectFile::UnencodedEntries _entries;
    bool _null = true;
};
