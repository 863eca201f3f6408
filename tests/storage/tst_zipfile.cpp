/*
 * Writes small archives with ZipFile into a temporary folder and checks them from three sides: by
 * reading them back with ZipFile, with libzip, and with a small parser that walks the raw bytes of
 * the central directory. The damage tests begin with a good archive, use that parser to find a
 * field or a data byte, patch it in place, write the file back and expect the read to be refused.
 * Writing goes through openWrite, add and finalize in that order, and reading through openRead and
 * read, where hasReadError tells a damaged or refused entry from a missing or empty one. The tests
 * share one folder that is emptied after each of them, so file names can be reused and an exact
 * folder listing shows whether a temporary file was left.
 */
#include "common/testfiles.h"
#include "storage/zipfile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <ctime>

namespace {

using EntryList = QList<QPair<QString, QByteArray>>;

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Deflate gains
// nothing on such data, which the incompressible entry and the failed write rely on.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// Repeats one line until it covers size, then cuts it to the exact length. Shorter results are
// therefore prefixes of longer ones, and tests can call it again with the same size instead of
// keeping the bytes.
QByteArray text(int size)
{
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += "{\"name\": \"tile set\", \"count\": 512, \"hires\": false},\n";
    return bytes.left(size);
}

// Stops at the first entry that is refused. The local ZipFile is then destroyed without finalize,
// so nothing is left at path.
bool writeArchive(const QString& path, const EntryList& entries)
{
    ZipFile zip;
    if (!zip.openWrite(path))
        return false;
    for (const auto& entry : entries) {
        if (!zip.add(entry.first, entry.second))
            return false;
    }
    return zip.finalize();
}

// One record of the central directory, read straight from the bytes so that
// tests can check and forge fields the library does not expose.
struct CentralRecord
{
    // Field patches are placed relative to this offset, so it must be the first byte of the
    // record's signature, not of its name.
    int at = 0; // offset of the record in the file
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 size = 0;
    QByteArray name;
    quint16 extraLength = 0;
    quint16 commentLength = 0;
    // Counted from the start of the archive. It equals the file offset here because these archives
    // begin at byte 0 of the file.
    quint32 localOffset = 0;
};

// Zip fields are little-endian, so the loop starts at the highest byte: 0x34 0x12 with count 2
// gives 0x12, then 0x1234. The cast to quint8 keeps bytes from 0x80 up from being sign-extended
// into the higher bits. At most 4 bytes fit the result, and at + count must stay within bytes.
quint32 le(const QByteArray& bytes, int at, int count)
{
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Counterpart of le: 0x1234 with count 2 is stored as 0x34 0x12. It overwrites in place and keeps
// the length, so offsets collected before a patch still hold afterwards.
void putLe(QByteArray* bytes, int at, quint32 value, int count)
{
    for (int i = 0; i < count; ++i)
        (*bytes)[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Searches from the back because the end record closes the archive, while the same four bytes
// could turn up earlier in entry data. Gives -1 when there is none.
int endRecord(const QByteArray& bytes)
{
    return bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
}

// Follows the end record to the directory and steps from record to record by their lengths.
// Signatures and bounds are not checked, so pass it only archives whose directory is intact.
// Without an end record the list is empty, which the callers' size checks catch.
QList<CentralRecord> centralDirectory(const QByteArray& bytes)
{
    QList<CentralRecord> records;
    const int end = endRecord(bytes);
    if (end < 0)
        return records;
    // In the end record the total entry count is at offset 10 and the position of the directory at
    // offset 16.
    const int count = int(le(bytes, end + 10, 2));
    int at = int(le(bytes, end + 16, 4));
    for (int i = 0; i < count; ++i) {
        CentralRecord record;
        record.at = at;
        record.flags = quint16(le(bytes, at + 8, 2));
        record.method = quint16(le(bytes, at + 10, 2));
        record.crc = le(bytes, at + 16, 4);
        record.compressedSize = le(bytes, at + 20, 4);
        record.size = le(bytes, at + 24, 4);
        const int nameLength = int(le(bytes, at + 28, 2));
        record.extraLength = quint16(le(bytes, at + 30, 2));
        record.commentLength = quint16(le(bytes, at + 32, 2));
        record.localOffset = le(bytes, at + 42, 4);
        // The name follows the 46 fixed bytes; the extra field and the comment come after it.
        record.name = bytes.mid(at + 46, nameLength);
        records.append(record);
        // A record with the 12-byte name "project.json" and no extra field or comment takes 58
        // bytes. Leaving out one of the lengths would put all later records at wrong offsets.
        at += 46 + nameLength + record.extraLength + record.commentLength;
    }
    return records;
}

// What the zip library itself reads from an archive.
struct LibzipEntry
{
    QString name;
    // The numbers start at -1, which no real entry has, so a value that was not filled in cannot
    // pass for a match.
    int method = -1;
    qint64 size = -1;
    qint64 compressedSize = -1;
    time_t mtime = 0;
    QByteArray data;
    int extraFields = 0;
    int commentLength = 0;
};

// Returns an empty list when libzip cannot open the archive, so callers compare the number of
// entries before they index into the list.
QList<LibzipEntry> readWithLibzip(const QString& path, int* archiveCommentLength = nullptr)
{
    QList<LibzipEntry> result;
    int error = 0;
    // ZIP_CHECKCONS makes libzip apply stricter consistency checks, so an archive whose headers
    // disagree fails to open instead of being read leniently.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return result;
    if (archiveCommentLength) {
        int length = 0;
        zip_get_archive_comment(archive, &length, ZIP_FL_ENC_RAW);
        *archiveCommentLength = length;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        LibzipEntry entry;
        entry.name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW));
        entry.method = stat.comp_method;
        entry.size = qint64(stat.size);
        entry.compressedSize = qint64(stat.comp_size);
        entry.mtime = stat.mtime;
        // Extra fields can stand in the central directory and in the local header. With both flags
        // a field in either place is counted.
        entry.extraFields
            = zip_file_extra_fields_count(archive, zip_uint64_t(i), ZIP_FL_CENTRAL | ZIP_FL_LOCAL);
        zip_uint32_t commentLength = 0;
        zip_file_get_comment(archive, zip_uint64_t(i), &commentLength, ZIP_FL_ENC_RAW);
        entry.commentLength = int(commentLength);
        // Sized beforehand because zip_fread writes straight into this buffer.
        entry.data.resize(entry.size);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (file) {
            const zip_int64_t got = zip_fread(file, entry.data.data(), zip_uint64_t(entry.data.size()));
            // A short read or an error (-1) is replaced by a marker, so the caller's comparison
            // fails with a readable value instead of half-filled data.
            if (got != entry.size)
                entry.data = "<unreadable>";
            zip_fclose(file);
        }
        result.append(entry);
    }
    // Closes the archive and frees it without writing anything back.
    zip_discard(archive);
    return result;
}

// Hidden and system files are included because a temporary file may have a dot name and would
// otherwise go unnoticed. Sorting by name makes the list comparable with a fixed one.
QStringList leftovers(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestZipFile : public QObject
{
    Q_OBJECT

private:
    // Created once for the whole run and removed with its contents when the test object is
    // destroyed.
    QTemporaryDir _dir;
    QString path(const QString& name) const { return _dir.filePath(name); }

private slots:
    // When this check fails, Qt Test skips the test functions, so none of them works with an
    // invalid folder.
    void initTestCase() { QVERIFY(_dir.isValid()); }

    // Qt Test calls this after each data row as well, so rows can write the same name, such as
    // m.zip, again. Only files are removed; the tests create no subfolders.
    void cleanup()
    {
        // Every test starts with an empty folder, so stray temporary files show.
        for (const QString& name : leftovers(_dir.path()))
            QFile::remove(path(name));
    }

    // The archive as the zip library reads it: names exact and in the order
    // they were added, short entries stored, the rest deflated at the highest
    // level, no comments or extra fields, a current time stamp.
    void writtenArchiveReadByLibzip()
    {
        const QByteArray document = text(20000);
        const QByteArray noise = randomBytes(5000, 7);
        // The sizes lie on both sides of the limit for storing: 0, 1 and 3 bytes are stored, 4
        // bytes and more are deflated.
        const EntryList entries = {
            { "images/{0f5a1e2c-0000-4000-8000-000000000001}.png", noise },
            { "project.json", document },
            { "scratch.png", QByteArray("abc") },
            { "sprite/{0f5a1e2c-0000-4000-8000-000000000002}.png", QByteArray("abcd") },
            { "tilemap/{0f5a1e2c-0000-4000-8000-000000000003}", QByteArray() },
            { "tileset/{0f5a1e2c-0000-4000-8000-000000000004}.png", QByteArray(1, 'x') },
        };
        // Taken on both sides of the write, so the recorded time can be checked against a range
        // without knowing the exact second.
        const time_t before = std::time(nullptr);
        QVERIFY(writeArchive(path("a.zip"), entries));
        const time_t after = std::time(nullptr);

        // Starts at -1 so that the comparison with 0 also proves that the archive was opened and
        // its comment was queried.
        int archiveComment = -1;
        const QList<LibzipEntry> read = readWithLibzip(path("a.zip"), &archiveComment);
        QCOMPARE(read.size(), entries.size());
        QCOMPARE(archiveComment, 0);
        for (int i = 0; i < entries.size(); ++i) {
            const LibzipEntry& entry = read.at(i);
            QCOMPARE(entry.name, entries.at(i).first);
            QCOMPARE(entry.size, qint64(entries.at(i).second.size()));
            QCOMPARE(entry.data, entries.at(i).second);
            QCOMPARE(entry.method, entries.at(i).second.size() < 4 ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
            QCOMPARE(entry.extraFields, 0);
            QCOMPARE(entry.commentLength, 0);
            // DOS time: two-second resolution.
            QVERIFY2(entry.mtime >= before - 2 && entry.mtime <= after + 2, qPrintable(entry.name));
        }
        // Deflated with the highest level: the same size as zlib's own level 9
        // (qCompress adds a 4-byte length, a 2-byte header and a 4-byte checksum).
        QCOMPARE(read.at(1).compressedSize, qint64(qCompress(document, 9).size() - 10));

        const QList<CentralRecord> records = centralDirectory(fileBytes(path("a.zip")));
        QCOMPARE(records.size(), entries.size());
        for (const CentralRecord& record : records) {
            QCOMPARE(record.commentLength, quint16(0));
            // Bits 1 and 2 of the flags give the deflate level, and 0x2 means bit 1 set and bit 2
            // clear. They have no such meaning for stored entries, which are skipped.
            if (record.method == ZIP_CM_DEFLATE)
                QCOMPARE(record.flags & 0x6, 0x2); // "maximum compression"
            QVERIFY(!(record.flags & 0x1)); // not encrypted
        }
    }

    void storedOrDeflated_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("method");
        QTest::newRow("empty") << QByteArray() << int(ZIP_CM_STORE);
        QTest::newRow("1 byte") << QByteArray("a") << int(ZIP_CM_STORE);
        QTest::newRow("3 bytes") << QByteArray("abc") << int(ZIP_CM_STORE);
        QTest::newRow("4 bytes") << QByteArray("abcd") << int(ZIP_CM_DEFLATE);
        // Deflate cannot shrink these bytes, yet the method is still deflate: the choice depends
        // on the length alone, not on what compression gains.
        QTest::newRow("incompressible") << randomBytes(3000, 11) << int(ZIP_CM_DEFLATE);
        QTest::newRow("text") << text(70000) << int(ZIP_CM_DEFLATE);
    }

    void storedOrDeflated()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, method);
        QVERIFY(writeArchive(path("m.zip"), { { "entry", bytes } }));
        const QList<LibzipEntry> read = readWithLibzip(path("m.zip"));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.at(0).method, method);
        QCOMPARE(read.at(0).data, bytes);

        // The same archive is now read with ZipFile, so a writer and a reader that share a mistake
        // would not hide it: libzip has already confirmed the bytes.
        ZipFile zip;
        QVERIFY(zip.openRead(path("m.zip")));
        QCOMPARE(zip.read("entry"), bytes);
        // For the empty entry, read returns the same empty array as it does for a failure. Only
        // this flag tells the two apart.
        QVERIFY(!zip.hasReadError());
        // Counts the bytes after decompression, not the compressed size in the file.
        QCOMPARE(zip.bytesRead(), qint64(bytes.size()));
    }

    // Names must match in full and in case: neither the last part of a path nor a folder name
    // without its slash finds an entry.
    void readsExactNames()
    {
        const QByteArray bytes = text(300);
        QVERIFY(writeArchive(
            path("n.zip"), { { "Project.json", bytes }, { "tileset/{a}.png", "png!" }, { "dir/", "xyz" } }));
        ZipFile zip;
        QVERIFY(zip.openRead(path("n.zip")));
        QCOMPARE(zip.read("project.json"), QByteArray());
        QCOMPARE(zip.read("PROJECT.JSON"), QByteArray());
        QCOMPARE(zip.read("Project.json"), bytes);
        QCOMPARE(zip.read("tileset/{A}.png"), QByteArray());
        QCOMPARE(zip.read("{a}.png"), QByteArray());
        QCOMPARE(zip.read("tileset/{a}.png"), QByteArray("png!"));
        QCOMPARE(zip.read("dir"), QByteArray());
        QCOMPARE(zip.read(""), QByteArray());
        // Missing is not damaged.
        QVERIFY(!zip.hasReadError());
    }

    // Of two entries with the same name, the first in the archive counts.
    void duplicateNameReadsTheFirst()
    {
        QVERIFY(writeArchive(path("dup.zip"), { { "project.json", "first" }, { "project.jsoX", "second" } }));
        QByteArray bytes = fileBytes(path("dup.zip"));
        QCOMPARE(bytes.count("project.jsoX"), 2); // local header and central directory
        // Changes the local header and the central record together, so both agree on the name. The
        // CRC covers the entry's data only and still matches.
        bytes.replace("project.jsoX", "project.json");
        QVERIFY(writeBytes(path("dup.zip"), bytes));
        ZipFile zip;
        QVERIFY(zip.openRead(path("dup.zip")));
        QCOMPARE(zip.read("project.json"), QByteArray("first"));
        QVERIFY(!zip.hasReadError());
    }

    // Archives made by another writer are read as well; here one made by the
    // zip library with its own defaults (a stored entry and a deflated one).
    void readsForeignArchive()
    {
        const QByteArray document = text(4000);
        int error = 0;
        zip_t* archive
            = zip_open(QFile::encodeName(path("f.zip")).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        QVERIFY(archive);
        // The last argument, 0, leaves the buffer with the caller. libzip reads it when the
        // archive is closed, so document has to stay alive and unchanged until zip_close.
        zip_source_t* one
            = zip_source_buffer(archive, document.constData(), zip_uint64_t(document.size()), 0);
        zip_source_t* two = zip_source_buffer(archive, "stored entry", 12, 0);
        const zip_int64_t first = zip_file_add(archive, "project.json", one, 0);
        const zip_int64_t second = zip_file_add(archive, "scratch.png", two, 0);
        QVERIFY(first >= 0 && second >= 0);
        zip_set_file_compression(archive, zip_uint64_t(second), ZIP_CM_STORE, 0);
        // The comment makes the end record longer than its fixed 22 bytes, so the reader must
        // search for it rather than expect it at a fixed distance from the end.
        zip_set_archive_comment(archive, "made elsewhere", 14);
        QCOMPARE(zip_close(archive), 0);

        ZipFile zip;
        QVERIFY(zip.openRead(path("f.zip")));
        QCOMPARE(zip.read("project.json"), document);
        QCOMPARE(zip.read("scratch.png"), QByteArray("stored entry"));
        QVERIFY(!zip.hasReadError());
    }

    void refusesWhatIsNoArchive_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A bare end record of 22 bytes is a valid empty archive. The forged rows start from it,
        // so each is refused for its patched fields and not for a missing signature.
        QByteArray end(22, '\0');
        end.replace(0, 4, QByteArray("PK\x05\x06", 4));
        QByteArray manyEntries = end;
        // Claims 65,534 entries in a directory of 46 bytes, which has room for one record at most.
        // 0xFFFF is avoided because it would refer the reader to a zip64 record.
        putLe(&manyEntries, 8, 0xFFFE, 2);
        putLe(&manyEntries, 10, 0xFFFE, 2);
        putLe(&manyEntries, 12, 46, 4);
        QByteArray bigDirectory = QByteArray(100, 'x') + end;
        putLe(&bigDirectory, 100 + 8, 1, 2);
        putLe(&bigDirectory, 100 + 10, 1, 2);
        // The directory claims 2,147,483,647 bytes in a file of 122.
        putLe(&bigDirectory, 100 + 12, 0x7FFFFFFF, 4);
        // A zip64 end record claiming 2^40 entries.
        QByteArray zip64;
        QByteArray record(56, '\0');
        record.replace(0, 4, QByteArray("PK\x06\x06", 4));
        // The size field of a zip64 end record leaves out the first 12 bytes: 56 - 12 = 44.
        putLe(&record, 4, 44, 4);
        // The counts are 64 bits wide, and putLe writes at most 32, so only the high word is set:
        // 0x100 shifted by 32 bits is 2^40.
        putLe(&record, 32 + 4, 0x100, 4); // high word of the entry count
        putLe(&record, 24 + 4, 0x100, 4);
        putLe(&record, 40, 100, 4);
        QByteArray locator(20, '\0');
        locator.replace(0, 4, QByteArray("PK\x06\x07", 4));
        // The position of the zip64 record, which is 0 because the record is put first in the
        // file.
        putLe(&locator, 8, 0, 4);
        QByteArray end64 = end;
        // Fields filled with ones tell the reader to take the real values from the zip64 record.
        putLe(&end64, 8, 0xFFFF, 2);
        putLe(&end64, 10, 0xFFFF, 2);
        putLe(&end64, 12, 0xFFFFFFFF, 4);
        putLe(&end64, 16, 0xFFFFFFFF, 4);
        zip64 = record + locator + end64;

        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("21 bytes") << QByteArray(21, 'P');
        QTest::newRow("end record cut short") << end.left(21);
        QTest::newRow("text") << text(2000);
        QTest::newRow("22 zero bytes") << QByteArray(22, '\0');
        QTest::newRow("png header") << QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(100, '\0');
        QTest::newRow("entry count beyond directory") << manyEntries;
        QTest::newRow("directory beyond file") << bigDirectory;
        QTest::newRow("zip64 absurd entry count") << zip64;
    }

    void refusesWhatIsNoArchive()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeBytes(path("bad.quorvane"), bytes));
        ZipFile zip;
        QVERIFY(!zip.openRead(path("bad.quorvane")));
        // Reading from an object whose open failed gives an empty result.
        QCOMPARE(zip.read("project.json"), QByteArray());
        // A failed open leaves it not open: a later open may still succeed.
        QVERIFY(writeArchive(path("good.zip"), { { "project.json", "{}" } }));
        QVERIFY(zip.openRead(path("good.zip")));
        QCOMPARE(zip.read("project.json"), QByteArray("{}"));
    }

    void refusesPathsThatAreNoFile()
    {
        ZipFile zip;
        QVERIFY(!zip.openRead(path("missing.zip")));
        QVERIFY(!zip.openRead(_dir.path()));
        QVERIFY(!zip.openRead(QString()));
    }

    void emptyArchiveIsValid()
    {
        QVERIFY(writeArchive(path("e.zip"), {}));
        // An archive without entries consists of the end record alone.
        QCOMPARE(fileBytes(path("e.zip")).size(), 22);
        ZipFile zip;
        QVERIFY(zip.openRead(path("e.zip")));
        QCOMPARE(zip.read("project.json"), QByteArray());
        QVERIFY(!zip.hasReadError());
    }

    // Forged central directory fields: the recorded size or CRC no longer
    // match the data; the entry is refused and the archive marked damaged,
    // while the intact entry beside it still reads.
    void refusesDamagedEntries_data()
    {
        QTest::addColumn<QString>("victim");
        QTest::addColumn<int>("field"); // offset in the central record
        QTest::addColumn<qint64>("delta");
        // Offsets in the central record: 16 is the CRC, 20 the compressed size and 24 the
        // uncompressed size.
        QTest::newRow("deflated, size too small") << "project.json" << 24 << qint64(-1);
        QTest::newRow("deflated, size too large") << "project.json" << 24 << qint64(1);
        QTest::newRow("deflated, wrong crc") << "project.json" << 16 << qint64(1);
        QTest::newRow("stored, size too small") << "abc" << 24 << qint64(-1);
        QTest::newRow("stored, wrong crc") << "abc" << 16 << qint64(0x100);
        QTest::newRow("deflated, compressed size cut") << "project.json" << 20 << qint64(-10);
        // Adds 314,572,800 to the recorded size, which still fits the 32-bit field. The data
        // itself stays at 10,000 bytes.
        QTest::newRow("over the entry limit") << "project.json" << 24 << qint64(300) * 1024 * 1024;
    }

    void refusesDamagedEntries()
    {
        QFETCH(QString, victim);
        QFETCH(int, field);
        QFETCH(qint64, delta);
        const QByteArray document = text(10000);
        QVERIFY(writeArchive(path("d.zip"),
                             { { "abc", "abc" }, { "other", text(500) }, { "project.json", document } }));
        QByteArray bytes = fileBytes(path("d.zip"));
        const QList<CentralRecord> records = centralDirectory(bytes);
        QCOMPARE(records.size(), 3);
        for (const CentralRecord& record : records) {
            if (record.name == victim.toUtf8()) {
                const quint32 value = le(bytes, record.at + field, 4);
                // The sum is formed in 64 bits so that negative deltas work: 10,000 with -1 is
                // stored as 9,999. Only the central record changes; the local header keeps its
                // values.
                putLe(&bytes, record.at + field, quint32(qint64(value) + delta), 4);
            }
        }
        QVERIFY(writeBytes(path("d.zip"), bytes));

        ZipFile zip;
        // Opening still succeeds because the structure of the directory is intact. The mismatch
        // shows only when the entry is read.
        QVERIFY(zip.openRead(path("d.zip")));
        // The intact entry is read first, while the flag must still be clear; after the victim is
        // read, the flag is set.
        QCOMPARE(zip.read("other"), text(500));
        QVERIFY(!zip.hasReadError());
        QCOMPARE(zip.read(victim), QByteArray());
        QVERIFY(zip.hasReadError());
        // Only the 500 bytes of the intact entry count; a refused entry adds nothing.
        QCOMPARE(zip.bytesRead(), qint64(500));
    }

    void refusesDamagedData()
    {
        const QByteArray stored = "xyz";
        QVERIFY(writeArchive(path("c.zip"), { { "s", stored }, { "d", text(3000) } }));
        QByteArray bytes = fileBytes(path("c.zip"));
        // Flip one byte of the stored entry's data and one in the middle of
        // the deflated stream.
        const QList<CentralRecord> records = centralDirectory(bytes);
        for (const CentralRecord& record : records) {
            // The data begins after the 30 fixed bytes of the local header, its name and its extra
            // field. The lengths are taken from the local header because its extra field may
            // differ in length from the central one.
            const int data = int(record.localOffset) + 30 + int(le(bytes, int(record.localOffset) + 26, 2))
                + int(le(bytes, int(record.localOffset) + 28, 2));
            // For the stored "xyz" this is offset 3 / 2 = 1, so the "y" turns into "Y". Sizes stay
            // the same and only the contents are damaged.
            const int at = data + int(record.compressedSize) / 2;
            bytes[at] = char(bytes[at] ^ 0x20);
        }
        QVERIFY(writeBytes(path("c.zip"), bytes));
        for (const QString name : { "s", "d" }) {
            // A new reader for each entry, so the error flag left by the first cannot stand in for
            // the second.
            ZipFile zip;
            QVERIFY(zip.openRead(path("c.zip")));
            QCOMPARE(zip.read(name), QByteArray());
            QVERIFY2(zip.hasReadError(), qPrintable(name));
        }
    }

    void readLimits()
    {
        QVERIFY(writeArchive(
            path("l.zip"),
            { { "project.json", text(1000) }, { "a", text(600) }, { "b", text(600) }, { "c", text(300) } }));
        ZipFile zip;
        QVERIFY(zip.openRead(path("l.zip")));
        // One byte less than the entry holds, so it is refused although 1,000 bytes would fit the
        // total of 1,500.
        zip.setEntryLimit("project.json", 999);
        zip.setDefaultEntryLimit(600);
        zip.setTotalLimit(1500);
        QCOMPARE(zip.read("project.json"), QByteArray());
        QVERIFY(zip.hasReadError());

        ZipFile second;
        QVERIFY(second.openRead(path("l.zip")));
        // Limits are inclusive: 1,000 bytes pass a limit of 1,000. A limit set for a name replaces
        // the default, since 1,000 is more than 600.
        second.setEntryLimit("project.json", 1000);
        second.setDefaultEntryLimit(600);
        second.setTotalLimit(2000);
        QCOMPARE(second.read("project.json").size(), 1000);
        QCOMPARE(second.read("a").size(), 600);
        QVERIFY(!second.hasReadError());
        // 1,600 read; 600 more would pass 2,000, 300 do not.
        QCOMPARE(second.read("b"), QByteArray());
        QVERIFY(second.hasReadError());
        // The refused entry was not charged to the total: 1,600 + 300 = 1,900 stays within 2,000.
        // Reading also goes on after a refusal.
        QCOMPARE(second.read("c").size(), 300);
        QCOMPARE(second.bytesRead(), qint64(1900));
    }

    void refusesBadAdds()
    {
        ZipFile zip;
        QVERIFY(!zip.add("a", "bytes")); // not open
        QVERIFY(zip.openWrite(path("w.zip")));
        // Refused because an archive is already being written; the first one stays open and takes
        // the entries below.
        QVERIFY(!zip.openWrite(path("w2.zip")));
        QVERIFY(zip.add("a", "bytes"));
        QVERIFY(!zip.add("a", "again"));
        QVERIFY(!zip.add("", "nameless"));
        // The explicit length 3 keeps the NUL inside the name. Without it the string would end
        // after "a" and be refused as a duplicate instead.
        QVERIFY(!zip.add(QString::fromLatin1("a\0b", 3), "nul"));
        // The refused entries do not spoil the archive; it is finished with the one good entry.
        QVERIFY(zip.finalize());
        QVERIFY(!zip.add("b", "closed"));
        QVERIFY(!zip.finalize());
        const QList<LibzipEntry> read = readWithLibzip(path("w.zip"));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.at(0).data, QByteArray("bytes"));
    }

    // No more entries are written than reading accepts.
    void entryCountIsCapped()
    {
        ZipFile zip;
        QVERIFY(zip.openWrite(path("many.zip")));
        const QByteArray bytes = "x";
        for (int i = 0; i < ZipFile::MaxEntries; ++i) {
            // Reports the number of the entry that was refused, which a plain check in the loop
            // would not show.
            if (!zip.add(QString::number(i), bytes))
                QFAIL(qPrintable(QString::number(i)));
        }
        QVERIFY(!zip.add("one too many", bytes));
        // An archive at the cap is written and reads back.
        QVERIFY(zip.finalize());
        ZipFile reader;
        QVERIFY(reader.openRead(path("many.zip")));
        QCOMPARE(reader.read("0"), bytes);
        QCOMPARE(reader.read(QString::number(ZipFile::MaxEntries - 1)), bytes);
        QVERIFY(!reader.hasReadError());
    }

    // Nothing reaches the target before finalize, and an archive that is not
    // finished leaves no trace.
    void unfinishedArchiveIsDiscarded()
    {
        const QByteArray previous = "the previous file";
        QVERIFY(writeBytes(path("p.quorvane"), previous));
        {
            // The inner block ends the object's life without finalize, and its destructor has to
            // discard what was written.
            ZipFile zip;
            QVERIFY(zip.openWrite(path("p.quorvane")));
            QVERIFY(zip.add("project.json", text(5000)));
            QCOMPARE(fileBytes(path("p.quorvane")), previous);
        }
        QCOMPARE(fileBytes(path("p.quorvane")), previous);
        // The exact list shows both that the target is still there and that no temporary file
        // stayed beside it.
        QCOMPARE(leftovers(_dir.path()), QStringList { "p.quorvane" });
        {
            ZipFile zip;
            QVERIFY(zip.openWrite(path("new.quorvane")));
            QVERIFY(zip.add("project.json", text(5000)));
        }
        QVERIFY(!QFile::exists(path("new.quorvane")));
        QCOMPARE(leftovers(_dir.path()), QStringList { "p.quorvane" });
    }

    void beforeReplaceRunsOnceTheArchiveIsComplete()
    {
        const QByteArray previous = "the previous file";
        QVERIFY(writeBytes(path("p.quorvane"), previous));
        // Set only inside the callback, so true proves both that it ran and that the target still
        // held the old bytes at that moment.
        bool targetUntouched = false;
        {
            ZipFile zip;
            QVERIFY(zip.openWrite(path("p.quorvane")));
            QVERIFY(zip.add("project.json", text(5000)));
            // Returning false from the callback cancels the replacement, and finalize reports
            // failure.
            QVERIFY(!zip.finalize([&] {
                targetUntouched = fileBytes(path("p.quorvane")) == previous;
                return false;
            }));
        }
        QVERIFY(targetUntouched);
        // A refusal discards the new archive.
        QCOMPARE(fileBytes(path("p.quorvane")), previous);
        QCOMPARE(leftovers(_dir.path()), QStringList { "p.quorvane" });

        bool called = false;
        ZipFile zip;
        QVERIFY(zip.openWrite(path("p.quorvane")));
        QVERIFY(zip.add("project.json", "{}"));
        QVERIFY(zip.finalize([&] {
            called = true;
            return fileBytes(path("p.quorvane")) == previous;
        }));
        QVERIFY(called);
        QCOMPARE(readWithLibzip(path("p.quorvane")).size(), 1);
        QCOMPARE(leftovers(_dir.path()), QStringList { "p.quorvane" });
    }

    void cannotCreate_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a folder") << QString();
        QTest::newRow("missing folder") << "missing/p.quorvane";
        QTest::newRow("no name") << "<none>";
    }

    void cannotCreate()
    {
        QFETCH(QString, target);
        const QString where = target.isEmpty() ? _dir.path() : target == "<none>" ? QString() : path(target);
        ZipFile zip;
        QVERIFY(!zip.openWrite(where));
        // After a failed openWrite the object counts as not open, so add and finalize fail too
        // instead of writing elsewhere.
        QVERIFY(!zip.add("project.json", "{}"));
        QVERIFY(!zip.finalize());
        QVERIFY(leftovers(_dir.path()).isEmpty());
    }

    // A write that fails part-way (the file size limit stops the temporary
    // file) leaves the previous file byte for byte and removes the
    // temporary file.
    void failedWriteKeepsPreviousFile()
    {
        const QByteArray previous = randomBytes(3000, 5);
        QVERIFY(writeBytes(path("p.quorvane"), previous));

        bool opened = false;
        bool added = false;
        // Starts as true so that the later check for false cannot pass merely because the lambda
        // never ran.
        bool finished = true;
        // The checks come after the call because a failing QVERIFY inside the lambda would return
        // from the lambda only.
        QVERIFY(withFileSizeLimit(8192, [&] {
            ZipFile zip;
            opened = zip.openWrite(path("p.quorvane"));
            // 100,000 random bytes cannot be deflated to 8,192, so the limit is sure to be hit.
            // The checks below expect add to succeed and the failure to surface in finalize.
            added = opened && zip.add("noise", randomBytes(100000, 9));
            finished = added && zip.finalize();
        }));
        QVERIFY(opened);
        QVERIFY(added);
        QVERIFY(!finished);
        QCOMPARE(fileBytes(path("p.quorvane")), previous);
        QCOMPARE(leftovers(_dir.path()), QStringList { "p.quorvane" });
    }

    void replacesTargetKeepingPermissions()
    {
        QVERIFY(writeBytes(path("p.quorvane"), "old"));
        const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path("p.quorvane"), permissions));
        QVERIFY(writeArchive(path("p.quorvane"), { { "project.json", text(100) } }));
        // Qt also reports flags for the current user, which were not set above. The mask keeps
        // just the nine owner, group and other bits for the comparison.
        const QFile::Permissions mask = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
            | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
            | QFile::ExeOther;
        QCOMPARE(QFile::permissions(path("p.quorvane")) & mask, permissions);
        ZipFile zip;
        QVERIFY(zip.openRead(path("p.quorvane")));
        QCOMPARE(zip.read("project.json"), text(100));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestZipFile)
#include "tst_zipfile.moc"
