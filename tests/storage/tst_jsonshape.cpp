/*
 * Checks that JSON objects made from a fixed set of keys equal the ones built by inserting key
 * after key, and that a repeated key ends the program. The executable plays two parts: given the
 * build argument and three keys, main makes one shape, prints a word and exits; otherwise it runs
 * the tests. The repeated-key test starts this same executable as a child process, because the end
 * of a program can only be seen from outside it. The last test takes a saved project apart and
 * compares the keys found there with lists written out here.
 */
#include "storage/jsonshape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "common/projectfactory.h"
#include "model/project.h"
#include "storage/projectfile.h"

using Keys = QList<QByteArray>;
using Values = QList<QJsonValue>;

Q_DECLARE_METATYPE(Values)

namespace {

// The argument that makes this executable build one three-key shape from
// the three arguments after it and print "made", instead of running the
// tests.
constexpr char BuildShapeArgument[] = "--build-shape";

// The same object as the writers made before: every key inserted in turn.
QJsonObject inserted(const Keys& keys, const Values& values)
{
    QJsonObject object;
    // The keys set the length, so there must be at least as many values. A repeated key would
    // overwrite its earlier value and leave a smaller object.
    for (qsizetype i = 0; i < keys.size(); ++i)
        object.insert(QString::fromLatin1(keys.at(i)), values.at(i));
    return object;
}

JsonShape<3> shapeOf(const Keys& keys)
{
    // The views point into the byte arrays of the list and own nothing, so the callers keep their
    // list in a local for the whole test.
    return JsonShape { QLatin1StringView(keys.at(0)), QLatin1StringView(keys.at(1)),
                       QLatin1StringView(keys.at(2)) };
}

// The shape's object for three keys; keys and values come in threes.
QJsonObject shaped(const JsonShape<3>& shape, const Values& values)
{
    return shape.make({ values.at(0), values.at(1), values.at(2) });
}

// Whether a JsonShape<N> takes M values.
template<std::size_t N, std::size_t M, typename = void> struct Takes : std::false_type
{ };
// Chosen when the call to make with an array of M values is well formed. For Takes<3, 2> it is
// not, so substitution fails quietly and the false case above is used instead of a compile error.
template<std::size_t N, std::size_t M>
struct Takes<N, M,
             std::void_t<decltype(std::declval<const JsonShape<N>&>().make(
                 std::declval<const QJsonValue (&)[M]>()))>> : std::true_type
{ };

// The keys of every object the project writer makes through a shape, and
// where in the document those objects are.
struct ShapedObjects
{
    const char* where;
    // In sorted order, because QJsonObject::keys() returns them sorted and the two lists are
    // compared element by element.
    QStringList keys;
    QList<QJsonObject> objects;
};

QList<QJsonObject> objectsIn(const QJsonValue& array)
{
    // A missing key or a value that is no array gives an empty list here, which the writer test
    // later reports as a failure.
    QList<QJsonObject> objects;
    for (const QJsonValue& element : array.toArray())
        objects.append(element.toObject());
    return objects;
}

QList<QJsonObject> objectsUnder(const QList<QJsonObject>& parents, const char* key)
{
    // Goes down one level and joins the children of all parents into one list: two parents with
    // three children each give six objects.
    QList<QJsonObject> objects;
    for (const QJsonObject& parent : parents)
        objects.append(objectsIn(parent.value(QLatin1String(key))));
    return objects;
}

} // namespace

class TestJsonShape : public QObject
{
    Q_OBJECT

private slots:
    void madeAsInserted_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<Values>("values");
        QTest::newRow("keys in order") << Keys { "a", "b", "c" } << Values { 1, 2, 3 };
        // The object sorts its keys, so the first value, 7, belongs to the last key. Values laid
        // out in sorted order by mistake would give "attributes" 7 instead of 0.
        QTest::newRow("keys reversed") << Keys { "value", "offset", "attributes" } << Values { 7, 15, 0 };
        QTest::newRow("keys mixed") << Keys { "offset", "attributes", "value" } << Values { 4, 1, 6 };
        QTest::newRow("every kind of value")
            << Keys { "name", "flip", "frames" }
            << Values { QStringLiteral("Block \u00e9"), true, QJsonArray { 1, QJsonObject { { "x", 2 } } } };
        QTest::newRow("negative and large numbers")
            << Keys { "x", "y", "z" } << Values { -32768, 2147483647, -1 };
    }

    void madeAsInserted()
    {
        QFETCH(Keys, keys);
        QFETCH(Values, values);
        const JsonShape<3> shape = shapeOf(keys);
        const QJsonObject made = shaped(shape, values);
        QCOMPARE(made, inserted(keys, values));
        // Equal objects must also come out as the same bytes, since the text is what ends up in a
        // file.
        QCOMPARE(QJsonDocument(made).toJson(), QJsonDocument(inserted(keys, values)).toJson());
    }

    // A writer that gives a shape more or fewer values than it has keys
    // does not compile.
    void takesOneValueForEachKey()
    {
        // The compiler checks these, so a wrong count stops the build of the test, not its run.
        static_assert(Takes<3, 3>::value && Takes<1, 1>::value && Takes<13, 13>::value);
        static_assert(!Takes<3, 2>::value && !Takes<3, 4>::value && !Takes<3, 1>::value);
        static_assert(!Takes<13, 12>::value && !Takes<1, 2>::value);
        static_assert(std::is_same_v<decltype(JsonShape { QLatin1StringView("a"), QLatin1StringView("b") }),
                                     JsonShape<2>>);
        // The doubled parentheses keep the commas of the template arguments from splitting the
        // macro's argument.
        QVERIFY((Takes<5, 5>::value && !Takes<5, 4>::value));
    }

    // A key given twice ends the program where the shape is built, in any
    // build, naming the key; three different keys make a shape.
    void repeatedKeyEndsTheProgram_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QByteArray>("repeated");
        // An empty name marks the row whose child process must succeed.
        QTest::newRow("different keys") << Keys { "a", "b", "c" } << QByteArray();
        QTest::newRow("first and last") << Keys { "a", "b", "a" } << QByteArray("a");
        QTest::newRow("first two") << Keys { "x", "x", "y" } << QByteArray("x");
        QTest::newRow("last two") << Keys { "offset", "index", "index" } << QByteArray("index");
        QTest::newRow("all three") << Keys { "id", "id", "id" } << QByteArray("id");
    }

    void repeatedKeyEndsTheProgram()
    {
        QFETCH(Keys, keys);
        QFETCH(QByteArray, repeated);
        QProcess child;
        // One flag and three keys after the program name make argc 5 in the child, which is what
        // main looks for.
        child.start(QCoreApplication::applicationFilePath(),
                    { QString::fromLatin1(BuildShapeArgument), QString::fromLatin1(keys.at(0)),
                      QString::fromLatin1(keys.at(1)), QString::fromLatin1(keys.at(2)) });
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        if (repeated.isEmpty()) {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            QCOMPARE(output, QByteArray("made\n"));
            return;
        }
        // An ordinary exit with an error code would not pass: the child has to end abnormally,
        // with its word unprinted and the key named on standard error.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(output, QByteArray());
        QVERIFY2(errors.contains("the key \"" + repeated + "\" is given twice"), errors.constData());
    }

    // Each object is its own: filling one leaves the others and the shape
    // as they were.
    void objectsShareNoValues()
    {
        const Keys keys { "offset", "attributes", "value" };
        const JsonShape<3> shape = shapeOf(keys);
        const Values first { 1, 2, 3 };
        const Values second { 9, 8, 7 };
        const QJsonObject a = shaped(shape, first);
        QJsonObject b = shaped(shape, second);
        // Changes 9 to 5 in this object only. The first object must still hold 1, 2, 3, and a new
        // one from the same shape must hold 9, 8, 7.
        b.insert(QStringLiteral("offset"), 5);
        QCOMPARE(a, inserted(keys, first));
        QCOMPARE(shaped(shape, second), inserted(keys, second));
    }

    // Every shape the project writer uses is built (so a key given twice in
    // one ends this test) and writes whole objects: exactly its keys, each
    // with a value.
    void everyShapeTheWriterUses()
    {
        const std::unique_ptr<Project> project(ProjectFactory::create());
        // Parsing the written text back means the checks below see what a reader of the file would
        // see.
        const QJsonObject document
            = QJsonDocument::fromJson(ProjectFile::projectToJson(project.get(), false)).object();
        const QList<QJsonObject> tileSets = objectsIn(document.value("tilesets"));
        const QList<QJsonObject> blocks = objectsUnder(objectsIn(document.value("mapObjects")), "animations");
        const QList<QJsonObject> blockFrames = objectsUnder(blocks, "frames");
        const QList<QJsonObject> spriteAnimations
            = objectsUnder(objectsIn(document.value("sprites")), "animations");
        const QList<QJsonObject> spriteFrames = objectsUnder(spriteAnimations, "frames");
        const QList<QJsonObject> maps = objectsIn(document.value("maps"));
        const QStringList cellKeys { "flip", "index", "mirror", "offset", "rotate" };

        const QList<ShapedObjects> shapes {
            { "tile", { "attributes", "offset", "value" }, objectsUnder(tileSets, "tiles") },
            { "block frame", { "id", "tileData" }, blockFrames },
            { "block frame cell", cellKeys, objectsUnder(blockFrames, "tileData") },
            { "sprite animation frame", { "anim", "id" }, spriteFrames },
            { "sprite animation frame cell", cellKeys, objectsUnder(spriteFrames, "anim") },
            { "placed block",
              { "height", "id", "initialDelay", "repeatDelay", "startFrame", "width", "x", "y" },
              objectsUnder(maps, "animations") },
            { "placed sprite",
              { "animation", "bank", "flip", "initialDelay", "mirror", "name", "paletteOffset", "repeatDelay",
                "rotate", "sprite", "startFrame", "x", "y" },
              objectsUnder(maps, "sprites") },
        };
        for (const ShapedObjects& shape : shapes) {
            // Without this, a shape with no objects in the sample project would pass with nothing
            // checked.
            QVERIFY2(!shape.objects.isEmpty(), shape.where);
            for (const QJsonObject& object : shape.objects) {
                // Comparing whole lists catches an extra key as well as a missing one.
                QVERIFY2(object.keys() == shape.keys,
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(shape.where),
                                                                 object.keys().join(QLatin1Char(' ')))));
                for (const QJsonValue& value : object)
                    QVERIFY2(!value.isNull() && !value.isUndefined(), shape.where);
            }
        }
    }
};

int main(int argc, char** argv)
{
    // This comes before QTest sees the arguments, which is why the file has its own main instead
    // of a QTest macro. Any other count of arguments runs the tests.
    if (argc == 5 && std::strcmp(argv[1], BuildShapeArgument) == 0) {
        // A repeated key ends the process on this statement, so the printf below is not reached.
        const JsonShape shape { QLatin1StringView(argv[2]), QLatin1StringView(argv[3]),
                                QLatin1StringView(argv[4]) };
        std::printf("%s\n", shape.make({ 1, 2, 3 }).isEmpty() ? "empty" : "made");
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestJsonShape test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jsonshape.moc"
