// The run itself: the operations one by one, the steps they leave, the pair
// checks, save and load, and undoing and redoing every step at the end.

#include "undo/support/randomhistory/run.h"

#include <QRegularExpression>
#include <QUndoStack>

#include <algorithm>

#include "storage/projectfile.h"
#include "undo/support/randomhistory/pictures.h"
#include "undo/support/randomhistory/runsettings.h"

namespace History {

namespace {

// A save and load is checked after every this many operations, and at the end.
constexpr int kSaveEvery = 25;

// Whether an operation is an edit of a map's cells, blocks or sprites, made
// through Editors::mapEdit.
bool isMapEdit(OpKind kind)
{
    // The answer is kept in the step's onMap.
    switch (kind) {
    case OpKind::Paint:
    case OpKind::PlaceBlock:
    case OpKind::RemoveBlock:
    case OpKind::PlaceSprite:
    case OpKind::RemovePlacedSprite:
    case OpKind::ResizeMap:
    case OpKind::PlaceEqualSprite:
    case OpKind::PasteCells:
        return true;
    default:
        return false;
    }
}

} // namespace

// The operations are drawn from a generator of their own, whose seed is altered by a constant so
// that it differs from the seed handed to _f.
Run::Run(quint64 seed, const QList<Op>& ops, bool generate, bool inOrder)
    : _seed(seed)
    , _f(seed)
    , _ops(ops)
    , _generate(generate)
    , _random(seed ^ 0xA5A5A5A5DEADBEEFull)
    , _inOrder(inOrder)
{
    // A deleted document keeps the name noted for it, so messages and placed items can still name
    // it. The function holds this, so a Run must not be copied or moved while it is in use.
    _nameOf = [this](const QUuid& id) {
        return _deletedNames.value(id, _f.nameOf(id));
    };
}

// Each operation is made, then recorded, then followed by its pair checks. The first failure ends
// the run with false, and the details are in the members that fail sets.
bool Run::run(int count)
{
    if (!_f.startError.isEmpty())
        return fail(QStringLiteral("start"), _f.startError);
    _now = captureNow();
    // What undoing every step has to lead back to. reopen sets it anew, because no step from
    // before can be undone after it.
    _first = _now;
    if (!checkRange(_now, QStringLiteral("the first project")))
        return false;
    // A given list is played whole; count matters only when operations are generated.
    const int total = _generate ? count : int(_ops.size());
    for (int i = 0; i < total; ++i) {
        _opIndex = i;
        UndoTest::FakeClock::advance(1000);
        Op op;
        if (_generate) {
            op = History::generate(_random, _f);
            // In order: an undo takes back the newest step of all, a redo
            // the step undone last, and an edit ends the redos.
            for (int attempt = 0; _inOrder && attempt < 100; ++attempt) {
                // The document drawn is replaced by the one that is next in order. If there is
                // none, the index is -1 and another operation is drawn, at most 100 times.
                if (op.kind == OpKind::Undo)
                    op.document = newestDone();
                else if (op.kind == OpKind::Redo)
                    op.document = nextRedo();
                if ((op.kind != OpKind::Undo && op.kind != OpKind::Redo) || op.document >= 0)
                    break;
                op = History::generate(_random, _f);
            }
        } else {
            op = _ops[i];
            // A shortened history stays in order too.
            if (_inOrder && (op.kind == OpKind::Undo || op.kind == OpKind::Redo)) {
                // Leaving out earlier operations changes which step is the newest, so the recorded
                // document is not used but found again. With nothing to undo or redo, the
                // operation is skipped along with its pairs and the save check.
                op.document = op.kind == OpKind::Undo ? newestDone() : nextRedo();
                if (op.document < 0)
                    continue;
            }
        }
        // The operation that failed is recorded as well, so that the recorded history includes it.
        if (!make(op))
            return recordOp(op), false;
        // Chosen after the operation is made, because the choice looks at _f as it is now. A
        // replayed operation brings its pairs with it.
        if (_generate)
            choosePairs(_random, _f, op);
        // In order, an Undo+Redo pair may take any stack; a Redo+Undo
        // pair only the step a redo takes next.
        if (_inOrder && op.pairRedo >= 0)
            op.pairRedo = nextRedo();
        // Recorded only now, with the pairs filled in, so that a replay makes the same checks.
        recordOp(op);
        if (!pairs(op))
            return false;
        // Counted from 1: with kSaveEvery at 25 the first check comes at i = 24, after the 25th
        // operation.
        if ((i + 1) % kSaveEvery == 0 && !saveAndLoad())
            return false;
    }
    // Failures in the closing checks are thereby reported past the last operation: after 50
    // operations, fail writes "after operation 51".
    _opIndex = total;
    if (!saveAndLoad())
        return false;
    return finish();
}

// Takes a view of the project as it is and leaves storing it in _now to the caller. The ids it
// gathers stay in _documents, which saveAndLoad uses to look at the loaded copy in the same way.
// The maps, blocks and animations listed in _f must still exist, since the pointers are followed
// without a check; the second tile set and bank may be missing.
View Run::captureNow()
{
    Documents documents;
    documents.tileSet = _f.tiles->id();
    documents.blocks = _f.blocks->id();
    documents.bank = _f.bank->id();
    for (const QPointer<Map>& map : _f.maps)
        documents.maps.append(map->id());
    for (const QPointer<TileAnimation>& block : _f.blockList)
        documents.blockIds.append(block->id());
    for (const QPointer<SpriteAnim>& animation : _f.animations)
        documents.animations.append(animation->id());
    if (_f.tiles2)
        documents.tileSet2 = _f.tiles2->id();
    if (_f.bank2)
        documents.bank2 = _f.bank2->id();
    documents.deletedSprites = _deletedSpriteNumbers;
    _documents = documents;
    return capture(_f.project.get(), documents, _pictures, _nameOf);
}

// Keeps the first failure only, so a later one cannot hide the cause. It returns false in either
// case, which lets callers write return fail(...).
bool Run::fail(const QString& category, const QString& message)
{
    if (_failure.isEmpty()) {
        _category = category;
        _failure = QStringLiteral("[%1] after operation %2: %3").arg(category).arg(_opIndex + 1).arg(message);
        _failedAt = _opIndex;
    }
    return false;
}

// The view has already gathered what is out of range; the message names at most four of them.
bool Run::checkRange(const View& view, const QString& when)
{
    if (view.outOfRange.isEmpty())
        return true;
    return fail(QStringLiteral("range"),
                QStringLiteral("%1: %2").arg(when, view.outOfRange.mid(0, 4).join(QStringLiteral("; "))));
}

// The index and the commands of each stack, for comparison before and after an edit. Commands in
// an older copy may be deleted by then, so those pointers are only to be compared, never followed.
QHash<QUuid, QPair<int, QList<const QUndoCommand*>>> Run::stackContents() const
{
    QHash<QUuid, QPair<int, QList<const QUndoCommand*>>> contents;
    const QHash<QUuid, QUndoStack*> stacks = _f.provider.stacks();
    for (auto it = stacks.cbegin(); it != stacks.cend(); ++it) {
        QList<const QUndoCommand*> commands;
        for (int i = 0; i < it.value()->count(); ++i)
            commands.append(it.value()->command(i));
        contents.insert(it.key(), { it.value()->index(), commands });
    }
    return contents;
}

// Opens the project again and compares it with what was seen before. With keptNumbers it is then
// opened a second time with numbers past the ends, which changes what is seen, so that result is
// checked for range and becomes the new start without a comparison.
bool Run::reopen(bool keptNumbers)
{
    const View before = _now;
    _log << QStringLiteral("-- save, close and open the project again");
    QString error;
    if (!_f.reopen(&error))
        return fail(QStringLiteral("reopen"), error);
    // Steps are found by the address of their command, and those commands belong to the history
    // before the reopening. The order of undone steps and the pixel notes go with them.
    _steps.clear();
    _undoneSinceEdit.clear();
    _pixelsBy.clear();
    _coloursBy.clear();
    _now = captureNow();
    if (!checkRange(_now, QStringLiteral("the project opened again")))
        return false;
    // The last argument leaves out what a save does not keep, such as hidden placed sprites.
    const QStringList differences = pictureDifferences(before, _now, _nameOf, true);
    if (!differences.isEmpty())
        return fail(QStringLiteral("reopen"),
                    QStringLiteral("the project opened again shows %1")
                        .arg(differences.mid(0, 4).join(QStringLiteral("; "))));
    _copied.reopened = true;
    // The final undo can go back no further than this point.
    _first = _now;
    if (!keptNumbers)
        return true;
    // The file now holds other numbers: its pictures are its own.
    _log << QStringLiteral("-- and again, the file holding numbers past the tile sets' ends");
    // Gives each reopening its own seed that a replay repeats: seed 7 at index 12 gives 7012.
    if (!_f.reopen(&error, _seed * 1000 + quint64(_opIndex)))
        return fail(QStringLiteral("reopen"), error);
    _now = captureNow();
    if (!checkRange(_now, QStringLiteral("the project opened with kept numbers")))
        return false;
    _first = _now;
    return true;
}

// Carries out one operation and brings _now and the recorded steps up to date. Undo, redo, copying
// and reopening return early. An edit is captured before and after, and what differs is stored as
// the step of the commands it pushed. False means that a check failed; an operation that finds
// nothing to do is still a success.
bool Run::make(const Op& op)
{
    if (op.kind == OpKind::Undo || op.kind == OpKind::Redo) {
        const QList<QUuid> documents = _f.documents();
        // The recorded number may exceed the documents there are now, so wrap brings it into
        // range.
        const QUuid id = documents[wrap(op.document, int(documents.size()))];
        QUndoStack* stack = _f.stackOf(id);
        const bool undo = op.kind == OpKind::Undo;
        if (!stack || !(undo ? stack->canUndo() : stack->canRedo())) {
            _log << QStringLiteral("(nothing to %1 in %2)").arg(undo ? "undo" : "redo", _f.nameOf(id));
            return true;
        }
        _log << QStringLiteral("%1 in %2: %3")
                    .arg(undo ? "Undo" : "Redo", _f.nameOf(id), labelOf(stack, undo));
        // Read before apply, which moves the index. At index 3, an undo takes command 2 and a redo
        // takes command 3.
        const QUndoCommand* command = stack->command(undo ? stack->index() - 1 : stack->index());
        if (!apply(stack, undo, QString()))
            return false;
        // The list is in the order of undoing, so its last entry is the step nextRedo looks for. A
        // step redone leaves it wherever it stands.
        if (undo)
            _undoneSinceEdit.append(command);
        else
            _undoneSinceEdit.removeAll(command);
        return true;
    }

    if (op.kind == OpKind::CopyCells)
        return copyCells(op);
    if (op.kind == OpKind::Reopen || op.kind == OpKind::ReopenKept)
        return reopen(op.kind == OpKind::ReopenKept)
            && (!settings.wide || checkOwnPlaces(QStringLiteral("the project opened again")));
    // Before the edit: a merged step's stack is found as the edit found it.
    QUndoStack* merging = settings.wide ? mergeTarget(op) : nullptr;
    // -1 when there is no stack to merge into, which no real count equals.
    const int mergingCount = merging ? merging->count() : -1;
    const auto stacksBefore = stackContents();
    const View before = _now;
    const QString text = edit(op);
    // An edit that took effect ends the redos. One that changed nothing leaves them.
    if (!text.isEmpty())
        _undoneSinceEdit.clear();
    if (text.isEmpty()) {
        _log << QStringLiteral("(an edit that changed nothing)");
        // Captured and checked all the same, since the edit was called and may have touched
        // something without reporting it.
        _now = captureNow();
        return checkRange(_now, QStringLiteral("after nothing")) && checkPasted();
    }
    _log << text;
    _now = captureNow();
    if (!checkRange(_now, text) || !checkPasted())
        return false;

    // The commands the edit pushed; each step's places are what the edit
    // changed.
    const auto stacksAfter = stackContents();
    QList<const QUndoCommand*> pushed;
    QList<QUuid> pushedTo;
    for (auto it = stacksAfter.cbegin(); it != stacksAfter.cend(); ++it) {
        // A stack that did not exist before gives index 0 and no commands, so its first push
        // counts as a difference.
        const auto was = stacksBefore.value(it.key());
        if (it.value() != was && it.value().first > 0) {
            // The command just below the index is the newest one done. If a stack went from 3
            // commands to 4, that is command 3. One command is taken for each stack.
            pushed.append(it.value().second.at(it.value().first - 1));
            pushedTo.append(it.key());
        }
    }
    // Steps whose commands are gone (a push drops the undone ones).
    QSet<const QUndoCommand*> live;
    // Addresses of all commands still on a stack. A step left under a dead address could later be
    // taken for that of a new command at the same address.
    for (const auto& contents : stacksAfter) {
        for (const QUndoCommand* command : contents.second)
            live.insert(command);
    }
    for (auto it = _steps.begin(); it != _steps.end();) {
        if (live.contains(it.key()))
            ++it;
        else
            it = _steps.erase(it);
    }
    const QList<Change> changes = PlaceDiff(before, _now, _nameOf).run();
    // These kinds are not expected to leave a step, so the check for a missing one is passed over.
    if (unrecorded(op.kind))
        return !settings.wide || checkOwnPlaces(text);
    // A Scroll or colour edit merged into the step on top of its stack: that
    // step now ends with this edit, the newest.
    if (pushed.isEmpty() && merging && merging->count() == mergingCount && merging->index() == mergingCount
        && merging->index() > 0 && _steps.contains(merging->command(merging->index() - 1))) {
        // The step is changed in place. Its new serial makes it the newest for newestDone and for
        // the order in finish, and its label grows to the form 'A' (operation 3) + 'B' (operation
        // 4).
        Step& merged = _steps[merging->command(merging->index() - 1)];
        merged.serial = ++_serial;
        merged.label += QStringLiteral(" + '%1' (operation %2)").arg(text).arg(_opIndex + 1);
        notePixelSteps(before, { _f.provider.stacks().key(merging) });
        _log.last() += QStringLiteral("  (merged)");
        return checkOwnPlaces(text);
    }
    if (settings.wide) {
        notePixelSteps(before, pushedTo);
        if (!checkOwnPlaces(text))
            return false;
    }
    if (pushed.isEmpty()) {
        // No step is fine as long as nothing changed either. A visible change that cannot be
        // undone is a failure, reported with its first place.
        if (changes.isEmpty())
            return true;
        return fail(QStringLiteral("no step"),
                    QStringLiteral("'%1' changed %2 but left no undo step")
                        .arg(text, describe(changes.first().place)));
    }
    Step step;
    step.serial = ++_serial;
    step.label = QStringLiteral("'%1' (operation %2)").arg(text).arg(_opIndex + 1);
    step.onMap = isMapEdit(op.kind);
    for (const Change& change : changes) {
        const QString& was = change.before;
        step.places.insert(change.place, { was, change.after });
        // Notes the blocks whose shape or frames the edit changed. The kind alone does not tell,
        // as sprite animations use the same two, so the id is looked up among the blocks.
        if ((change.place.kind == FrameCell || change.place.kind == AnimationShape)
            && _now.blocks.contains(change.place.document))
            step.blocks.insert(change.place.document);
    }
    const QSet<quint32> tilesBefore(before.tileKeys.cbegin(), before.tileKeys.cend());
    const QSet<quint32> tilesAfter(_now.tileKeys.cbegin(), _now.tileKeys.cend());
    // The keys that are in only one of the two sets: from 1 2 3 to 2 3 4 gives 1 and 4. Tiles
    // merely moved are not among them.
    step.tileKeys = (tilesBefore - tilesAfter) + (tilesAfter - tilesBefore);
    const QSet<quint32> spritesBefore(before.spriteKeys.cbegin(), before.spriteKeys.cend());
    const QSet<quint32> spritesAfter(_now.spriteKeys.cbegin(), _now.spriteKeys.cend());
    step.spriteKeys = (spritesBefore - spritesAfter) + (spritesAfter - spritesBefore);
    // An edit that pushed to several stacks gives each command a copy of the same step, with the
    // same serial and all the places.
    for (const QUndoCommand* command : pushed)
        _steps.insert(command, step);
    return true;
}

// Compares the step on top of each stack by serial and returns the index of its document, or -1 if
// nothing is done. Tops with serials 4, 9 and 6 give index 1. On equal serials, as after an edit
// on two stacks, the first document is taken.
int Run::newestDone() const
{
    const QList<QUuid> documents = _f.documents();
    int found = -1;
    int newest = 0;
    for (int i = 0; i < documents.size(); ++i) {
        const QUndoStack* stack = _f.stackOf(documents[i]);
        if (!stack || stack->index() == 0)
            continue;
        const int serial = _steps.value(stack->command(stack->index() - 1)).serial;
        if (found < 0 || serial > newest) {
            found = i;
            newest = serial;
        }
    }
    return found;
}

// The step undone last has to be the one its stack would redo next; otherwise, or when an edit has
// cleared the list, there is no redo in order and the result is -1.
int Run::nextRedo() const
{
    if (_undoneSinceEdit.isEmpty())
        return -1;
    const QList<QUuid> documents = _f.documents();
    for (int i = 0; i < documents.size(); ++i) {
        const QUndoStack* stack = _f.stackOf(documents[i]);
        if (stack && stack->canRedo() && stack->command(stack->index()) == _undoneSinceEdit.last())
            return i;
    }
    return -1;
}

// Must be called before the undo or redo it names, while the index still points at that step.
QString Run::labelOf(QUndoStack* stack, bool undo) const
{
    const QUndoCommand* command = stack->command(undo ? stack->index() - 1 : stack->index());
    const auto found = _steps.constFind(command);
    return found == _steps.cend() ? QStringLiteral("an unknown step") : found->label;
}

QString Run::describe(const Place& place) const
{
    switch (place.kind) {
    case MapSize:
        return QStringLiteral("the size of %1").arg(_f.nameOf(place.document));
    case MapCell: {
        // Counted from the map's origin; where it lies now, when that
        // differs.
        const QPoint at = QPoint(place.x, place.y) + _now.maps.value(place.document).origin;
        // With the origin at (2,0), the place (3,1) now lies at (5,1), and the text gives both.
        const QString now = at == QPoint(place.x, place.y)
            ? QString()
            : QStringLiteral(" (now at (%1,%2))").arg(at.x()).arg(at.y());
        return QStringLiteral("%1 %2 layer cell (%3,%4)%5")
            .arg(_f.nameOf(place.document), place.layer == 0 ? "tile" : "object")
            .arg(place.x)
            .arg(place.y)
            .arg(now);
    }
    case Placement:
        return QStringLiteral("%1 placed block [%2]").arg(_f.nameOf(place.document), place.item);
    case PlacedSprite:
        return QStringLiteral("%1 placed sprite [%2]").arg(_f.nameOf(place.document), place.item);
    case AnimationShape:
        return QStringLiteral("the shape of %1").arg(_f.nameOf(place.document));
    case FrameCell:
        return QStringLiteral("%1 frame %2 cell (%3,%4)")
            .arg(_f.nameOf(place.document))
            .arg(place.layer)
            .arg(place.x)
            .arg(place.y);
    case TileImage: {
        // Places name a tile by key, but a reader sees numbers, so the current number is added.
        // indexOf gives -1 for a key no longer in the set.
        const int now = int(_now.tileKeys.indexOf(place.key));
        return QStringLiteral("the picture of tile key %1 (%2)")
            .arg(place.key)
            .arg(now >= 0 ? QStringLiteral("now tile %1").arg(now) : QStringLiteral("not in the set now"));
    }
    case TileOrder:
        return QStringLiteral("the tile order");
    case SpriteImage: {
        const int now = int(_now.spriteKeys.indexOf(place.key));
        return QStringLiteral("the picture of sprite key %1 (%2)")
            .arg(place.key)
            .arg(now >= 0 ? QStringLiteral("now sprite %1").arg(now) : QStringLiteral("not in the bank now"));
    }
    case SpriteOrder:
        return QStringLiteral("the sprite order");
    }
    return QString();
}

// Does a step and its opposite and expects the same pictures as before, first as undo and redo,
// then as redo and undo. An index below 0 means no such pair, and a stack with nothing to take is
// passed over.
bool Run::pairs(const Op& op)
{
    if (settings.wide)
        return widePairs(op);
    const QList<QUuid> documents = _f.documents();
    for (const bool undoFirst : { true, false }) {
        const int index = undoFirst ? op.pairUndo : op.pairRedo;
        if (index < 0)
            continue;
        const QUuid id = documents[wrap(index, int(documents.size()))];
        QUndoStack* stack = _f.stackOf(id);
        if (!stack || !(undoFirst ? stack->canUndo() : stack->canRedo()))
            continue;
        // A copy taken anew for each pair, because _now moves along with the two calls of apply.
        const View start = _now;
        const QString pair
            = QStringLiteral("%1 pair in %2: ").arg(undoFirst ? "Undo+Redo" : "Redo+Undo", _f.nameOf(id));
        const QString label = labelOf(stack, undoFirst);
        _log << QStringLiteral("  (check: %1%2)").arg(pair, label);
        // Handed to the first call and, together with the starting view, to the second, so that
        // the way back can be held against the way there.
        QSet<Place> changed;
        if (!apply(stack, undoFirst, pair, &changed)
            || !apply(stack, !undoFirst, pair, nullptr, &changed, &start))
            return false;
        const QStringList differences = pictureDifferences(start, _now, _nameOf);
        if (!differences.isEmpty())
            return fail(QStringLiteral("pair"),
                        QStringLiteral("%1%2 changed the pictures: %3")
                            .arg(pair, label, differences.mid(0, 4).join(QStringLiteral("; "))));
    }
    return true;
}

// Packs the project into entries in memory and loads them into a separate one, so the run
// continues with its own project and undo history. It needs _now and _documents to come from the
// latest captureNow, as the loaded copy is viewed by those ids and compared with _now.
bool Run::saveAndLoad()
{
    bool ok = false;
    QString failed;
    const ProjectFile::Entries entries = ProjectFile::pack(_f.project.get(), true, &ok, &failed);
    if (!ok)
        return fail(QStringLiteral("save"), QStringLiteral("saving failed at %1").arg(failed));
    Project loaded;
    QString error;
    if (!ProjectFile::unpack(
            &loaded, [&entries](const QString& name) { return entries.value(name); }, &error))
        return fail(QStringLiteral("save"), QStringLiteral("loading failed: %1").arg(error));
    const View view = capture(&loaded, _documents, _pictures, _nameOf);
    const QStringList differences = pictureDifferences(_now, view, _nameOf, true);
    if (!differences.isEmpty())
        return fail(QStringLiteral("save"),
                    QStringLiteral("the saved and loaded project shows %1")
                        .arg(differences.mid(0, 4).join(QStringLiteral("; "))));
    return true;
}

// Undoes all steps done and redoes them, comparing with the first and the last pictures. Steps
// already undone when it starts are not part of this: each stack gets as many redos as undos and
// ends at the index it had.
bool Run::finish()
{
    if (settings.wide)
        return wideFinish();
    const View last = _now;
    QList<QPair<int, QUndoStack*>> done;
    const QHash<QUuid, QUndoStack*> stacks = _f.provider.stacks();
    for (QUndoStack* stack : stacks) {
        // Only commands below the index are done. An entry names the stack and not the command, as
        // an undo takes whatever is on top there.
        for (int i = 0; i < stack->index(); ++i)
            done.append({ _steps.value(stack->command(i)).serial, stack });
    }
    // Newest first across all stacks: with serials 1 and 4 on one stack and 2 on another, the
    // first stack is undone, then the second, then the first again.
    std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const bool conflictedBefore = _conflicted;
    // Cleared so that a conflict during these undos can be told from one earlier in the run; the
    // two count differently below.
    _conflicted = false;
    _log << QStringLiteral("-- undo all %1 steps done, newest first").arg(done.size());
    for (const auto& entry : done) {
        if (!apply(entry.second, true, QStringLiteral("final ")))
            return false;
    }
    const bool undoConflicted = _conflicted;
    // In order, the history is one sequence: the first pictures come
    // back. A loose undo leaves places changed since its step as they
    // are, by design; once one did, the history is no longer one
    // sequence and the first pictures need not come back.
    if (_inOrder || (!conflictedBefore && !undoConflicted)) {
        const QStringList differences = pictureDifferences(_first, _now, _nameOf);
        if (!differences.isEmpty())
            return fail(QStringLiteral("first"),
                        QStringLiteral("undoing every step gives %1")
                            .arg(differences.mid(0, 4).join(QStringLiteral("; "))));
        // Counts the comparisons really made, since a run with conflicts skips them.
        ++_checkedFirst;
    }
    _log << QStringLiteral("-- redo them all, oldest first");
    // The exact reverse of the undo order, so that each step meets the state it was undone to.
    std::reverse(done.begin(), done.end());
    for (const auto& entry : done) {
        if (!apply(entry.second, false, QStringLiteral("final ")))
            return false;
    }
    // Only conflicts in the undoing just done matter here. Earlier ones are already part of the
    // last pictures, so they do not stop the comparison.
    if (_inOrder || !undoConflicted) {
        const QStringList differences = pictureDifferences(last, _now, _nameOf);
        if (!differences.isEmpty())
            return fail(QStringLiteral("last"),
                        QStringLiteral("redoing every step gives %1")
                            .arg(differences.mid(0, 4).join(QStringLiteral("; "))));
        ++_checkedLast;
    }
    return true;
}

} // namespace History
