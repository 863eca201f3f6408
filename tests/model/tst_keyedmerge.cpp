#include <QRandomGenerator>
#include <QtTest>

#include <vector>

#include "model/keyedmerge.h"
#include "model/tilemap.h"

using Cell = TileMap::TileData;
using Grid = KeyedMerge::Grid<Cell>;

namespace {

constexpr int Tiles = 5;

// Few values, so that cells often agree by chance, hidden ones among them.
Cell randomCell(QRandomGenerator& random)
{
    Cell cell;
    cell.key = quint32(random.bounded(Tiles + 2));
    cell.flip = random.bounded(4) == 0;
    cell.paletteOffset = int(random.bounded(2)) * 16;
    cell.visible = random.bounded(3) != 0;
    return cell;
}

void scatter(QRandomGenerator& random, QList<Cell>& row, int count)
{
    for (int i = 0; i < count; ++i)
        row[random.bounded(int(row.size()))] = randomCell(random);
}

// The rows of `grid` again, sharing nothing with it.
Grid ownRows(const Grid& grid)
{
    Grid copy;
    for (const QList<Cell>& row : grid)
        copy.append(QList<Cell>(row.cbegin(), row.cend()));
    return copy;
}

// A step's two sides and the map as found, as the steps of a map editor
// leave them: the step changes some rows, some only by making a copy of
// equal cells; the map has since been edited here and there, some of its
// rows still those of one side.
struct Case
{
    Grid live;
    Grid replaced;
    Grid state;
};

Case randomCase(quint32 seed)
{
    QRandomGenerator random(seed);
    const int height = 1 + int(random.bounded(6));
    const int width = 1 + int(random.bounded(9));
    Case c;
    for (int y = 0; y < height; ++y) {
        QList<Cell> row(width);
        for (Cell& cell : row)
            cell = randomCell(random);
        c.replaced.append(row);
    }
    c.state = c.replaced;
    for (QList<Cell>& row : c.state) {
        switch (random.bounded(4)) {
        case 0:
            scatter(random, row, 1 + int(random.bounded(width)));
            break;
        case 1:
            row = QList<Cell>(row.cbegin(), row.cend()); // equal cells, data of its own
            break;
        default:
            break;
        }
    }
    c.live = c.replaced;
    for (qsizetype y = 0; y < c.live.size(); ++y) {
        switch (random.bounded(5)) {
        case 0:
            scatter(random, c.live[y], 1 + int(random.bounded(2)));
            break;
        case 1:
            c.live[y] = c.state.at(y); // already as the step puts it back
            break;
        default:
            break;
        }
    }
    return c;
}

} // namespace

class TestKeyedMerge : public QObject
{
    Q_OBJECT

private slots:
    void applyRowsAsTheWholeMerge();
};

// The apply that reads only the rows and columns where the step's sides
// differ gives what the merge of every cell gives, shares the same rows
// with the step and the map, and says whether a row changed.
void TestKeyedMerge::applyRowsAsTheWholeMerge()
{
    for (quint32 seed = 1; seed <= 3000; ++seed) {
        const Case c = randomCase(seed);
        const Grid expected = KeyedMerge::applied(c.live, c.replaced, c.state);
        KeyedMerge::Differences differ;
        QVERIFY(KeyedMerge::differingRows(c.replaced, c.state, differ));
        // Every other seed the map holds its rows alone, and the rows that
        // change are written where they lie.
        Grid result = seed % 2 == 0 ? c.live : ownRows(c.live);
        std::vector<const Cell*> found;
        for (const QList<Cell>& row : std::as_const(result))
            found.push_back(row.constData());
        const bool changed = KeyedMerge::applyRows(result, c.replaced, c.state, differ);
        const QString where = QStringLiteral("seed %1").arg(seed);
        QVERIFY2(result == expected, qPrintable(where));
        QCOMPARE(changed, expected != c.live);
        // The rows the merge keeps are not copied, and those it gives the
        // step's cells share them.
        for (qsizetype y = 0; y < result.size(); ++y) {
            const Cell* data = result.at(y).constData();
            if (expected.at(y).constData() == c.live.at(y).constData())
                QVERIFY2(data == found[size_t(y)], qPrintable(where));
            else if (expected.at(y).constData() == c.state.at(y).constData())
                QVERIFY2(data == c.state.at(y).constData(), qPrintable(where));
        }
    }
}

QTEST_GUILESS_MAIN(TestKeyedMerge)
#include "tst_keyedmerge.moc"
