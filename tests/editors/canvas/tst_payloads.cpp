/*
 * Pins down the byte layouts of the clipboard record and the drag data, so that encoded bytes stay
 * readable. Encoders are compared with literal bytes, and decoders must give back the values that
 * went in. Input that is too short must be refused with the caller's variables left as they were.
 */
#include "editors/canvas/payloads.h"

#include "editors/support/editortestsupport.h"

#include <QtTest>

using namespace Payloads;

class TestPayloads : public QObject
{
    Q_OBJECT

private slots:
    void canvasRecordBytes_data();
    void canvasRecordBytes();
    void canvasRecordRefusesShortData_data();
    void canvasRecordRefusesShortData();
    void tileDrag_data();
    void tileDrag();
    void spriteDrag_data();
    void spriteDrag();
};

void TestPayloads::canvasRecordBytes_data()
{
    QTest::addColumn<int>("imageType");
    QTest::addColumn<QUuid>("paletteId");
    QTest::addColumn<QByteArray>("head");
    const QUuid id("{01234567-89ab-cdef-0123-456789abcdef}");
    // The head is 24 bytes: a reserved 32-bit number, the image type as a 32-bit number, then the
    // 16 bytes of the palette id. The numbers are big-endian, so type 2 is 00000002.
    QTest::newRow("tile editor, Offset16") << 2 << id
                                           << QByteArray::fromHex("00000000"
                                                                  "00000002"
                                                                  "0123456789abcdef0123456789abcdef");
    // A null id is still written out, so the image data starts at the same position with or
    // without a palette.
    QTest::newRow("no palette: sixteen zeros") << 3 << QUuid()
                                               << QByteArray::fromHex("00000000"
                                                                      "00000003")
            + QByteArray(16, '\0');
}

void TestPayloads::canvasRecordBytes()
{
    QFETCH(int, imageType);
    QFETCH(QUuid, paletteId);
    QFETCH(QByteArray, head);
    const auto palette = EditorTest::distinctPalette();
    QImage tile = EditorTest::indexedImage(QSize(8, 8), 0x23, palette.get());
    // One corner pixel differs, so the decoded image shows that the indices kept their values and
    // places.
    tile.setPixel(7, 7, 0x2F);
    const QByteArray record = encodeCanvasRecord({ 0, imageType, paletteId }, tile);
    QCOMPARE(record.left(CanvasRecordHeaderSize), head);
    // The image follows the head directly as a PNG file; these eight bytes are the PNG signature.
    QCOMPARE(record.mid(CanvasRecordHeaderSize, 8), QByteArray::fromHex("89504e470d0a1a0a"));

    CanvasRecordHeader header;
    QByteArray png;
    QVERIFY(decodeCanvasRecord(record, header, png));
    QCOMPARE(header.reserved, 0);
    QCOMPARE(header.imageType, imageType);
    QCOMPARE(header.paletteId, paletteId);
    const QImage back = QImage::fromData(png, "png");
    // The indices themselves must come back, not just matching colours, because they say which
    // palette entry a pixel uses.
    QCOMPARE(back.pixelIndex(7, 7), 0x2F);
    QCOMPARE(back.pixelIndex(0, 0), 0x23);
}

void TestPayloads::canvasRecordRefusesShortData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    // Eight bytes hold both numbers but nothing of the palette id.
    QTest::newRow("type only") << QByteArray::fromHex("0000000000000003");
    // The head needs 24 bytes, so 23 is the longest input that must fail for its length.
    QTest::newRow("one byte short") << QByteArray(23, '\0');
}

void TestPayloads::canvasRecordRefusesShortData()
{
    QFETCH(QByteArray, data);
    // The values are set to something recognisable beforehand, so that a decoder writing to them
    // before it checks the length is caught.
    CanvasRecordHeader header { 5, 1, QUuid::createUuid() };
    const CanvasRecordHeader before = header;
    QByteArray png("kept");
    QVERIFY(!decodeCanvasRecord(data, header, png));
    QCOMPARE(header.reserved, before.reserved);
    QCOMPARE(header.paletteId, before.paletteId);
    QCOMPARE(png, QByteArray("kept"));
}

void TestPayloads::tileDrag_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    // Two big-endian 32-bit numbers, the index and then the palette offset.
    QTest::newRow("tile 5, offset 3") << 5 << 3 << QByteArray::fromHex("0000000500000003");
    // An index above 255 needs a second byte: 511 is 000001ff.
    QTest::newRow("tile 511, offset 15") << 511 << 15 << QByteArray::fromHex("000001ff0000000f");
}

void TestPayloads::tileDrag()
{
    QFETCH(int, index);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeTileDrag({ index, offset }), bytes);
    TileDrag drag;
    QVERIFY(decodeTileDrag(bytes, drag));
    QCOMPARE(drag.index, index);
    QCOMPARE(drag.paletteOffset, offset);
    TileDrag untouched { 9, 9 };
    // Seven of the eight bytes would still hold a complete index, yet the decoder must not store
    // it.
    QVERIFY(!decodeTileDrag(bytes.left(7), untouched));
    QCOMPARE(untouched.index, 9);
}

void TestPayloads::spriteDrag_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("sprite 5") << 5 << QByteArray::fromHex("00000005");
    QTest::newRow("sprite 127") << 127 << QByteArray::fromHex("0000007f");
}

void TestPayloads::spriteDrag()
{
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    // A sprite drag is the index alone in four big-endian bytes, without a palette offset; 127 is
    // 0000007f.
    QCOMPARE(encodeSpriteDrag(index), bytes);
    qint32 read = -1;
    QVERIFY(decodeSpriteDrag(bytes, read));
    QCOMPARE(read, index);
    qint32 untouched = 9;
    // Three bytes are one too few, so the earlier value 9 has to remain.
    QVERIFY(!decodeSpriteDrag(bytes.left(3), untouched));
    QCOMPARE(untouched, 9);
}

QTEST_MAIN(TestPayloads)
#include "tst_payloads.moc"
