#include "menus/formats/imagepieces.h"
#include "menus/formats/imagespriteimport.h"
#include "menus/formats/spritefile.h"
#include "menus/formats/spritesheetwriter.h"
#include "model/nximage.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spritebank.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cstring>
#include <limits>

#include "common/forgedpng.h"
#include "common/picturefixture.h"
#include "common/testfiles.h"

namespace {

constexpr int PieceBytes = 256;

// The 512 Next colours numbered from 0, each channel at one of its levels.
int level(int n)
{
    return Palette::levelToChannel(n % 8);
}

QRgb colourNumber(int n)
{
    return qRgb(level(n), level(n / 8), level(n / 64));
}

// A 16x16 piece of random indexes below colours.
QByteArray randomPiece(QRandomGenerator& random, int colours)
{
    QByteArray piece(PieceBytes, '\0');
    for (char& byte : piece)
        byte = char(random.bounded(colours));
    return piece;
}

// The piece turned as NxImage::transformed turns an indexed image.
QByteArray reference(const QByteArray& piece, int k)
{
    QImage image(16, 16, QImage::Format_Indexed8);
    image.setColorCount(256);
    for (int y = 0; y < 16; ++y)
        std::memcpy(image.scanLine(y), piece.constData() + y * 16, 16);
    const QImage turned = NxImage::transformed(image, k & 4, k & 1, k & 2);
    QByteArray bytes;
    for (int y = 0; y < 16; ++y)
        bytes.append(reinterpret_cast<const char*>(turned.constScanLine(y)), 16);
    return bytes;
}

// An image whose pieces (across x down) hold the given index pieces, drawn in
// the colours colourNumber(index).
QImage imageOf(const QList<QByteArray>& pieces, int across, int width = -1, int height = -1)
{
    const int down = int((pieces.size() + across - 1) / across);
    QImage image(width < 0 ? across * 16 : width, height < 0 ? down * 16 : height, QImage::Format_RGB32);
    image.fill(colourNumber(0));
    for (int i = 0; i < pieces.size(); ++i)
        for (int p = 0; p < PieceBytes; ++p)
            image.setPixel(i % across * 16 + p % 16, i / across * 16 + p / 16,
                           colourNumber(uchar(pieces.at(i).at(p))));
    return image;
}

// The sprite bytes of a bank after its first `skip` sprites.
QByteArray spritesOf(const SpriteBank& bank, int skip)
{
    return SpriteFile::encode(bank).mid(skip * PieceBytes);
}

// Piece (c, r) of an image as indexes of its colours in order of first
// appearance over the whole image, rows from the top.
QByteArray expectedPiece(const QImage& image, int c, int r)
{
    QHash<QRgb, int> order;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!order.contains(image.pixel(x, y)))
                order.insert(image.pixel(x, y), int(order.size()));
    QByteArray bytes;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bytes.append(char(order.value(image.pixel(c * 16 + x, r * 16 + y))));
    return bytes;
}

// A palette holding the given colours from entry 0 on, the rest black: what
// the import's palette must equal.
Palette::Entries paletteOf(const QList<QRgb>& colours)
{
    Palette palette;
    for (int i = 0; i < 256; ++i)
        palette.setColour(i, QColor::fromRgb(i < colours.size() ? colours.at(i) : qRgb(0, 0, 0)));
    return palette.entries();
}

QString saveImage(const QTemporaryDir& dir, const QString& name, const QImage& image)
{
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

} // namespace

Q_DECLARE_METATYPE(PictureFixture)

class TestImageSpriteImport : public QObject
{
    Q_OBJECT

private slots:
    void orientations();
    void repeats_data();
    void repeats();
    void pool();
    void partialPieces();
    void oneColour();
    void firstColourFirst();
    void smallImage();
    void moreThan256Colours();
    void ways_data();
    void ways();
    void unreadableImage_data();
    void unreadableImage();
    void pictureFiles_data();
    void pictureFiles();
    void room_data();
    void room();
};

// Every orientation turns a piece as the model's image transformation does.
void TestImageSpriteImport::orientations()
{
    QRandomGenerator random(7);
    const QByteArray piece = randomPiece(random, 256);
    for (int k = 0; k < 8; ++k) {
        QByteArray out(PieceBytes, '\0');
        ImagePieces::orient(reinterpret_cast<const uchar*>(piece.constData()), k,
                            reinterpret_cast<uchar*>(out.data()));
        QCOMPARE(out, reference(piece, k));
    }
}

void TestImageSpriteImport::repeats_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("sprites");
    QTest::newRow("right half the left mirrored") << 2 << 2 << 1;
    QTest::newRow("lower half the upper turned") << 4 << 1 << 1;
    QTest::newRow("same piece twice") << 0 << 2 << 1;
    QTest::newRow("flipped") << 1 << 2 << 1;
    QTest::newRow("mirrored and flipped") << 3 << 1 << 1;
    QTest::newRow("turned and flipped") << 5 << 2 << 1;
    QTest::newRow("turned and mirrored") << 6 << 1 << 1;
    QTest::newRow("turned, mirrored and flipped") << 7 << 2 << 1;
    QTest::newRow("unrelated halves") << -1 << 2 << 2;
    QTest::newRow("unrelated, one above the other") << -1 << 1 << 2;
}

void TestImageSpriteImport::repeats()
{
    QFETCH(int, k);
    QFETCH(int, across);
    QFETCH(int, sprites);
    QRandomGenerator random(11);
    const QByteArray first = randomPiece(random, 12);
    const QByteArray second = k < 0 ? randomPiece(random, 12) : reference(first, k);
    const QImage image = imageOf({ first, second }, across);
    Project project;

    const QPointer<SpriteBank> bank = ImageSpriteImport::fromImage(project, "halves", image);

    QVERIFY(bank);
    QCOMPARE(bank->spriteCount(), sprites);
    QCOMPARE(spritesOf(*bank, 0).left(PieceBytes), expectedPiece(image, 0, 0));
    if (sprites == 2)
        QCOMPARE(spritesOf(*bank, 1), expectedPiece(image, across == 2 ? 1 : 0, across == 2 ? 0 : 1));
}

// Pieces drawn from a small pool, each in some orientation: the bank holds
// each pool piece once, in the orientation it first appeared in, in order of
// first appearance.
void TestImageSpriteImport::pool()
{
    QRandomGenerator random(23);
    QList<QByteArray> pool;
    for (int i = 0; i < 5; ++i)
        pool << randomPiece(random, 40);
    QList<QByteArray> pieces;
    QList<int> firstPosition(pool.size(), -1);
    for (int i = 0; i < 64; ++i) {
        const int member = i < pool.size() ? int(pool.size()) - 1 - i : random.bounded(int(pool.size()));
        if (firstPosition[member] < 0)
            firstPosition[member] = i;
        pieces << reference(pool.at(member), random.bounded(8));
    }
    const QImage image = imageOf(pieces, 8);
    Project project;

    const QPointer<SpriteBank> bank = ImageSpriteImport::fromImage(project, "pool", image);

    QByteArray expected;
    for (int i = 0; i < pieces.size(); ++i)
        if (firstPosition.contains(i))
            expected += expectedPiece(image, i % 8, i / 8);
    QCOMPARE(bank->spriteCount(), 5);
    QCOMPARE(spritesOf(*bank, 0), expected);
    QCOMPARE(ImagePieces(image).pieceCount(), 64);
}

// A 40 x 20 image has two whole pieces; the pixels right of and below them
// are not cut, but their colours still reach the palette.
void TestImageSpriteImport::partialPieces()
{
    QRandomGenerator random(5);
    QImage image = imageOf({ randomPiece(random, 6), randomPiece(random, 6) }, 2, 40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (x >= 32 || y >= 16)
                image.setPixel(x, y, qRgb(255, 255, 255));
    Project project;

    const QPointer<SpriteBank> bank = ImageSpriteImport::fromImage(project, "edges", image);

    QCOMPARE(bank->spriteCount(), 2);
    QCOMPARE(spritesOf(*bank, 0), expectedPiece(image, 0, 0) + expectedPiece(image, 1, 0));
    const ImagePieces pieces(image);
    QCOMPARE(pieces.pieceCount(), 2);
    QCOMPARE(pieces.colours().size(), 7);
    QCOMPARE(bank->palette()->entries(), paletteOf(pieces.colours()));
}

// One colour: one sprite of index 0, the colour snapped in palette entry 0,
// every other entry black and no priority flag.
void TestImageSpriteImport::oneColour()
{
    const QColor colour(200, 100, 7);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colour);
    Project project;

    const QPointer<SpriteBank> bank = ImageSpriteImport::fromImage(project, "plain", image);

    QCOMPARE(bank->spriteCount(), 1);
    QCOMPARE(spritesOf(*bank, 0), QByteArray(PieceBytes, '\0'));
    const QPointer<Palette> palette = bank->palette();
    QCOMPARE(palette->name(), QString("plain"));
    QCOMPARE(bank->name(), QString("plain"));
    QCOMPARE(bank->depth(), Quorvane::EightBit);
    QCOMPARE(palette->entries(), paletteOf({ Palette::nearestColour(colour).rgb() }));
    for (int i = 0; i < 256; ++i)
        QCOMPARE(palette->entry(i) & 0x80, 0);
    QCOMPARE(bank->transparency(), SpriteBank::DefaultTransparency);
}

void TestImageSpriteImport::firstColourFirst()
{
    QRandomGenerator random(3);
    QList<QByteArray> pieces { randomPiece(random, 30), randomPiece(random, 30) };
    pieces[0][0] = char(200);
    QImage image = imageOf(pieces, 2);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    Project project;

    const QPointer<SpriteBank> bank = ImageSpriteImport::fromImage(project, "red", image);

    QCOMPARE(bank->palette()->colour(0), QColor(255, 0, 0));
    QCOMPARE(bank->sprite(0).pixelIndex(0, 0), 0);
}

// Under 16 pixels across or down: no sprite beyond the blank one, but the
// palette takes the colours.
void TestImageSpriteImport::smallImage()
{
    for (const QSize size : { QSize(10, 20), QSize(20, 15), QSize(1, 1) }) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        image.setPixel(0, 0, qRgb(255, 255, 0));
        if (size.width() > 1)
            image.setPixel(1, 0, qRgb(0, 255, 0));
        Project project;
        const QPointer<SpriteBank> bank = ImageSpriteImport::fromImage(project, "small", image);
        QCOMPARE(bank->spriteCount(), 1);
        QCOMPARE(spritesOf(*bank, 0), QByteArray(PieceBytes, '\0'));
        QCOMPARE(bank->palette()->entries(), paletteOf(ImagePieces(image).colours()));
        QCOMPARE(bank->palette()->colour(0), QColor(255, 255, 0));
    }
}

// Past 256 colours, each later colour's pixels take the nearest of the first
// 256 (least squared distance, the first on a tie), not index 0.
void TestImageSpriteImport::moreThan256Colours()
{
    QList<QRgb> first;
    for (int r : { 0, 1, 5, 7 })
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 8; ++b)
                first << qRgb(level(r), level(g), level(b));
    QCOMPARE(first.size(), 256);
    // Red levels the first colours leave out: level 6 (219) lies as near to
    // level 5 (183) as to level 7 (255), and level 3 (110) as near to level 1
    // as to level 5, so many of these have two nearest colours.
    QList<QRgb> later;
    for (int i = 0; i < 60; ++i) {
        const int red = std::array<int, 4> { 2, 3, 4, 6 }[i % 4];
        later << qRgb(level(red), level(i / 4), level(i / 32));
    }

    QImage image(16, 32, QImage::Format_RGB32);
    QByteArray expected;
    for (int p = 0; p < PieceBytes; ++p) {
        image.setPixel(p % 16, p / 16, first.at(p));
        const QRgb colour = later.at(p % later.size());
        image.setPixel(p % 16, 16 + p / 16, colour);
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (int i = 0; i < first.size(); ++i) {
            const int dr = qRed(first.at(i)) - qRed(colour);
            const int dg = qGreen(first.at(i)) - qGreen(colour);
            const int db = qBlue(first.at(i)) - qBlue(colour);
            if (dr * dr + dg * dg + db * db < bestDistance) {
                bestDistance = dr * dr + dg * dg + db * db;
                best = i;
            }
        }
        expected.append(char(best));
    }
    Project project;

    const QPointer<SpriteBank> bank = ImageSpriteImport::fromImage(project, "many", image);

    QCOMPARE(ImagePieces(image).colours().size(), 316);
    QCOMPARE(bank->spriteCount(), 2);
    QByteArray ramp;
    for (int i = 0; i < PieceBytes; ++i)
        ramp.append(char(i));
    QCOMPARE(spritesOf(*bank, 0).left(PieceBytes), ramp);
    QCOMPARE(spritesOf(*bank, 1), expected);
    QVERIFY(expected.count('\0') < 16);
    QCOMPARE(bank->palette()->entries(), paletteOf(first));
}

void TestImageSpriteImport::ways_data()
{
    QTest::addColumn<int>("actions");
    QTest::addColumn<bool>("withCurrent");
    QTest::addColumn<QString>("way");
    using I = ImageSpriteImport;
    QTest::newRow("append") << int(I::Append) << true << "append";
    QTest::newRow("append wins") << int(I::Append | I::ImagePalette | I::ProjectPalette) << true << "append";
    QTest::newRow("project palette") << int(I::ProjectPalette) << true << "project";
    QTest::newRow("append, no bank, project palette")
        << int(I::Append | I::ProjectPalette) << false << "project";
    QTest::newRow("image palette") << int(I::ImagePalette) << true << "image";
    QTest::newRow("append, no bank, image palette") << int(I::Append | I::ImagePalette) << false << "image";
    QTest::newRow("append, no bank") << int(I::Append) << false << "";
    QTest::newRow("no choice") << 0 << true << "";
}

// Pieces A, B, A and B mirrored: only the import with a palette made from the
// image drops the repeats; a bank made here does not take the current bank's
// place, and the current bank changes only when appended to.
void TestImageSpriteImport::ways()
{
    QFETCH(int, actions);
    QFETCH(bool, withCurrent);
    QFETCH(QString, way);
    QRandomGenerator random(31);
    const QByteArray a = randomPiece(random, 9);
    const QByteArray b = randomPiece(random, 9);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = saveImage(dir, "four.pieces.png", imageOf({ a, b, a, reference(b, 2) }, 2));
    QVERIFY(!path.isEmpty());

    Project project;
    const QPointer<Palette> chosen = project.createPalette(CreateAction::DefaultPalette, "Chosen");
    const QPointer<SpriteBank> current
        = project.createSpriteBank(Quorvane::EightBit, "Current", chosen->id());
    SpriteSheetWriter::write(*current, 0, randomPiece(random, 255) + randomPiece(random, 255));
    const QByteArray currentBytes = SpriteFile::encode(*current);

    const ImageSpriteImport::Result imported
        = ImageSpriteImport::run(project, withCurrent ? current : QPointer<SpriteBank>(), path,
                                 ImageSpriteImport::Actions(actions), chosen->id());
    QVERIFY(!imported.file.failed());
    const QPointer<SpriteBank> result = imported.bank;

    const int banks = int(project.spriteBanks().size());
    const int palettes = int(project.palettes().size());
    if (way.isEmpty()) {
        QVERIFY(result.isNull());
        QCOMPARE(banks, 1);
        QCOMPARE(palettes, 1);
    } else if (way == "append") {
        QCOMPARE(result, current);
        QCOMPARE(current->spriteCount(), 2 + 4);
        QCOMPARE(SpriteFile::encode(*current).left(2 * PieceBytes), currentBytes);
        QCOMPARE(banks, 1);
        QCOMPARE(palettes, 1);
    } else {
        QVERIFY(result && result != current);
        QCOMPARE(result->name(), QString("four"));
        QCOMPARE(result->depth(), Quorvane::EightBit);
        QCOMPARE(banks, 2);
        QCOMPARE(SpriteFile::encode(*current), currentBytes);
        if (way == "project") {
            QCOMPARE(result->spriteCount(), 1 + 4);
            QCOMPARE(spritesOf(*result, 0).left(PieceBytes), QByteArray(PieceBytes, '\0'));
            QCOMPARE(result->palette(), chosen);
            QCOMPARE(palettes, 1);
        } else {
            QCOMPARE(result->spriteCount(), 2);
            QVERIFY(result->palette() != chosen);
            QCOMPARE(result->palette()->name(), QString("four"));
            QCOMPARE(palettes, 2);
        }
    }
}

void TestImageSpriteImport::unreadableImage_data()
{
    QTest::addColumn<QByteArray>("content"); // empty for no file at all
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text"); // %1: the file
    using I = ImageSpriteImport;
    const QByteArray text("not a picture at all");
    // A picture whose header reads but whose pixels are cut off.
    QByteArray truncated;
    {
        QImage image(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, colourNumber(x * 7 + y * 13));
        QBuffer buffer(&truncated);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(image.save(&buffer, "PNG"));
        truncated.truncate(60);
    }
    const QString unreadable("Could not read the image %1.");
    const QString cutShort("The image %1 is cut short: the file ends before all of its pixels.");
    const QList<std::tuple<const char*, QByteArray, QString>> contents
        = { { "missing", QByteArray(), unreadable },
            { "text", text, unreadable },
            { "cut off", truncated, cutShort } };
    const QList<std::pair<const char*, int>> ways = { { "append", int(I::Append) },
                                                      { "image palette", int(I::ImagePalette) },
                                                      { "project palette", int(I::ProjectPalette) } };
    for (const auto& [content, bytes, message] : contents)
        for (const auto& way : ways)
            QTest::addRow("%s, %s", content, way.first)
                << bytes << way.second << int(FileResult::ImageReadFailed) << message;

    // 32-bit pixels: 8000 x 8000 of them take 245 MB, past the reader's
    // limit, which it reports only as a failed read. (Appended or in a
    // project palette, so many pieces are refused first for want of room.)
    QImage colours(16, 16, QImage::Format_RGB32);
    colours.fill(Qt::red);
    QTest::newRow("too large, image palette")
        << pngAnnouncing(colours, 8000, 8000) << int(I::ImagePalette) << int(FileResult::ImageTooLarge)
        << QString("The image %1 is too large: its 8000 x 8000 pixels need 245 MB, more than the %2 MB a "
                   "picture may take.")
               .arg(QStringLiteral("%1"), QString::number(QImageReader::allocationLimit()));
}

// A picture that reads no sprite is named in a message that says why, and
// nothing is made or changed.
void TestImageSpriteImport::unreadableImage()
{
    QFETCH(QByteArray, content);
    QFETCH(int, actions);
    QFETCH(int, outcome);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("huge.png");
    if (!content.isEmpty())
        QVERIFY(writeBytes(path, content));
    Project project;
    const QPointer<Palette> chosen = project.createPalette(CreateAction::DefaultPalette, "Chosen");
    const QPointer<SpriteBank> current
        = project.createSpriteBank(Quorvane::EightBit, "Current", chosen->id());
    const QByteArray before = SpriteFile::encode(*current);

    const ImageSpriteImport::Result result
        = ImageSpriteImport::run(project, current, path, ImageSpriteImport::Actions(actions), chosen->id());

    QCOMPARE(int(result.file.outcome()), outcome);
    QCOMPARE(result.file.title(), QString("Import Image"));
    QCOMPARE(result.file.text(), text.arg(QDir::toNativeSeparators(path)));
    QVERIFY(result.bank.isNull());
    QCOMPARE(project.spriteBanks().size(), 1);
    QCOMPARE(project.palettes().size(), 1);
    QCOMPARE(SpriteFile::encode(*current), before);
}

void TestImageSpriteImport::pictureFiles_data()
{
    QTest::addColumn<PictureFixture>("fixture");
    for (const PictureFixture& fixture : pictureFixtures())
        QTest::addRow("%s", fixture.name.constData()) << fixture;
}

// Every picture file, under the suffix the dialog offers: its one piece
// imported with exactly the file's pixels, or refused with the reason and
// nothing made or changed.
void TestImageSpriteImport::pictureFiles()
{
    QFETCH(PictureFixture, fixture);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = fixture.fileIn(dir.path(), "picture", ".png");
    QVERIFY(writeBytes(path, fixture.bytes));
    Project project;
    const QPointer<Palette> chosen = project.createPalette(CreateAction::DefaultPalette, "Chosen");
    const QPointer<SpriteBank> current
        = project.createSpriteBank(Quorvane::EightBit, "Current", chosen->id());
    const QByteArray before = SpriteFile::encode(*current);

    const ImageSpriteImport::Result result = ImageSpriteImport::run(
        project, current, path, ImageSpriteImport::Actions(ImageSpriteImport::ImagePalette), chosen->id());

    if (fixture.outcome != PictureFixture::Imports) {
        QCOMPARE(result.file.outcome(),
                 fixture.outcome == PictureFixture::TooLarge ? FileResult::ImageTooLarge
                                                             : FileResult::ImageReadFailed);
        QCOMPARE(result.file.title(), QString("Import Image"));
        QCOMPARE(result.file.text(), fixture.refusal(path));
        QVERIFY(result.bank.isNull());
        QCOMPARE(project.spriteBanks().size(), 1);
        QCOMPARE(project.palettes().size(), 1);
        QCOMPARE(SpriteFile::encode(*current), before);
        return;
    }
    QCOMPARE(result.file.outcome(), FileResult::Done);
    QVERIFY(result.bank && result.bank != current);
    QCOMPARE(result.bank->spriteCount(), 1);
    const QImage sprite = result.bank->sprite(0);
    const QPointer<Palette> palette = result.bank->palette();
    QImage drawn(sprite.size(), QImage::Format_ARGB32);
    for (int y = 0; y < sprite.height(); ++y)
        for (int x = 0; x < sprite.width(); ++x)
            drawn.setPixel(x, y, palette->colour(sprite.pixelIndex(x, y)).rgb());
    const QString difference = pixelDifference(fixture.pixels, drawn);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestImageSpriteImport::room_data()
{
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("bankSprites"); // the current bank's
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("down");
    QTest::addColumn<int>("room"); // how many fit; the pieces fit when no more
    using I = ImageSpriteImport;
    const int max = SpriteBank::MaxSprites;
    // 16,384 = 128 x 128; 16,385 = 145 x 113; 16,383 = 129 x 127.
    QTest::newRow("image palette, at the bound") << int(I::ImagePalette) << 1 << 128 << 128 << max;
    QTest::newRow("image palette, one past") << int(I::ImagePalette) << 1 << 145 << 113 << max;
    QTest::newRow("project palette, at the bound") << int(I::ProjectPalette) << 1 << 129 << 127 << max - 1;
    QTest::newRow("project palette, one past") << int(I::ProjectPalette) << 1 << 128 << 128 << max - 1;
    QTest::newRow("appended, at the bound") << int(I::Append) << max - 2 << 2 << 1 << 2;
    QTest::newRow("appended, one past") << int(I::Append) << max - 2 << 3 << 1 << 2;
    QTest::newRow("appended to a full bank") << int(I::Append) << max << 1 << 1 << 0;
}

// Distinct pieces that would take a bank past the most a saved bank holds
// are refused before anything is made, with a message saying how many fit;
// at the bound the bank takes them all.
void TestImageSpriteImport::room()
{
    QFETCH(int, actions);
    QFETCH(int, bankSprites);
    QFETCH(int, across);
    QFETCH(int, down);
    QFETCH(int, room);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Random pieces of 16 colours: distinct, also when turned or reflected.
    QImage image(across * 16, down * 16, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.append(colourNumber(i * 29));
    image.setColorTable(table);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = uchar(random.bounded(16));
    }
    const QString path = saveImage(dir, "pieces.png", image);
    QVERIFY(!path.isEmpty());

    Project project;
    const QPointer<Palette> chosen = project.createPalette(CreateAction::DefaultPalette, "Chosen");
    const QPointer<SpriteBank> current
        = project.createSpriteBank(Quorvane::EightBit, "Current", chosen->id());
    QVERIFY(SpriteSheetWriter::write(*current, 0, QByteArray(bankSprites * PieceBytes, '\x05')));
    const QByteArray before = SpriteFile::encode(*current);

    const ImageSpriteImport::Result result
        = ImageSpriteImport::run(project, current, path, ImageSpriteImport::Actions(actions), chosen->id());

    const int pieces = across * down;
    if (pieces > room) {
        QCOMPARE(result.file.outcome(), FileResult::NoRoom);
        QCOMPARE(result.file.text(),
                 QString("Could not import %1: a sprite bank holds at most 16384 sprites, "
                         "so %2 more fit.")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(room));
        QVERIFY(result.bank.isNull());
        QCOMPARE(project.spriteBanks().size(), 1);
        QCOMPARE(project.palettes().size(), 1);
        QCOMPARE(SpriteFile::encode(*current), before);
        return;
    }
    QCOMPARE(result.file.outcome(), FileResult::Done);
    QVERIFY(result.bank);
    const bool newBank = !(actions & ImageSpriteImport::Append);
    QCOMPARE(result.bank != current, newBank);
    const int expected
        = actions & ImageSpriteImport::ImagePalette ? pieces : (newBank ? 1 : bankSprites) + pieces;
    QCOMPARE(result.bank->spriteCount(), expected);
}

QTEST_MAIN(TestImageSpriteImport)
#include "tst_imagespriteimport.moc"
