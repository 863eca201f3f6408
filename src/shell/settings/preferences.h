#pragma once

#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The user's settings that outlive a run, kept apart from the dialog that
// edits them, so they are read at start-up and used before that dialog is
// ever built. The whole store turns into one JSON document
// ("preferences.json") and back, page by page, with the same rules the
// dialog's pages follow: a missing or mistyped General setting falls back to
// its default, a missing or mistyped Map Editor setting keeps its value.
class Preferences
{
public:
    struct General
    {
        bool backupOnSave = true;
        bool versionCheck = true;
        // "daily", "weekly" or "monthly".
        QString updateInterval = QStringLiteral("weekly");
        QString skippedVersion;
        QString lastUpdateCheck;
    };
    struct MapEditor
    {
        bool checkerBoard = true;
        QColor gridColour1 { 64, 64, 64 };
        QColor gridColour2 { 80, 80, 80 };
        bool overlayGrid = true;
        int gridSize = 8;
        int defaultZoom = 4;
    };

    static constexpr int MinimumGridSize = 8;
    static constexpr int MaximumGridSize = 256;
    static constexpr int MinimumZoom = 1;
    static constexpr int MaximumZoom = 8;

    // For every page key ("general", "mapEditor"), the page's settings.
    QJsonDocument toJson() const;
    // Takes every page's member of the document; a null or empty document
    // changes nothing.
    void fromJson(const QJsonDocument& document);

    static QJsonObject generalJson(const General& general);
    static General generalFromJson(const QJsonObject& settings);
    static QJsonObject mapEditorJson(const MapEditor& mapEditor);
    static MapEditor mapEditorFromJson(const QJsonObject& settings, const MapEditor& current);
    // Whether the interval is one the General page offers.
    static bool isUpdateInterval(const QString& interval);

    General general;
    MapEditor mapEditor;
};
