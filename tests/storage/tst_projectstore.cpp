/*
 * Tests the store that creates, saves, loads and exports projects, working on real files in one
 * temporary folder that is emptied after each test. A typical test fills a project through the
 * factory, saves or exports it, and then checks three things: the bytes on disk, the names left in
 * the folder and the signals the store sent. Projects are compared as packed entries, with the
 * JSON document normalised first so that table order does not matter. Loading needs a project
 * already in the store, which is why the readers start with a placeholder named "loading...". The
 * helpers at the top forge damaged archives, list archive entries and record what documents keep,
 * so a test can tell a harmless read from a write.
 */
#include "common/projectfactory.h"
#include "common/testfiles.h"
#include "model/animationframe.h"
#include "model/image.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/numbering.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "storage/projectfile.h"
#include "storage/projectstore.h"
#include "storage/zipfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <memory>

#include <unistd.h>

namespace {

// Arrays of objects with ids follow the hash order of the tables, which two
// projects with the same content need not share; sort them for comparing.
// Frames keep their order; sprite animation frames get new ids on every
// load, so those ids are left out.
QJsonValue normalised(const QJsonValue& value, const QString& key = QString())
{
    // Objects are handled by recursion: the value's key goes down with it, so an array knows
    // whether it is the "frames" array of its owner.
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // An object with an "anim" member loses its id before its members are visited. The sort
        // below then sees an empty id for it, so such objects keep their order among themselves.
        if (object.contains("anim"))
            object.remove("id");
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = normalised(it.value(), it.key());
        return object;
    }
    if (!value.isArray())
        return value;
    QList<QJsonValue> elements;
    // Elements are normalised before sorting and are passed no key, so an array lying directly
    // inside another array is treated as an ordinary one, even under "frames".
    for (const QJsonValue& element : value.toArray())
        elements.append(normalised(element));
    // The order of frames is content. Sorting them would make two animations that play in a
    // different order compare as equal.
    if (key != QLatin1String("frames")) {
        // The sort must be stable. An element that is not an object, or has no id, reads as an
        // empty id, and equal ids leave the order alone: an array of numbers 3, 1, 2 stays 3, 1,
        // 2, so a changed order of plain values still shows as a difference.
        std::stable_sort(elements.begin(), elements.end(), [](const QJsonValue& a, const QJsonValue& b) {
            return a.toObject().value("id").toString() < b.toObject().value("id").toString();
        });
    }
    QJsonArray array;
    for (const QJsonValue& element : elements)
        array.append(element);
    return array;
}

// Entries of a project for comparing: the document parsed and normalised.
ProjectFile::Entries comparable(Project* project)
{
    // Packs with the open-document list included, as a save does, so a round trip that loses that
    // list is noticed too.
    ProjectFile::Entries entries = ProjectFile::pack(project, true);
    const QJsonObject document = QJsonDocument::fromJson(entries.value("project.json")).object();
    // The document is written back in Qt's indented form, one member a line, which lets
    // difference() name a single line instead of the whole document.
    entries.insert("project.json", QJsonDocument(normalised(document).toObject()).toJson());
    return entries;
}

// The first differing entry and line of two packed projects, or empty.
QString difference(const ProjectFile::Entries& a, const ProjectFile::Entries& b)
{
    // The names are compared first, so that below each name taken from one side is known to exist
    // on the other and an absent entry is not mistaken for an empty one.
    if (a.keys() != b.keys())
        return QStringLiteral("entry names differ: %1 / %2").arg(a.keys().join(","), b.keys().join(","));
    for (const QString& name : a.keys()) {
        if (a.value(name) == b.value(name))
            continue;
        // Image and map entries are split at newline bytes as well. For them the reported line is
        // just a rough place in the data, but equality was already decided on the whole entry.
        const QList<QByteArray> left = a.value(name).split('\n');
        const QList<QByteArray> right = b.value(name).split('\n');
        for (int i = 0; i < qMin(left.size(), right.size()); ++i) {
            if (left.at(i) != right.at(i))
                return QStringLiteral("%1 line %2: %3 / %4")
                    .arg(name)
                    .arg(i + 1)
                    .arg(QString::fromUtf8(left.at(i).left(200)), QString::fromUtf8(right.at(i).left(200)));
        }
        return QStringLiteral("%1 differs in length").arg(name);
    }
    // An empty string means equal, so the tests compare the result with QString() and a failure
    // prints the place of the difference.
    return QString();
}

QStringList archiveNames(const QString& path)
{
    QStringList names;
    int error = 0;
    // The consistency flag makes libzip check the archive more strictly while opening, so a file
    // whose records disagree gives the marker below, not a plausible list of names.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // The marker stands in for an entry name, so a comparison with the expected list fails and
    // shows the cause.
    if (!archive)
        return { "<not an archive>" };
    // Names are taken in the order the archive holds them and without any conversion of their
    // encoding, so a test can check both the order and the exact bytes.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.append(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW)));
    // Discarding closes the archive without writing, which leaves the file under test untouched.
    zip_discard(archive);
    return names;
}

bool writeArchive(const QString& path, const ProjectFile::Entries& entries)
{
    // Writes a project file without going through the store, so load tests can feed it entries
    // that a save would not produce. False comes back at the first step that fails, and the
    // archive counts as written only once it has been finalised.
    ZipFile zip;
    if (!zip.openWrite(path))
        return false;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!zip.add(it.key(), it.value()))
            return false;
    }
    return zip.finalize();
}

QStringList folder(const QString& dir)
{
    // Hidden entries are included so that a leftover temporary file with a leading dot is seen,
    // and system entries because Qt otherwise leaves out a symbolic link whose target is missing.
    // Sorting by name lets tests compare with a fixed list.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// Forges the recorded uncompressed size or the CRC of one entry in the
// central directory.
bool forgeEntry(const QString& path, const QByteArray& name, int field, quint32 value)
{
    // The change is made to the file's bytes directly: the compressed data and the local header
    // stay as written, and just the central directory tells something else.
    QByteArray bytes = fileBytes(path);
    // The end record sits at the tail of a ZIP file, so the search runs backwards; the same four
    // bytes might turn up earlier inside compressed data. The length is given because the
    // signature is binary.
    const int end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return false;
    // Reads a little-endian number by starting at its last byte and shifting. The bytes 64 00
    // (hex) give 0 first, then 0 * 256 + 0x64 = 100.
    auto le = [&](int at, int count) {
        quint32 v = 0;
        for (int i = count - 1; i >= 0; --i)
            v = (v << 8) | quint8(bytes[at + i]);
        return v;
    };
    // The end record gives the number of entries and where the central directory starts; the walk
    // begins there.
    const int count = int(le(end + 10, 2));
    int at = int(le(end + 16, 4));
    for (int i = 0; i < count; ++i) {
        const int nameLength = int(le(at + 28, 2));
        // The name follows the fixed 46 bytes of a directory record. It is matched whole and
        // case-sensitively, so one entry is changed and its neighbours keep their true values.
        if (bytes.mid(at + 46, nameLength) == name) {
            // Writes the four bytes lowest first. A value of 100 becomes 64 00 00 00 in hex. The
            // field is an offset inside the record: callers pass 16 for the CRC and 24 for the
            // uncompressed size.
            for (int b = 0; b < 4; ++b)
                bytes[at + field + b] = char((value >> (8 * b)) & 0xFF);
            return writeBytes(path, bytes);
        }
        // The next record starts after the fixed part, the name, the extra field and the comment,
        // the last three being of varying length. Leaving one out would put later reads in the
        // middle of a record.
        at += 46 + nameLength + int(le(at + 30, 2)) + int(le(at + 32, 2));
    }
    // No entry had that name. Callers check the result, so a test cannot pass on an archive that
    // was never changed.
    return false;
}

// Everything the documents keep of what they show, and their counts of
// writes: each block and sprite animation frame's kept keys and numbers,
// what each block's list keeps of what it shows, each tile set's
// numbering and each bank's keys, each map layer's numbers (`held`, copies
// taken before, tell whether the layer worked them out again).
QStringList keptState(const Project* project, const QList<QList<qint32>>& held)
{
    // The state is a list of readable lines, so a failed comparison points at the line that moved.
    // The first line is the count shared by the frames of every animation, the later ones belong
    // to single documents.
    QStringList state { QStringLiteral("frames written %1").arg(Animation::anyFramesVersion()) };
    // Takes the animation as const, so that looking at a frame goes through the const access and
    // does not itself count as a write.
    const auto frames = [&state](const Animation* animation, quint64 serial) {
        state << QStringLiteral("%1 written %2").arg(animation->name()).arg(animation->framesVersion());
        for (int f = 0; f < animation->frameCount(); ++f) {
            qsizetype count = 0;
            const AnimationFrame* frame = animation->frame(f);
            // Asks for the numbers kept under the given serial. A null result is recorded as
            // "nothing", so numbers that were dropped differ from numbers that were kept and
            // happen to be few.
            const AnimationFrame::Kept* kept = frame->keptCells(serial, &count);
            QString line = QStringLiteral("%1 frame %2 keeps").arg(animation->name()).arg(f);
            if (!kept)
                line += QStringLiteral(" nothing");
            for (qsizetype i = 0; kept && i < count; ++i)
                line += QStringLiteral(" %1:%2").arg(kept[i].key).arg(kept[i].number);
            state << line;
        }
    };
    for (const QPointer<TileSet>& tiles : project->tileSets()) {
        state << QStringLiteral("%1 numbering %2 shown %3 remade %4")
                     .arg(tiles->name())
                     .arg(tiles->numberingSerial())
                     .arg(tiles->shownVersion())
                     .arg(tiles->remadeVersion());
    }
    // The renumbering comes from the list's own tile set, so a list needs one here. Its serial is
    // what the blocks' kept numbers are looked up by.
    for (const QPointer<MapObjects>& list : project->blockLists()) {
        const TileAnimation::Renumbering renumbering = TileAnimation::renumbering(*list->tileSet());
        // The const view of the list is taken on purpose: this function measures whether reading
        // changes a document, so it must not go through a path that could.
        for (const QPointer<TileAnimation>& block : std::as_const(*list).animations()) {
            const TileAnimation::ShownNumbers kept = list->shownNumbers(block);
            // The serial is recorded as a comparison, 1 or 0, and not as its value, so a test can
            // name the expected line without knowing how many serials were handed out before.
            state << QStringLiteral("%1 kept by its list %2 %3")
                         .arg(block->name())
                         .arg(kept.serial == renumbering.serial)
                         .arg(kept.bits);
            frames(block, renumbering.serial);
        }
    }
    for (const QPointer<SpriteBank>& bank : project->spriteBanks()) {
        QStringList keys;
        const Numbering numbering = bank->numbering();
        for (const quint32 key : numbering.keys())
            keys << QString::number(key);
        state << QStringLiteral("%1 numbering %2").arg(bank->name(), keys.join(' '));
        // Sprite frames are not tied to a tile set, so their kept numbers are asked for with
        // serial 0.
        for (const QPointer<SpriteAnim>& animation : std::as_const(*bank).animations())
            frames(animation, 0);
    }
    qsizetype layer = 0;
    for (const QPointer<Map>& map : project->maps()) {
        const TileMap* cells = map->tileMap();
        // Compares buffer addresses, not values. A held copy shares its buffer with the layer's
        // list until the layer makes a new one, so equal addresses mean the numbers were not
        // worked out again. Because the copy keeps the buffer alive, a new list cannot land on the
        // same address by chance.
        state << QStringLiteral("%1 numbers kept %2")
                     .arg(map->name())
                     .arg(layer < held.size() && cells->numbers().constData() == held.at(layer).constData());
        ++layer;
    }
    return state;
}

// Records four of a store's signals from the moment it is constructed. Tests make it after their
// preparation, so earlier signals do not count, and just before the call they examine.
struct Spies
{
    explicit Spies(ProjectStore* store)
        : projectLoad(store, &ProjectStore::projectLoad)
        , loadError(store, &ProjectStore::loadError)
        , saveError(store, &ProjectStore::saveError)
        , showMessage(store, &ProjectStore::showMessage)
    { }
    QSignalSpy projectLoad;
    QSignalSpy loadError;
    QSignalSpy saveError;
    QSignalSpy showMessage;
};

} // namespace

// The private slots are the tests. Qt Test pairs a slot with the one of the same name ending in
// _data and runs it once for each row; cleanup() runs after every such run, so a row starts with
// an empty folder.
class TestProjectStore : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and removed with the test object. Several tests compare its whole
    // listing, so a test must not count on files left by another.
    QTemporaryDir _dir;
    QString path(const QString& name) const { return _dir.filePath(name); }

    // A saved project file at path, and its bytes.
    QByteArray savedProject(const QString& file, quint32 seed)
    {
        // Uses a store of its own, so its signals do not reach the spies of the calling test. The
        // seed goes into both the name and the sample, so files made with different seeds can be
        // told apart by their bytes.
        ProjectStore store;
        ProjectFactory::fillSample(store.createProject(QStringLiteral("Project %1").arg(seed)), seed);
        store.setFilePath(file);
        // An empty result means the save failed. Saving without a backup keeps extra files out of
        // the folder listings.
        if (!store.save(false))
            return {};
        return fileBytes(file);
    }

private slots:
    // When this check fails Qt Test runs none of the tests, which keeps them from writing relative
    // to an invalid folder.
    void initTestCase() { QVERIFY(_dir.isValid()); }

    void cleanup()
    {
        // The names come in sorted order, and this matters for links: "folder" is removed before
        // "link.quorvane", so a link that pointed to it leads nowhere by then, does not count as a
        // folder and is removed as a file.
        for (const QString& name : folder(_dir.path())) {
            const QString entry = path(name);
            if (QFileInfo(entry).isDir())
                QDir(entry).removeRecursively();
            else
                QFile::remove(entry);
        }
    }

    void createProjectReplacesTheProject()
    {
        // The QPointers turn null when their project is deleted. They are checked right after the
        // call with no event loop in between, so the store has to delete the old project at once
        // and not later.
        ProjectStore store;
        QVERIFY(!store.project());
        QPointer<Project> first = store.createProject("First");
        QVERIFY(first);
        QCOMPARE(first->name(), QString("First"));
        QCOMPARE(first->parent(), &store);
        store.setFilePath(path("first.quorvane"));
        QPointer<Project> second = store.createProject("Second");
        QVERIFY(!first);
        QCOMPARE(store.project(), second.data());
        // The path goes with the old project. If it stayed, saving the second project would write
        // over the first one's file.
        QCOMPARE(store.filePath(), QString());
        store.close();
        QVERIFY(!second);
        QVERIFY(!store.project());
        // Closing a store that is already empty must be harmless.
        store.close();
    }

    // A project survives save and load with every entry the same.
    void saveAndLoadRoundTrip()
    {
        ProjectStore store;
        Project* project = store.createProject("Level 1");
        ProjectFactory::fillSample(project);
        // Both the entries and the content are taken before the save, so the later comparisons
        // would also notice a save that altered the project.
        const ProjectFile::Entries before = comparable(project);
        const ProjectContent taken = store.content();
        store.setFilePath(path("round.quorvane"));
        Spies spies(&store);
        QVERIFY(store.save(false));
        QCOMPARE(spies.saveError.count(), 0);
        QCOMPARE(spies.showMessage.count(), 1);
        // The message and the time it is shown, in milliseconds, are part of what the shell
        // receives, so they are checked exactly.
        QCOMPARE(spies.showMessage.at(0).at(0).toString(),
                 QStringLiteral("Saved Level 1 to %1").arg(path("round.quorvane")));
        QCOMPARE(spies.showMessage.at(0).at(1).toInt(), 2500);

        ProjectStore other;
        // The placeholder is the project the load fills. Its name must be gone afterwards, which
        // the checks for "Level 1" below show.
        other.createProject("loading...");
        Spies loadSpies(&other);
        QVERIFY(other.load(path("round.quorvane")));
        QCOMPARE(loadSpies.loadError.count(), 0);
        QCOMPARE(loadSpies.projectLoad.count(), 1);
        QCOMPARE(loadSpies.projectLoad.at(0).at(0).toString(), QString("Level 1"));
        QCOMPARE(loadSpies.showMessage.count(), 1);
        QCOMPARE(loadSpies.showMessage.at(0).at(0).toString(), QString("Project loaded"));
        QCOMPARE(loadSpies.showMessage.at(0).at(1).toInt(), 2500);
        QCOMPARE(other.filePath(), path("round.quorvane"));
        QCOMPARE(other.project()->name(), QString("Level 1"));

        // Comparing the difference with an empty string, not the entries with each other, makes a
        // failure print the entry and line at fault.
        QCOMPARE(difference(comparable(other.project()), before), QString());
        // Same content, the same content taken (the document text is
        // compared after parsing above, but the loaded tables came back in
        // the same order here unless the hash tables disagree, which the
        // content taken would show).
        if (ProjectFile::pack(other.project(), false) == ProjectFile::pack(project, false))
            QVERIFY(other.content() == taken);

        // Closing must drop the path that the load set, and not just the project.
        other.close();
        QCOMPARE(other.filePath(), QString());
        QVERIFY(!other.project());
    }

    // A project holding every kind of item, written as a project file,
    // loads through the store and saves back to the same entries.
    void richProjectRoundTrip_data()
    {
        // Qt Test finds this function by its name, so it works although the test it feeds stands
        // further down. The size travels as an int and is turned back into the factory's enum
        // there.
        QTest::addColumn<int>("size");
        QTest::newRow("small") << int(ProjectFactory::Small);
        QTest::newRow("medium") << int(ProjectFactory::Medium);
    }

    // A block cell naming a tile its set does not have (as a drop once
    // stored) loads as it was saved: the number is kept, never changed.
    void blockCellsPastTheTileSetKeepTheirNumbers()
    {
        ProjectStore store;
        Project* project = store.createProject("Blocks");
        const QPointer<Palette> colours = project->createPalette(CreateAction::DefaultPalette, "colours");
        // With 16 tiles the valid numbers are 0 to 15.
        const QPointer<TileSet> tiles = project->createTileSet("tiles", colours->id(), 16);
        const QPointer<MapObjects> blocks = project->createBlockList("blocks", tiles->id());
        const QPointer<TileAnimation> wall = blocks->createTileAnimation("wall");
        wall->setTileSet(tiles);
        wall->setSize(QSize(3, 1));
        wall->addFrame();
        // One number just past the set, one far past it and the last valid one. The valid cell
        // shows that the neighbours are not shifted or clamped along with it.
        const QList<int> indexes { 16, 65535, 15 };
        for (int x = 0; x < indexes.size(); ++x) {
            AnimationFrame::Cell cell;
            // A cell stores a key, not a number, so the block translates each number first. The
            // tile set has to be given to the block before this.
            cell.key = wall->keyAt(indexes[x]);
            QVERIFY(wall->frame(0)->writeCell(0, x, cell));
        }
        store.setFilePath(path("blocks.quorvane"));
        QVERIFY(store.save(false));

        ProjectStore other;
        other.createProject("loading...");
        QVERIFY(other.load(path("blocks.quorvane")));
        // Ids survive a save and load, so the loaded list and block are found by the ids of the
        // originals.
        const QPointer<MapObjects> loaded = other.project()->blocks(blocks->id());
        QVERIFY(loaded);
        const QPointer<TileAnimation> block = loaded->animations().value(wall->id());
        QVERIFY(block && block->frame(0));
        for (int x = 0; x < indexes.size(); ++x)
            QCOMPARE(block->frame(0)->numberAt(0, x), indexes[x]);
    }

    // A save, and the content the shell takes to tell a modified project,
    // read every document through its const paths: no kept number of a
    // frame, a block, a layer or a set is dropped, and no count of writes
    // moves (a block list would ask every block again on its next undo).
    void saveWritesNoDocument_data()
    {
        // The three rows build the same project and differ just in how it is read: a full save,
        // the content comparison, or the packing on its own. If just the save fails, the packing
        // is not the cause.
        QTest::addColumn<int>("reading");
        QTest::newRow("save") << 0;
        QTest::newRow("content") << 1;
        QTest::newRow("pack") << 2;
    }
    void saveWritesNoDocument()
    {
        QFETCH(int, reading);
        ProjectStore store;
        Project* project = store.createProject("Kept");
        const QPointer<Palette> colours = project->createPalette(CreateAction::DefaultPalette, "colours");
        const QPointer<TileSet> tiles = project->createTileSet("tiles", colours->id(), 16);
        const QPointer<Map> map = project->createMap("map", tiles->id(), QSize(4, 3));
        TileMap* layer = map->tileMap();
        // Puts tiles 3, 4, 5 and 6 in the second row of the map, so the layer has numbers of its
        // own to keep.
        for (int x = 0; x < 4; ++x)
            layer->setCell(QPoint(x, 1), layer->withTile(TileMap::TileData(), 3 + x));
        const QPointer<MapObjects> list = project->createBlockList("blocks", tiles->id());
        const QPointer<TileAnimation> door = list->createTileAnimation("door");
        door->setTileSet(tiles);
        door->setSize(QSize(2, 1));
        // The first frame gets the numbers 5 and 1, the second 20 and 16. The set has 16 tiles, so
        // the second frame lies wholly past its end and tests that such numbers are kept too.
        for (const int number : { 5, 20 }) {
            AnimationFrame* frame = door->addFrame();
            AnimationFrame::Cell cell;
            cell.key = door->keyAt(number);
            QVERIFY(frame->writeCell(0, 0, cell));
            cell.key = door->keyAt(number - 4);
            QVERIFY(frame->writeCell(0, 1, cell));
        }
        const QPointer<SpriteBank> bank = project->createSpriteBank(Quorvane::EightBit, "bank", colours->id());
        bank->addSprite(false);
        const QPointer<SpriteAnim> walk = bank->createAnimation();
        walk->setName("walk");
        walk->addFrame()->writeCell(0, 0, AnimationFrame::Cell { 0, false, true, false, bank->keyFor(1) });
        // Everything that writes happens before the state is recorded. A change after that point
        // would move the counts and be blamed on the save.
        store.setFilePath(path("kept.quorvane"));

        // Read as the views read them: every number worked out, the list
        // keeping what its blocks show.
        list->followNumbering(false);
        // These are copies, not addresses, so the buffers stay alive for the comparison in
        // keptState(). Asking for the numbers also makes the layer work them out now.
        QList<QList<qint32>> held;
        for (const QPointer<Map>& each : project->maps())
            held << each->tileMap()->numbers();
        // The list is of const pointers, so the frames are read through the const access. Reading
        // a number is what makes a frame keep its numbers.
        for (const Animation* animation : std::initializer_list<const Animation*> { door, walk }) {
            for (int f = 0; f < animation->frameCount(); ++f)
                animation->frame(f)->numberAt(0, 0);
        }
        const QStringList before = keptState(project, held);
        // Guards the test against passing for nothing: if no numbers were kept at this point, the
        // state before and after would match whatever a save did.
        QVERIFY(before.contains("door kept by its list 1 3"));

        if (reading == 0)
            QVERIFY(store.save(false));
        else if (reading == 1)
            QVERIFY(!store.content().isNull());
        else
            QVERIFY(!ProjectFile::pack(project, true).isEmpty());
        QCOMPARE(keptState(project, held), before);
    }

    void richProjectRoundTrip()
    {
        QFETCH(int, size);
        // The factory hands over ownership here, so the project is held by a unique_ptr and not by
        // a store.
        std::unique_ptr<Project> source(ProjectFactory::create(ProjectFactory::Size(size), 3));
        const ProjectFile::Entries original = comparable(source.get());
        // The file is written by the helper and not by a store, so a mistake made alike in saving
        // and loading cannot cancel itself out in the first half.
        QVERIFY(writeArchive(path("rich.quorvane"), ProjectFile::pack(source.get(), true)));

        ProjectStore store;
        store.createProject("loading...");
        Spies spies(&store);
        QVERIFY(store.load(path("rich.quorvane")));
        QCOMPARE(spies.loadError.count(), 0);
        QCOMPARE(difference(comparable(store.project()), original), QString());

        // Saves to a new name with backups on. There is no earlier file under it, so no backup may
        // appear.
        store.setFilePath(path("again.quorvane"));
        QVERIFY(store.save(true));
        QVERIFY(!QFile::exists(path("again.quorvane.bak")));
        ProjectStore again;
        again.createProject("loading...");
        QVERIFY(again.load(path("again.quorvane")));
        // Compared with the first source and not with the project just loaded, so a loss in either
        // pass shows.
        QCOMPARE(difference(comparable(again.project()), original), QString());
    }

    // A project file reached through a symbolic link: the link stays, its
    // target takes the new project and the backup sits beside the link. On
    // another file system no hard link can be made, and the backup is a copy.
    void saveThroughSymbolicLink_data()
    {
        // An empty value stands for a folder inside the test's own folder; the other row names a
        // place that is usually a separate memory file system.
        QTest::addColumn<QString>("where");
        QTest::newRow("same file system") << QString();
        QTest::newRow("other file system") << "/dev/shm";
    }

    void saveThroughSymbolicLink()
    {
        QFETCH(QString, where);
        std::unique_ptr<QTemporaryDir> other;
        QString real = path("real");
        // The row means something just when the two folders are on different devices. Where they
        // are not, the test is skipped, since a hard link could be made and the copy would go
        // untested.
        if (!where.isEmpty()) {
            if (!QFileInfo(where).isDir()
                || QStorageInfo(where).device() == QStorageInfo(_dir.path()).device())
                QSKIP("no second file system");
            // Deleted with its contents when the test ends, also when a check fails and returns
            // early. cleanup() does not reach this folder.
            other = std::make_unique<QTemporaryDir>(where + "/storage_test_XXXXXX");
            QVERIFY(other->isValid());
            real = other->path();
        }
        QVERIFY(QDir().mkpath(real));
        const QString target = real + "/p.quorvane";
        const QByteArray previous = savedProject(target, 11);
        // On this platform Qt makes a symbolic link here, with the second argument as the new
        // name.
        QVERIFY(QFile::link(target, path("link.quorvane")));
        ProjectStore store;
        ProjectFactory::fillSample(store.createProject("Linked"), 12);
        store.setFilePath(path("link.quorvane"));
        // The store knows just the link's path. It has to write through to the target, yet name
        // the backup after the link.
        QVERIFY(store.save(true));
        QVERIFY(QFileInfo(path("link.quorvane")).isSymLink());
        QCOMPARE(fileBytes(path("link.quorvane.bak")), previous);
        // Had the link itself been moved to the backup name, the backup would lead to the new
        // project and the old one would be lost.
        QVERIFY(!QFileInfo(path("link.quorvane.bak")).isSymLink());
        ProjectStore reader;
        reader.createProject("loading...");
        // Loading the target directly shows that the new project arrived there and is not merely
        // reachable through a replaced link.
        QVERIFY(reader.load(target));
        QCOMPARE(reader.project()->name(), QString("Linked"));
        // No backup and no temporary file may be left beside the target; the backup belongs beside
        // the link.
        QCOMPARE(folder(real), QStringList { "p.quorvane" });
        QStringList expected { "link.quorvane", "link.quorvane.bak" };
        if (where.isEmpty())
            expected.append("real");
        QCOMPARE(folder(_dir.path()), expected);
    }

    // The project path as a symbolic link that leads nowhere usable: to a
    // folder, into a missing folder, round in a loop. Nothing is written and
    // nothing changes; a link to a missing file in an existing folder gets
    // the new project at its target.
    void symbolicLinkTargets_data()
    {
        // Targets are names under the test folder. The saved column says whether the save should
        // succeed.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("saved");
        QTest::newRow("to a folder") << "folder" << false;
        QTest::newRow("into a missing folder") << "missing/p.quorvane" << false;
        QTest::newRow("to a missing file") << "new.quorvane" << true;
    }

    void symbolicLinkTargets()
    {
        QFETCH(QString, target);
        QFETCH(bool, saved);
        QVERIFY(QDir().mkpath(path("folder")));
        QVERIFY(writeBytes(path("folder/inside"), "keep"));
        // A symbolic link can be made before its target exists, which two of the rows need.
        QVERIFY(QFile::link(path(target), path("link.quorvane")));
        const QStringList before = folder(_dir.path());
        ProjectStore store;
        ProjectFactory::fillSample(store.createProject("Linked"));
        store.setFilePath(path("link.quorvane"));
        Spies spies(&store);
        // One test serves both outcomes: the return value must match the row, and the link and the
        // folder's contents must stay the same either way.
        QCOMPARE(store.save(true), saved);
        QVERIFY(QFileInfo(path("link.quorvane")).isSymLink());
        QCOMPARE(fileBytes(path("folder/inside")), QByteArray("keep"));
        QCOMPARE(folder(path("folder")), QStringList { "inside" });
        // A refused save sends one error and no success message, and the listing equals the one
        // taken before, so no temporary file or half-made target remains.
        if (!saved) {
            QCOMPARE(spies.saveError.count(), 1);
            QCOMPARE(spies.saveError.at(0).at(0).toString(), QString("Could not create the project file"));
            QCOMPARE(spies.showMessage.count(), 0);
            QCOMPARE(folder(_dir.path()), before);
            return;
        }
        QCOMPARE(spies.saveError.count(), 0);
        // No previous file, so no backup.
        QCOMPARE(folder(_dir.path()), (QStringList { "folder", "link.quorvane", "new.quorvane" }));
        ProjectStore reader;
        reader.createProject("loading...");
        QVERIFY(reader.load(path("new.quorvane")));
        QCOMPARE(reader.project()->name(), QString("Linked"));
    }

    // A backup that already is the project file under another name (a hard
    // link, as left by a save whose last step failed) is kept, and no
    // temporary name is left behind.
    void backupSharingTheProjectFile()
    {
        const QString file = path("h.quorvane");
        const QByteArray previous = savedProject(file, 13);
        QVERIFY(!previous.isEmpty());
        // Gives the same file a second name, as opposed to the symbolic links above. The link call
        // returns 0 on success.
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(file + ".bak").constData())
                == 0);
        ProjectStore store;
        ProjectFactory::fillSample(store.createProject("Shared"), 14);
        store.setFilePath(file);
        QVERIFY(store.save(true));
        // Both names share one file, so writing the new project into it in place would change the
        // backup as well. The old bytes survive because the project's name ends up on a different
        // file.
        QCOMPARE(fileBytes(file + ".bak"), previous);
        QVERIFY(fileBytes(file) != previous);
        QCOMPARE(folder(_dir.path()), (QStringList { "h.quorvane", "h.quorvane.bak" }));
    }

    // The order of the store's signals and the path each listener sees.
    void signalOrder()
    {
        ProjectStore store;
        ProjectFactory::fillSample(store.createProject("Order"));
        store.setFilePath(path("o.quorvane"));
        QStringList events;
        // Connects the four signals of a store to one shared list, so their order relative to each
        // other is kept, which separate spies would not show. The path in brackets is read when
        // the signal arrives, not afterwards.
        const auto record = [&](ProjectStore* s) {
            connect(s, &ProjectStore::projectLoad, this, [&events, s](const QString& name) {
                events << "projectLoad " + name + " [" + s->filePath() + "]";
            });
            connect(s, &ProjectStore::loadError, this,
                    [&events](const QString& message) { events << "loadError " + message; });
            connect(s, &ProjectStore::saveError, this,
                    [&events](const QString& message) { events << "saveError " + message; });
            connect(s, &ProjectStore::showMessage, this, [&events, s](const QString& message, int timeout) {
                events
                    << QStringLiteral("showMessage %1 %2 [%3]").arg(message).arg(timeout).arg(s->filePath());
            });
        };
        record(&store);
        QVERIFY(store.save(true));
        // The placeholder occurs twice and one argument fills both places, so this also checks
        // that the path announced is the one the store reports.
        QCOMPARE(events,
                 QStringList {
                     QStringLiteral("showMessage Saved Order to %1 2500 [%1]").arg(path("o.quorvane")) });

        events.clear();
        ProjectStore reader;
        record(&reader);
        reader.createProject("loading...");
        QVERIFY(reader.load(path("o.quorvane")));
        // The name is announced first; the path is taken just after.
        QCOMPARE(
            events,
            (QStringList { "projectLoad Order []",
                           QStringLiteral("showMessage Project loaded 2500 [%1]").arg(path("o.quorvane")) }));

        // Without a project, load and save do nothing and say nothing.
        events.clear();
        // The first load names a file that is valid, so its refusal can come just from the store
        // having no project.
        ProjectStore empty;
        record(&empty);
        QVERIFY(!empty.load(path("o.quorvane")));
        QVERIFY(!empty.load(path("missing.quorvane")));
        empty.setFilePath(path("o.quorvane"));
        QVERIFY(!empty.save(true));
        QCOMPARE(events, QStringList());
        // The path names an existing file and backups are on, so a save that made its backup
        // before looking for a project would leave one here.
        QVERIFY(!QFile::exists(path("o.quorvane.bak")));
    }

    void archiveOrderAndMethods()
    {
        ProjectStore store;
        Project* project = store.createProject("Order");
        // A new project still gives two entries, its document and its scratch image. The same
        // project is then filled and saved under another name.
        store.setFilePath(path("empty.quorvane"));
        QVERIFY(store.save(false));
        QCOMPARE(archiveNames(path("empty.quorvane")), (QStringList { "project.json", "scratch.png" }));

        const ProjectFactory::Sample sample = ProjectFactory::fillSample(project);
        store.setFilePath(path("full.quorvane"));
        QVERIFY(store.save(false));
        const auto id = [](const QUuid& uuid) {
            return uuid.toString(QUuid::WithBraces);
        };
        // The entries come sorted by name across the folders, not grouped by kind, so
        // "project.json" lies between "images/" and "sprite/". Map entries have no file extension.
        QCOMPARE(archiveNames(path("full.quorvane")),
                 (QStringList { "images/" + id(sample.image) + ".png", "project.json", "scratch.png",
                                "sprite/" + id(sample.bank) + ".png", "tilemap/" + id(sample.map),
                                "tileset/" + id(sample.tileSet) + ".png" }));
        // The lambda is called on the spot; the archive object is gone as soon as the bytes have
        // been returned.
        const QJsonObject saved = QJsonDocument::fromJson([&] {
                                      ZipFile zip;
                                      zip.openRead(path("full.quorvane"));
                                      return zip.read("project.json");
                                  }())
                                      .object();
        // Writing a new format needs this number changed together with the "newer version" case in
        // loadFailures(), which relies on 3 being one past it.
        QCOMPARE(saved.value("formatVersion").toInt(), 2);
        QCOMPARE(saved.value("opendocuments").toArray().size(), 1);
    }

    // Backup on or off, with or without an earlier ".bak" and project file:
    // which files exist afterwards and what they hold.
    void saveScenarios_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("bakExists");
        QTest::addColumn<bool>("fileExists");
        // Three nested choices give 2 * 2 * 2 = 8 rows, each named after its combination so a
        // failure can be run again by name.
        for (const bool backup : { true, false }) {
            for (const bool bakExists : { true, false }) {
                for (const bool fileExists : { true, false }) {
                    QTest::addRow("backup %s, bak %s, file %s", backup ? "on" : "off",
                                  bakExists ? "present" : "absent", fileExists ? "present" : "absent")
                        << backup << bakExists << fileExists;
                }
            }
        }
    }

    void saveScenarios()
    {
        QFETCH(bool, backup);
        QFETCH(bool, bakExists);
        QFETCH(bool, fileExists);
        const QString file = path("s.quorvane");
        const QString bak = path("s.quorvane.bak");
        // Three different seeds are used, 2 for the earlier file, 3 for the earlier backup and 4
        // for the new project, so the bytes found afterwards tell which of them a file holds.
        const QByteArray previous = fileExists ? savedProject(file, 2) : QByteArray();
        const QByteArray oldBackup = bakExists ? savedProject(bak, 3) : QByteArray();
        QCOMPARE(QFile::exists(file), fileExists);

        ProjectStore store;
        ProjectFactory::fillSample(store.createProject("Current"), 4);
        const ProjectFile::Entries current = comparable(store.project());
        store.setFilePath(file);
        Spies spies(&store);
        QVERIFY(store.save(backup));
        QCOMPARE(spies.saveError.count(), 0);
        QCOMPARE(spies.showMessage.count(), 1);
        QCOMPARE(spies.showMessage.at(0).at(0).toString(), QStringLiteral("Saved Current to %1").arg(file));

        // The project file holds the new project.
        ProjectStore reader;
        reader.createProject("loading...");
        QVERIFY(reader.load(file));
        QCOMPARE(difference(comparable(reader.project()), current), QString());

        // The backup: the previous file when there was one and backups are
        // on; otherwise whatever was there before, untouched.
        QStringList expected { "s.quorvane" };
        // With backups on and all files present, the backup ends up with the bytes of seed 2 and
        // those of seed 3 are gone. With no earlier project file there is nothing to back up, so
        // the bytes of seed 3 stay.
        if (backup && fileExists) {
            QCOMPARE(fileBytes(bak), previous);
            expected.append("s.quorvane.bak");
        } else if (bakExists) {
            QCOMPARE(fileBytes(bak), oldBackup);
            expected.append("s.quorvane.bak");
        }
        // No temporary file is left behind.
        QCOMPARE(folder(_dir.path()), expected);

        // A second save with backups on keeps the first new file as backup.
        if (backup) {
            // By now a project file exists whatever the row began with, so this second save must
            // make a backup in all the rows with backups on.
            const QByteArray first = fileBytes(file);
            store.project()->setName("Changed");
            QVERIFY(store.save(true));
            QCOMPARE(fileBytes(bak), first);
            QVERIFY(fileBytes(file) != first);
        }
    }

    // A save that fails at any step leaves the previous project file byte
    // for byte, the old backup as it was, and no temporary file.
    void failedSaveKeepsPreviousFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("message");
        // Three failures with backups off and on, and one that needs backups, give 7 rows. The
        // "%1" in the last message is filled with the file's path by the test.
        for (const bool backup : { false, true }) {
            const char* mode = backup ? "backup on" : "backup off";
            QTest::addRow("write fails part-way, %s", mode)
                << "fsize" << backup << "Could not finish writing the project file";
            QTest::addRow("image cannot be encoded, %s", mode)
                << "encode" << backup << "Could not write scratch.png";
            QTest::addRow("document past what loading takes, %s", mode)
                << "document" << backup << "Could not write project.json";
        }
        QTest::addRow("backup cannot be made") << "backup" << true << "Could not write %1.bak";
    }

    void failedSaveKeepsPreviousFile()
    {
        QFETCH(QString, failure);
        QFETCH(bool, backup);
        QFETCH(QString, message);
        const QString file = path("f.quorvane");
        const QString bak = file + ".bak";
        const QByteArray previous = savedProject(file, 5);
        QVERIFY(!previous.isEmpty());
        QByteArray oldBackup;
        // A folder that is not empty can be neither replaced by a rename nor removed as a file, so
        // the backup step has to fail. oldBackup stays empty in this case, and the byte comparison
        // at the end is skipped.
        if (failure == "backup")
            QVERIFY(QDir().mkpath(bak + "/blocked")); // a folder where the backup goes
        else
            oldBackup = savedProject(bak, 6);
        // Taken after the preparation, so it is the exact listing that a failed save must leave.
        const QStringList before = folder(_dir.path());

        ProjectStore store;
        Project* project = store.createProject("Current");
        const ProjectFactory::Sample sample = ProjectFactory::fillSample(project, 7);
        // Enough incompressible pixels that the archive passes the size limit.
        Image* noise = project->createImage(Quorvane::Layer2_640x256, "Noise", sample.palette).data();
        // A copy that separates from the image once written to, so it has to be handed back with
        // setImage(). The random generator has a fixed seed, which keeps the archive the same from
        // run to run.
        QImage pixels = noise->image();
        QRandomGenerator random(8);
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x)
                pixels.scanLine(y)[x] = uchar(random.bounded(256));
        }
        noise->setImage(pixels);
        // A null image cannot be encoded as PNG, so the save fails at that entry while the rest of
        // the project is sound.
        if (failure == "encode")
            project->setScratchImage(QImage());
        // The name alone is as long as the limit, so the braces, keys and other members around it
        // push the document over.
        if (failure == "document")
            project->setName(QString(ProjectStore::DocumentLimit, QChar('x')));
        store.setFilePath(file);
        Spies spies(&store);

        // Starts as true, so a save that never ran would fail the check below and not pass for a
        // refused one.
        bool saved = true;
        if (failure == "fsize") {
            // The limit of 32 * 1024 = 32768 bytes applies while the save runs. The earlier files
            // were written before it, so they are not affected.
            QVERIFY(withFileSizeLimit(32 * 1024, [&] { saved = store.save(backup); }));
        } else {
            saved = store.save(backup);
        }
        QVERIFY(!saved);
        QCOMPARE(spies.showMessage.count(), 0);
        QCOMPARE(spies.saveError.count(), 1);
        // The argument is filled in just where the message has a place for it, since Qt prints a
        // warning for an argument without one.
        QCOMPARE(spies.saveError.at(0).at(0).toString(),
                 message.contains("%1") ? message.arg(file) : message);
        QCOMPARE(fileBytes(file), previous);
        if (!oldBackup.isEmpty())
            QCOMPARE(fileBytes(bak), oldBackup);
        QCOMPARE(folder(_dir.path()), before);
        // After a failed save the store still has its project and path, so the user can try again
        // without choosing the file anew.
        QCOMPARE(store.filePath(), file);
        QVERIFY(store.project());
    }

    void cannotCreateTheProjectFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("in a missing folder") << "missing/p.quorvane";
        QTest::newRow("no path") << "";
    }

    void cannotCreateTheProjectFile()
    {
        QFETCH(QString, target);
        QVERIFY(QDir().mkpath(path("folder")));
        QVERIFY(writeBytes(path("folder/inside"), "keep"));
        // This is the backup name that belongs to the path "folder", so the first row also shows
        // that an old backup survives when the project file cannot be created.
        const QByteArray oldBackup = savedProject(path("folder.bak"), 9);
        const QStringList before = folder(_dir.path());
        ProjectStore store;
        ProjectFactory::fillSample(store.createProject("Nowhere"));
        // The row without a path passes a null string and not the test folder's own name, which
        // path("") would lead to.
        store.setFilePath(target.isEmpty() ? QString() : path(target));
        Spies spies(&store);
        QVERIFY(!store.save(true));
        QCOMPARE(spies.saveError.count(), 1);
        QCOMPARE(spies.saveError.at(0).at(0).toString(), QString("Could not create the project file"));
        QCOMPARE(spies.showMessage.count(), 0);
        QCOMPARE(folder(_dir.path()), before);
        QCOMPARE(fileBytes(path("folder/inside")), QByteArray("keep"));
        QCOMPARE(fileBytes(path("folder.bak")), oldBackup);
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // Tells the two kinds of failure apart: true where the file does not open as an archive,
        // false where it opens and its contents are refused.
        QTest::addColumn<bool>("projectKept");
        QTest::newRow("missing file") << "missing"
                                      << "Invalid project file" << true;
        QTest::newRow("text file") << "text"
                                   << "Invalid project file" << true;
        QTest::newRow("empty file") << "empty"
                                    << "Invalid project file" << true;
        QTest::newRow("no project.json") << "nodocument"
                                         << "Invalid project file" << false;
        QTest::newRow("Project.json") << "capital"
                                      << "Invalid project file" << false;
        QTest::newRow("newer version") << "newer"
                                       << "Project file is from a newer version of Quorvane" << false;
        QTest::newRow("damaged scratch image") << "crc"
                                               << "Invalid project file" << false;
        QTest::newRow("document over its limit") << "hugedocument"
                                                 << "Invalid project file" << false;
        QTest::newRow("image over the entry limit") << "hugeentry"
                                                    << "Invalid project file" << false;
        QTest::newRow("document grows past its size") << "grows"
                                                      << "Invalid project file" << false;
    }

    void loadFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, projectKept);
        const QString file = path("bad.quorvane");
        // Builds the broken file for the row. For "missing" no branch applies and the file is
        // never made.
        if (kind == "text") {
            QVERIFY(writeBytes(file, "This is not a project.\n"));
        } else if (kind == "empty") {
            QVERIFY(writeBytes(file, QByteArray()));
        } else if (kind == "nodocument") {
            QVERIFY(writeArchive(file, { { "scratch.png", "abcd" } }));
        } else if (kind == "capital") {
            // Entry names are matched by exact case, so this archive counts as having no document
            // at all.
            QVERIFY(writeArchive(file, { { "Project.json", "{\"name\": \"x\"}" } }));
        } else if (kind == "newer") {
            // A save writes version 2, so 3 is the first version to be refused, and with a message
            // of its own.
            QVERIFY(writeArchive(file, { { "project.json", "{\"formatVersion\": 3, \"name\": \"x\"}" } }));
        } else if (kind != "missing") {
            // The remaining rows start from a sound project and change one recorded value.
            QVERIFY(!savedProject(file, 10).isEmpty());
            // The forged sizes do not make the file any larger. The two "huge" rows record one
            // byte more than allowed, 256 * 1024 * 1024 + 1 = 268435457 for the image; "grows"
            // records 100 bytes for a document that unpacks to more.
            if (kind == "crc")
                QVERIFY(forgeEntry(file, "scratch.png", 16, 0x12345678));
            else if (kind == "hugedocument")
                QVERIFY(forgeEntry(file, "project.json", 24, quint32(ProjectStore::DocumentLimit + 1)));
            else if (kind == "grows")
                QVERIFY(forgeEntry(file, "project.json", 24, 100));
            else if (kind == "hugeentry")
                QVERIFY(forgeEntry(file, "scratch.png", 24, 256 * 1024 * 1024 + 1));
        }

        ProjectStore store;
        QPointer<Project> placeholder = store.createProject("loading...");
        Spies spies(&store);
        QVERIFY(!store.load(file));
        QCOMPARE(spies.loadError.count(), 1);
        QCOMPARE(spies.loadError.at(0).at(0).toString(), message);
        // The project's name must not be announced for a load that fails, even where the document
        // itself could be read, as with the damaged scratch image.
        QCOMPARE(spies.projectLoad.count(), 0);
        QCOMPARE(spies.showMessage.count(), 0);
        QCOMPARE(store.filePath(), QString());
        // An archive that does not open leaves the placeholder for the
        // caller to close; a refused document empties the store.
        QCOMPARE(bool(placeholder), projectKept);
        QCOMPARE(bool(store.project()), projectKept);
        // Closing must work from both states, with the placeholder still there or with the store
        // already emptied.
        store.close();
        QVERIFY(!store.project());
        QVERIFY(!placeholder);
    }

    // A document of exactly the limit still loads.
    void documentAtItsLimitLoads()
    {
        QByteArray document = "{\"name\": \"Padded\"}";
        // The text is 18 bytes long, so the limit less 18 spaces are added. JSON allows blanks
        // after the closing brace, so the document stays valid at exactly the limit;
        // loadFailures() covers one byte more.
        document.append(QByteArray(ProjectStore::DocumentLimit - document.size(), ' '));
        QVERIFY(writeArchive(path("padded.quorvane"), { { "project.json", document } }));
        ProjectStore store;
        store.createProject("loading...");
        QVERIFY(store.load(path("padded.quorvane")));
        QCOMPARE(store.project()->name(), QStringLiteral("Padded"));
    }

    // A missing scratch image is no error; the default stays.
    void loadWithoutScratchImage()
    {
        ProjectStore store;
        ProjectFactory::fillSample(store.createProject("NoScratch"));
        // Takes the entries a save would write and removes one, so the missing image is the sole
        // thing unusual about the file.
        ProjectFile::Entries entries = ProjectFile::pack(store.project(), true);
        entries.remove("scratch.png");
        QVERIFY(writeArchive(path("n.quorvane"), entries));
        ProjectStore other;
        other.createProject("loading...");
        QVERIFY(other.load(path("n.quorvane")));
        QCOMPARE(other.project()->scratchImage().size(), QSize(256, 192));
        QCOMPARE(other.project()->scratchImage().pixelIndex(3, 4), 0);
    }

    // The content the shell compares to tell a modified project: the same
    // until a stored value changes, whatever the open documents, exactly as
    // the entries a save packs (less the open-document list).
    void contentTellsChanges_data()
    {
        QTest::addColumn<QString>("change");
        // False for the rows that must not mark the project as modified, true for edits of a
        // stored value.
        QTest::addColumn<bool>("changes");
        QTest::newRow("nothing") << "nothing" << false;
        QTest::newRow("open documents") << "opendocuments" << false;
        QTest::newRow("palette entry") << "paletteentry" << true;
        QTest::newRow("palette name") << "palettename" << true;
        QTest::newRow("transparency index") << "transparency" << true;
        QTest::newRow("tile pixel") << "tilepixel" << true;
        QTest::newRow("tile attributes") << "tileattributes" << true;
        QTest::newRow("tile set name") << "tilesetname" << true;
        QTest::newRow("map cell") << "mapcell" << true;
        QTest::newRow("map name") << "mapname" << true;
        QTest::newRow("sprite pixel") << "spritepixel" << true;
        QTest::newRow("image pixel") << "imagepixel" << true;
        QTest::newRow("scratch pixel") << "scratchpixel" << true;
        QTest::newRow("project name") << "projectname" << true;
        QTest::newRow("play area") << "playarea" << true;
        QTest::newRow("block list name") << "blocksname" << true;
    }

    void contentTellsChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, changes);
        ProjectStore store;
        // Without a project the content is null, which is distinct from the content of an empty
        // project.
        QVERIFY(store.content().isNull());
        Project* project = store.createProject("Hash");
        const ProjectFactory::Sample sample = ProjectFactory::fillSample(project);
        const ProjectContent before = store.content();
        const ProjectFile::Entries packedBefore = ProjectFile::pack(project, false);
        QVERIFY(!before.isNull());
        // Taken twice with no edit in between: the content must not depend on the moment it is
        // taken.
        QVERIFY(store.content() == before);

        // Each branch makes one small edit. Flipping a bit with ^ always gives a different value,
        // whatever the sample put there, so the edit cannot turn out to be none.
        if (change == "opendocuments")
            project->setOpenDocuments({ sample.bank.toString(QUuid::WithBraces), "{anything}" });
        else if (change == "paletteentry")
            project->palette(sample.palette)
                ->setEntry(17, project->palette(sample.palette)->entry(17) ^ 0x0100);
        else if (change == "palettename")
            project->palette(sample.palette)->setName("Other");
        else if (change == "transparency")
            project->palette(sample.palette)->setTransparencyIndex(3);
        else if (change == "tilepixel") {
            // The pixel is changed through the image pointer, with no setter that could announce
            // it. The content therefore has to notice the pixels themselves.
            QImage* image = project->tileSet(sample.tileSet)->tile(5)->image();
            image->scanLine(6)[2] ^= 1;
        } else if (change == "tileattributes")
            project->tileSet(sample.tileSet)
                ->tile(0)
                ->setAttributes(project->tileSet(sample.tileSet)->tile(0)->attributes() ^ 0x80);
        else if (change == "tilesetname")
            project->tileSet(sample.tileSet)->setName("Renamed");
        else if (change == "mapcell") {
            // The new number is the old one plus 1, wrapped at 16: 4 becomes 5 and 15 becomes 0,
            // so it differs and stays inside the set. Points are given as column and row, while
            // tiles() is indexed by row first.
            TileMap* layer = project->map(sample.map)->tileMap();
            layer->setCell(QPoint(7, 4),
                           layer->withTile(layer->tiles().at(4).at(7), (layer->numberAt(7, 4) + 1) % 16));
        } else if (change == "mapname")
            project->map(sample.map)->setName("Level 2");
        else if (change == "spritepixel") {
            QImage& sheet = project->spriteBank(sample.bank)->sheet();
            sheet.scanLine(20)[1] ^= 1;
        } else if (change == "imagepixel") {
            Image* image = project->image(sample.image);
            QImage pixels = image->image();
            pixels.scanLine(191)[255] ^= 1;
            image->setImage(pixels);
        } else if (change == "scratchpixel")
            project->scratchImage().scanLine(0)[0] = 1;
        else if (change == "projectname")
            project->setName("Hash 2");
        else if (change == "playarea")
            project->setPlayArea(QRect(0, 0, 320, 255));
        else if (change == "blocksname")
            project->blocks(sample.blocks)->setName("Keys");

        // Checked in both directions, then repeated for the packed entries, so the quick
        // comparison and the data a save would write must agree on whether something changed.
        QCOMPARE(store.content() != before, changes);
        QCOMPARE(ProjectFile::pack(project, false) != packedBefore, changes);
    }

    // The entries of the content are those of a save, but for the
    // open-document list in the document.
    void contentEntries()
    {
        ProjectStore store;
        const ProjectFactory::Sample sample = ProjectFactory::fillSample(store.createProject("Definition"));
        store.project()->setOpenDocuments({ sample.map.toString(QUuid::WithBraces) });
        const ProjectFile::Entries entries = ProjectFile::pack(store.project(), false);
        ProjectFile::Entries saved = ProjectFile::pack(store.project(), true);
        QJsonObject document = QJsonDocument::fromJson(entries.value("project.json")).object();
        QJsonObject savedDocument = QJsonDocument::fromJson(saved.value("project.json")).object();
        QVERIFY(!document.contains("opendocuments"));
        // Taking the list out also removes it from the saved document, so the comparison after it
        // covers all that remains.
        QCOMPARE(savedDocument.take("opendocuments").toArray(),
                 QJsonArray { sample.map.toString(QUuid::WithBraces) });
        QCOMPARE(savedDocument, document);
        saved.remove("project.json");
        // Makes sure that there are entries besides the document, or the loop below would compare
        // nothing.
        QVERIFY(saved.size() > 1);
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            QVERIFY2(entries.value(it.key()) == it.value(), qPrintable(it.key()));
        // The document was removed from one side, hence the 1. Together with the loop this shows
        // that the content has no entry that a save lacks.
        QCOMPARE(entries.size(), saved.size() + 1);
    }

    // A save keeps the content of what it wrote: the project's content as it
    // was saved, whatever the open documents, equal to the content of the
    // file opened again; later edits leave it.
    void savedContent_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("openDocuments");
        QTest::newRow("new project") << 0u << false;
        QTest::newRow("sample") << 1u << false;
        QTest::newRow("sample with open documents") << 2u << true;
    }

    void savedContent()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, openDocuments);
        ProjectStore store;
        Project* project = store.createProject("Saved");
        ProjectFactory::Sample sample;
        // Seed 0 leaves the project empty. The sample's ids are then unset, so open documents may
        // be asked for just in rows with a seed.
        if (seed)
            sample = ProjectFactory::fillSample(project, seed);
        if (openDocuments)
            project->setOpenDocuments(
                { sample.map.toString(QUuid::WithBraces), sample.bank.toString(QUuid::WithBraces) });
        store.setFilePath(path("saved.quorvane"));
        // Setting a path is not a save, so there is no saved content yet.
        QVERIFY(store.savedContent().isNull());
        QVERIFY(store.save(false));
        QVERIFY(!store.savedContent().isNull());
        QVERIFY(store.savedContent() == store.content());
        ProjectStore reopened;
        reopened.createProject("loading...");
        QVERIFY(reopened.load(path("saved.quorvane")));
        // The reopened file gives the same content although the open documents are stored in it,
        // since the content leaves that list out.
        QVERIFY(store.savedContent() == reopened.content());

        // The saved content is a record of the last save and does not follow the project. That
        // difference is what tells the shell there are unsaved changes.
        project->setName("Edited");
        QVERIFY(store.savedContent() == reopened.content());
        QVERIFY(store.content() != reopened.content());
        QVERIFY(store.savedContent() != store.content());
        QVERIFY(store.save(true));
        // The next save replaces the record, so the project counts as unmodified again.
        QVERIFY(store.savedContent() == store.content());
    }

    // Once a save fails, or the project changes hands, no content of an
    // earlier save is left to be taken for the current content.
    void savedContentDropped_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("file cannot be created") << "nofile";
        QTest::newRow("image cannot be encoded") << "encode";
        QTest::newRow("document past what loading takes") << "document";
        QTest::newRow("backup cannot be made") << "backup";
        QTest::newRow("load") << "load";
        QTest::newRow("failed load") << "badload";
        QTest::newRow("close") << "close";
        QTest::newRow("create") << "create";
    }

    void savedContentDropped()
    {
        QFETCH(QString, step);
        const QString file = path("kept.quorvane");
        ProjectStore store;
        Project* project = store.createProject("Kept");
        // A load fills the project it is given: that one stays empty.
        if (step != "load")
            ProjectFactory::fillSample(project, 4);
        store.setFilePath(file);
        QVERIFY(store.save(false));
        // Without this check the test could pass because no content had been recorded in the first
        // place.
        QVERIFY(!store.savedContent().isNull());

        if (step == "nofile") {
            // The earlier file is still on disk and sound, but the store now names another path,
            // so the old content must not vouch for it.
            store.setFilePath(path("missing/kept.quorvane"));
            QVERIFY(!store.save(false));
        } else if (step == "encode") {
            project->setScratchImage(QImage());
            QVERIFY(!store.save(false));
        } else if (step == "document") {
            project->setName(QString(ProjectStore::DocumentLimit, QChar('x')));
            QVERIFY(!store.save(false));
        } else if (step == "backup") {
            // The folder blocks the backup as in failedSaveKeepsPreviousFile(), so this save fails
            // at the backup and not while packing.
            QVERIFY(QDir().mkpath(file + ".bak/blocked"));
            QVERIFY(!store.save(true));
        } else if (step == "load") {
            // The other file is written by a separate store, so it does not touch the saved
            // content examined here.
            QVERIFY(!savedProject(path("other.quorvane"), 5).isEmpty());
            QVERIFY(store.load(path("other.quorvane")));
        } else if (step == "badload") {
            QVERIFY(writeBytes(path("bad.quorvane"), "not an archive"));
            QVERIFY(!store.load(path("bad.quorvane")));
        } else if (step == "close") {
            store.close();
        } else if (step == "create") {
            store.createProject("Other");
        }
        QVERIFY(store.savedContent().isNull());
    }

    void exports_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("map") << "map"
                             << "Level 1"
                             << "Level 1_tilemap.bin";
        QTest::newRow("tiles") << "tiles"
                               << "Tiles"
                               << "Tiles_tiles.nxt";
        QTest::newRow("palette") << "palette"
                                 << "Main"
                                 << "Main_palette.bin";
        // Separators become underscores and the dots stay, since ".._.._etc_x" is an ordinary file
        // name once no separator is left.
        QTest::newRow("map, slash") << "map"
                                    << "../../etc/x"
                                    << ".._.._etc_x_tilemap.bin";
        QTest::newRow("tiles, backslash") << "tiles"
                                          << "a\\b"
                                          << "a_b_tiles.nxt";
        QTest::newRow("palette, absolute") << "palette"
                                           << "/tmp/p"
                                           << "_tmp_p_palette.bin";
        // A name that is just dots is replaced character by character: ".." gives two underscores,
        // and with the one of the suffix that makes three.
        QTest::newRow("map, dot dot") << "map"
                                      << ".."
                                      << "___tilemap.bin";
        QTest::newRow("tiles, dot") << "tiles"
                                    << "."
                                    << "__tiles.nxt";
        QTest::newRow("palette, empty") << "palette"
                                        << ""
                                        << "untitled_palette.bin";
        // The length is given because a plain literal would end at the NUL and test the name "a"
        // instead.
        QTest::newRow("map, nul") << "map" << QString::fromLatin1("a\0b", 3) << "a_b_tilemap.bin";
    }

    void exports()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, file);
        // The export folder lies two levels down, so a name such as "../../etc/x" that was used as
        // a path would climb into the test folder and show in the listings below.
        QVERIFY(QDir().mkpath(path("out/inner")));
        ProjectStore store;
        Project* project = store.createProject("Exports");
        const ProjectFactory::Sample sample = ProjectFactory::fillSample(project);
        const QString dir = path("out/inner");
        Spies spies(&store);
        QByteArray expected;
        if (kind == "map") {
            project->map(sample.map)->setName(name);
            store.exportMap(dir, sample.map);
            // value() yields an empty variant when no signal came, so a failed export ends in a
            // failed comparison and not in an access past the end of the list.
            QCOMPARE(spies.showMessage.value(0).value(0).toString(), QString("Map exported"));
            QCOMPARE(fileBytes(QDir(dir).filePath(file)).size(), 2 * 12 * 9);
        } else if (kind == "tiles") {
            project->tileSet(sample.tileSet)->setName(name);
            store.exportTiles(dir, sample.tileSet);
            QCOMPARE(spies.showMessage.value(0).value(0).toString(), QString("Tile set exported"));
            QCOMPARE(fileBytes(QDir(dir).filePath(file)).size(), 32 * 16);
        } else {
            project->palette(sample.palette)->setName(name);
            store.exportPalette(dir, sample.palette);
            QCOMPARE(spies.showMessage.value(0).value(0).toString(), QString("Palette exported"));
            const QByteArray bytes = fileBytes(QDir(dir).filePath(file));
            // Two bytes an entry, so 512 bytes hold 256 entries, and entry 5 begins at byte 2 * 5
            // = 10. Its bytes 12 81 stand for the value 0x1281.
            QCOMPARE(bytes.size(), 512);
            QCOMPARE(quint8(bytes[10]), quint8(0x12)); // entry 5, high byte first
            QCOMPARE(quint8(bytes[11]), quint8(0x81));
        }
        QCOMPARE(spies.saveError.count(), 0);
        QCOMPARE(spies.showMessage.value(0).value(1).toInt(), 2000);
        // Exactly one file, directly in the chosen folder, and nothing elsewhere.
        QCOMPARE(folder(dir), QStringList { file });
        QCOMPARE(folder(path("out")), QStringList { "inner" });
        QCOMPARE(folder(_dir.path()), QStringList { "out" });
    }

    void exportsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withProject");
        QTest::addColumn<bool>("validId");
        QTest::addColumn<QString>("message");
        // Asking with an unknown id must give the same message whether or not there is a project.
        // The suffix keeps the row names distinct. Three kinds twice, plus the missing folder for
        // each kind, make 9 rows.
        for (const bool withProject : { true, false }) {
            const char* p = withProject ? "" : ", no project";
            QTest::addRow("map, unknown id%s", p) << "map" << withProject << false << "Invalid map id";
            QTest::addRow("tiles, unknown id%s", p)
                << "tiles" << withProject << false << "Invalid tile set id";
            QTest::addRow("palette, unknown id%s", p)
                << "palette" << withProject << false << "Invalid palette id";
        }
        QTest::newRow("map, folder missing") << "map" << true << true << "Exporting the map failed";
        QTest::newRow("tiles, folder missing") << "tiles" << true << true << "Exporting the tile set failed";
        QTest::newRow("palette, folder missing")
            << "palette" << true << true << "Exporting the palette failed";
    }

    void exportsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(bool, withProject);
        QFETCH(bool, validId);
        QFETCH(QString, message);
        ProjectStore store;
        ProjectFactory::Sample sample;
        if (withProject)
            sample = ProjectFactory::fillSample(store.createProject("Refused"));
        // One thing is wrong in each row: a valid id goes with a missing folder, an unknown id
        // with a folder that exists.
        const QString dir = validId ? path("missing") : _dir.path();
        Spies spies(&store);
        // The wrong id for a map is that of a tile set, and the other way round, so an id that
        // exists in the project but names another kind of item must be refused too.
        if (kind == "map")
            store.exportMap(dir, validId ? sample.map : sample.tileSet);
        else if (kind == "tiles")
            store.exportTiles(dir, validId ? sample.tileSet : sample.map);
        else
            store.exportPalette(dir, validId ? sample.palette : QUuid::createUuid());
        QCOMPARE(spies.saveError.count(), 1);
        QCOMPARE(spies.saveError.at(0).at(0).toString(), message);
        QCOMPARE(spies.showMessage.count(), 0);
        // Nothing may be written, and the missing folder must not be created on the way.
        QVERIFY(folder(_dir.path()).isEmpty());
    }

    void mapExportRefusedWritesNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("message");
        // Indexes count from 0 and the message counts tiles from 1, so index 512 is reported as
        // tile 513, the first that does not fit. Column and row are reported as they are in the
        // cell's point, from 0.
        QTest::newRow("513th tile") << 512 << 0
                                  << "Tile 513 at column 5, row 3 does not fit the tile map file, which keeps "
                                     "tiles 1 to 512. Nothing was exported.";
        QTest::newRow("offset 16") << 2 << 16
                                   << "Palette offset 16 at column 5, row 3 does not fit the tile map file, "
                                      "which keeps offsets 0 to 15. Nothing was exported.";
    }

    // A map holding a cell the file cannot keep is refused with the cell
    // named, the older file stays, and the other exports still go on.
    void mapExportRefusedWritesNothing()
    {
        QFETCH(int, index);
        QFETCH(int, offset);
        QFETCH(QString, message);
        QVERIFY(QDir().mkpath(path("out")));
        ProjectStore store;
        Project* project = store.createProject("Refused");
        const ProjectFactory::Sample sample = ProjectFactory::fillSample(project);
        Map* map = project->map(sample.map);
        map->setName("Level");
        // Starts from the cell already in the map, indexed by row 3 and then column 5, and changes
        // the tile and the palette offset, so one of the two is out of range in each row.
        TileMap::TileData cell = map->tileMap()->withTile(map->tileMap()->tiles()[3][5], index);
        cell.paletteOffset = offset;
        QVERIFY(map->tileMap()->setCell(QPoint(5, 3), cell));
        const QString file = path("out/Level_tilemap.bin");
        const QByteArray older("an older map file");
        // The older file shows that the map is checked before its file is opened for writing, or
        // replaced just after success; either way its bytes must survive.
        QVERIFY(writeBytes(file, older));
        Spies spies(&store);

        store.exportMap(path("out"), sample.map);
        QCOMPARE(spies.saveError.count(), 1);
        QCOMPARE(spies.saveError.at(0).at(0).toString(), message);
        QCOMPARE(spies.showMessage.count(), 0);
        QCOMPARE(fileBytes(file), older);
        QCOMPARE(folder(path("out")), QStringList { "Level_tilemap.bin" });

        // The error count stays at 1 and the first success message arrives, so a refused map does
        // not stop later exports.
        store.exportTiles(path("out"), sample.tileSet);
        QCOMPARE(spies.saveError.count(), 1);
        QCOMPARE(spies.showMessage.count(), 1);
    }
};

// Runs the tests with a core application and no window system, which is enough here because images
// can be drawn and encoded without one. The include after it brings in the code that moc generates
// for a Q_OBJECT class declared in a source file.
QTEST_GUILESS_MAIN(TestProjectStore)
#include "tst_projectstore.moc"
