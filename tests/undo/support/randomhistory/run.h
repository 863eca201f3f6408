#pragma once

#include <QHash>
#include <QList>
#include <QMimeData>
#include <QPair>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "undo/support/randomhistory/fixture.h"
#include "undo/support/randomhistory/op.h"
#include "undo/support/randomhistory/pictureids.h"
#include "undo/support/randomhistory/place.h"
#include "undo/support/randomhistory/placediff.h"
#include "undo/support/randomhistory/random.h"
#include "undo/support/randomhistory/step.h"
#include "undo/support/randomhistory/view.h"

class QUndoCommand;
class QUndoStack;

namespace History {

// A run: operations made one by one, each followed by its checks.
//
// Told in three files: run.cpp (the run, its steps and final checks),
// runedit.cpp (the edits and the copy and paste of cells) and runapply.cpp
// (an undo or redo of one step and what it may change).
class Run
{
public:
    Run(quint64 seed, const QList<Op>& ops, bool generate, bool inOrder);

    // Makes the operations (or generates `count` of them) and the final
    // checks; false with failure() set on the first failed check.
    bool run(int count);

    const QString& failure() const { return _failure; }
    const QString& category() const { return _category; }
    const QList<Op>& ops() const { return _made; }
    const QStringList& log() const { return _log; }
    int failedAt() const { return _failedAt; }
    bool conflicted() const { return _conflicted; }
    int checkedFirst() const { return _checkedFirst; }
    int checkedLast() const { return _checkedLast; }

private:
    View captureNow();
    bool fail(const QString& category, const QString& message);
    void recordOp(const Op& op) { _made.append(op); }
    bool checkRange(const View& view, const QString& when);
    // The commands on every stack, to see which an edit pushed.
    QHash<QUuid, QPair<int, QList<const QUndoCommand*>>> stackContents() const;

    // Makes one edit through the editors' entry points; returns what it did,
    // or an empty text when it did nothing.
    QString edit(const Op& op);
    // The edits only a wide run makes.
    QString wideEdit(const Op& op, const QUuid& front, Map* map, TileSet* tileSet, SpriteBank* bank);
    // MapGrid::copySelection: the cells of a selection, with the tile keys
    // that let a paste find their tiles however they were renumbered since.
    bool copyCells(const Op& op);
    // The cells a paste wrote show the copied tiles, with the copied
    // offsets, flips and visibility; a tile gone from the set since the
    // copy cannot be shown.
    bool checkPasted();
    QString copiedText(const CellView& cell) const;

    // File > Close and Open: the history starts again from the project as
    // it was saved, which shows what it showed, its tiles under the same
    // keys (cells copied before paste the same tiles after). With
    // `keptNumbers`, then once more from that file with numbers past the
    // sets' ends written into cells (Fixture::keepNumbers), which the cells
    // keep.
    bool reopen(bool keptNumbers = false);
    bool make(const Op& op);
    // The document whose stack holds the newest step done, or -1.
    int newestDone() const;
    // The document whose stack redoes the step undone last since the last
    // edit, or -1.
    int nextRedo() const;
    QString labelOf(QUndoStack* stack, bool undo) const;
    QString describe(const Place& place) const;

    // Whether a place changed by an undo or redo of the step may change
    // although the step's making did not change it: it shows a tile or
    // sprite the step adds or removes (the cells of a deleted tile, a
    // sprite placed with an inserted one since), or it is an object layer
    // cell under a placement of a block whose frames the step changes (every
    // placement of a block redraws, also one placed since).
    bool excused(const Step& step, const Change& change, const View& before, const View& after) const;
    // Whether an object layer cell shows, under a placement, its block's first
    // frame as it is now: a block placed again by an undo or redo is drawn
    // from its frames, as it is when the project is opened again.
    bool showsPlacedFrame(const Place& place, const QString& value) const;
    static bool showsPlacedFrame(const View& view, const Place& place, const QString& value);
    // Undoes or redoes the step on top of the stack and checks that it
    // changes only its own places, and puts back exactly those still as it
    // left them. `pair` names the pair check it belongs to, if any.
    // In a pair, `changed` takes the places the first changed, and the second
    // is given them as `firstChanged`: a place the first left alone is the
    // pair check's, whatever the step once left there; `pairStart` is what
    // the places showed before the first.
    bool apply(QUndoStack* stack, bool undo, const QString& pair, QSet<Place>* changed = nullptr,
               const QSet<Place>* firstChanged = nullptr, const View* pairStart = nullptr);
    bool pairs(const Op& op);
    bool saveAndLoad();
    // Every step done, undone newest first, then redone oldest first.
    bool finish();

    // A wide run checks what undo promises a user, in runwide.cpp, and not
    // the rules by which today's steps keep it:
    // - pairs: an Undo+Redo pair on any stack at any moment changes no
    //   picture, no tile or sprite order and no count;
    // - own places: once every step of one document is undone, whatever
    //   the others did or undid, each of its cells, frame cells and placed
    //   sprites names what it named at the start (the tile or sprite as it
    //   is now, or anything standing in for one deleted now); once every
    //   step of every stack is undone, in any order, each shows its first
    //   picture, unless steps of two documents changed the pixels of the
    //   tile or sprite it names (or the palette entry);
    // - global order (histories): undoing every step newest first gives
    //   the first project exactly, pictures, orders and counts; redoing
    //   them all the last.
    // An undo or redo, then the own places.
    bool wideApply(QUndoStack* stack, bool undo, const QString& pair);
    bool widePairs(const Op& op);
    bool wideFinish();
    bool checkOwnPlaces(const QString& when);
    // The first difference of a document at its start from now, or empty.
    QString mapFromStart(const QUuid& id, bool allUndone) const;
    QString framesFromStart(const QHash<QUuid, AnimationView>& first, const QHash<QUuid, AnimationView>& now,
                            bool tiles) const;
    QString picturesFromStart() const;
    // Tile and sprite orders that differ, as text; empty when alike.
    static QString orderDifferences(const View& expected, const View& now);
    // After a wide run's edit: the stacks whose steps changed each tile's
    // or sprite's pixels, and each palette entry.
    void notePixelSteps(const View& before, const QList<QUuid>& stacks);
    // The stack a merged edit's step went into (a Scroll, a colour edit).
    QUndoStack* mergeTarget(const Op& op) const;
    bool keyLive(quint32 key) const;

    quint64 _seed;
    Fixture _f;
    QList<Op> _ops;
    bool _generate;
    Random _random;
    // In order: undo and redo as a single stack would, with Undo+Redo pairs
    // on any stack between; then the first and last pictures must come back,
    // whatever the pairs met. Loose: undo and redo on any stack in any order.
    bool _inOrder;
    QList<const QUndoCommand*> _undoneSinceEdit;
    std::function<QString(const QUuid&)> _nameOf;
    PictureIds _pictures;
    Documents _documents;
    View _now;
    View _first;
    // The cells copied last (the clipboard), as they were then.
    struct Copied
    {
        std::unique_ptr<QMimeData> data;
        QSize size;
        QList<CellView> cells; // row by row
        QHash<quint32, QPair<int, int>> tilePictures;
        QUuid tileSet; // of the map they were copied from
        // The project was opened again since: its tiles have new keys.
        bool reopened = false;
    } _copied;
    // The map and cell a paste just wrote the copied block to.
    std::optional<std::pair<QUuid, QPoint>> _pasted;
    QHash<const QUndoCommand*, Step> _steps;
    // A wide run's: the stacks (by document) whose steps changed the pixels
    // of each tile or sprite key, and each palette entry, since the start.
    QHash<quint32, QSet<QUuid>> _pixelsBy;
    QHash<int, QSet<QUuid>> _coloursBy;
    // The names of the documents deleted, by id.
    QHash<QUuid, QString> _deletedNames;
    // Of the second bank once deleted: the number each of its sprites had
    // then, which its placed sprites keep, by key.
    QHash<quint32, int> _deletedSpriteNumbers;
    // Deletes a document with `remove`: the steps of other documents on its
    // stack go to their own stacks, as copies; each step is found again by
    // when it was made.
    void handOnSteps(const std::function<void()>& remove);
    // The first project as the deleted second bank leaves it: no undo brings
    // the bank back, and its placed sprites show nothing.
    void forgetSecondBank();
    // A document added to the first project as it was made names its tiles
    // or sprites with the pictures they had first.
    void firstPictures(QList<CellView>& cells, bool tiles) const;
    int _serial = 0;
    int _opIndex = 0;
    int _failedAt = -1;
    bool _conflicted = false;
    int _checkedFirst = 0;
    int _checkedLast = 0;
    QList<Op> _made;
    QStringList _log;
    QString _failure;
    QString _category;
};

} // namespace History
