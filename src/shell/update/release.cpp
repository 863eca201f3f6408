/*
 * Copies one feed entry into a Release, with the feed's "latest" becoming the version, and
 * compares releases field by field. Texts are taken as they come: neither the version's form nor
 * the two links are checked here.
 */
#include "shell/update/release.h"

#include <QJsonValue>

namespace Update {

Release Release::fromFeedEntry(const QJsonObject& entry)
{
    Release release;
    release.version = entry.value("latest").toString();
    release.channel = entry.value("channel").toString();
    release.released = entry.value("released").toString();
    release.notesUrl = entry.value("notes_url").toString();
    release.downloadsUrl = entry.value("downloads_url").toString();
    return release;
}

bool Release::operator==(const Release& other) const
{
    return version == other.version && channel == other.channel && released == other.released
        && notesUrl == other.notesUrl && downloadsUrl == other.downloadsUrl;
}

} // namespace Update
