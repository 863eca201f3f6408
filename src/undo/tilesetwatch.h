#pragma once

#include <QObject>
#include <QString>

class EditRecorder;
class TileSet;

// Hears the signals of a tile set's structure edits for the edit recorder,
// which owns it, naming the set to it; deleted when the set goes, so that
// the set's steps can tell whether both are still there. Its slots are connected by their meta
// methods: every move of a tile emits three of these signals, and a slot of
// an object costs them no counting of references to a functor.
class TileSetWatch : public QObject
{
    Q_OBJECT

public:
    TileSetWatch(TileSet* tileSet, EditRecorder* recorder);
    ~TileSetWatch() override;

    TileSet* tileSet() const { return _tileSet; }
    EditRecorder* recorder() const { return _recorder; }

private slots:
    void aboutToChange();
    void moved(int from, int to);
    void changed(const QString& text);

private:
    TileSet* _tileSet;
    EditRecorder* _recorder;
};
