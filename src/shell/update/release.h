#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace Update {

// One published release as the update feed describes it.
struct Release
{
    QString version;
    QString channel;
    QString released;
    QString notesUrl;
    QString downloadsUrl;

    // Reads the feed's entry of this program; a missing or non-string value
    // gives an empty text.
    static Release fromFeedEntry(const QJsonObject& entry);

    bool operator==(const Release& other) const;
};

} // namespace Update

Q_DECLARE_METATYPE(Update::Release)
