#include "storage/projectcontent.h"

#include <utility>

namespace {

bool sameEntry(const QImage& a, const QImage& b)
{
    if (a.cacheKey() == b.cacheKey() || ProjectFile::storesAlike(a, b))
        return true;
    // Different images may still encode alike (the same colours in another
    // format, say): their entries decide.
    return ProjectFile::encodePng(a) == ProjectFile::encodePng(b);
}

} // namespace

ProjectContent::ProjectContent(const Project* project)
    : _null(project == nullptr)
{
    if (project)
        _entries = ProjectFile::unencodedEntries(project, false);
}

ProjectContent::ProjectContent(ProjectFile::UnencodedEntries entries)
    : _entries(std::move(entries))
    , _null(false)
{ }

bool ProjectContent::operator==(const ProjectContent& other) const
{
    if (_null || other._null)
        return _null == other._null;
    // The cheap entries first: a changed document settles it without
    // looking at a pixel. Equal documents write equal text; unequal ones
    // may still (a number held as an integer in one and as a double in the
    // other), so their text decides.
    if (_entries.bytes != other._entries.bytes || _entries.images.keys() != other._entries.images.keys()
        || _entries.cells.keys() != other._entries.cells.keys())
        return false;
    if (_entries.document != other._entries.document
        && ProjectFile::documentBytes(_entries.document) != ProjectFile::documentBytes(other._entries.document))
        return false;
    // Cells still shared with the same rows compare without a byte written.
    for (auto it = _entries.cells.cbegin(), theirs = other._entries.cells.cbegin();
         it != _entries.cells.cend(); ++it, ++theirs) {
        if (!it.value().sameCells(theirs.value()) && it.value().bytes() != theirs.value().bytes())
            return false;
    }
    for (auto it = _entries.images.cbegin(), theirs = other._entries.images.cbegin();
         it != _entries.images.cend(); ++it, ++theirs) {
        if (!sameEntry(it.value(), theirs.value()))
            return false;
    }
    return true;
}
