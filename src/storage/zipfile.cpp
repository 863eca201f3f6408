#include "storage/zipfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <ctime>
#include <utility>

namespace {

constexpr qint64 EndRecordSize = 22;
constexpr qint64 CentralHeaderSize = 46;
constexpr qint64 Zip64LocatorSize = 20;
constexpr qint64 Zip64EndRecordSize = 56;
constexpr qint64 CopyChunk = 256 * 1024;

quint64 littleEndian(const char* data, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(data[i]);
    return value;
}

// Looks at the end-of-central-directory records before the zip library sees
// the file, so that an archive claiming an absurd number of entries or a
// central directory larger than the file is refused before anything is
// allocated for it.
bool plausibleArchive(QFile& file)
{
    const qint64 size = file.size();
    if (size < EndRecordSize)
        return false;
    const qint64 tailSize = qMin(size, EndRecordSize + 0xFFFF + Zip64LocatorSize);
    if (!file.seek(size - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        return false;
    const char* data = tail.constData();

    for (qint64 at = tailSize - EndRecordSize; at >= 0; --at) {
        if (data[at] != 'P' || data[at + 1] != 'K' || data[at + 2] != 5 || data[at + 3] != 6)
            continue;
        const qint64 commentLength = qint64(littleEndian(data + at + 20, 2));
        if (at + EndRecordSize + commentLength > tailSize)
            continue;
        quint64 entries = littleEndian(data + at + 10, 2);
        quint64 directorySize = littleEndian(data + at + 12, 4);
        const bool bigFields = directorySize == 0xFFFFFFFFu || littleEndian(data + at + 16, 4) == 0xFFFFFFFFu;
        const qint64 locator = at - Zip64LocatorSize;
        const bool hasLocator = locator >= 0 && data[locator] == 'P' && data[locator + 1] == 'K'
            && data[locator + 2] == 6 && data[locator + 3] == 7;
        // An entry count of 0xFFFF without a zip64 locator is an archive of
        // exactly 65,535 entries (the zip library writes those that way).
        if (bigFields && !hasLocator)
            return false;
        if ((bigFields || entries == 0xFFFF) && hasLocator) {
            const quint64 recordOffset = littleEndian(data + locator + 8, 8);
            if (recordOffset > quint64(size - Zip64EndRecordSize) || !file.seek(qint64(recordOffset)))
                return false;
            const QByteArray record = file.read(Zip64EndRecordSize);
            if (record.size() != Zip64EndRecordSize || !record.startsWith(QByteArray("PK\x06\x06", 4)))
                return false;
            entries = littleEndian(record.constData() + 32, 8);
            directorySize = littleEndian(record.constData() + 40, 8);
        }
        if (entries > quint64(ZipFile::MaxEntries) || directorySize > quint64(size))
            return false;
        return entries * CentralHeaderSize <= directorySize;
    }
    return false;
}

} // namespace

ZipFile::ZipFile(QObject* parent)
    : QObject(parent)
{ }

ZipFile::~ZipFile()
{
    discard();
}

void ZipFile::discard()
{
    if (_archive) {
        zip_discard(_archive);
        _archive = nullptr;
    }
    if (_buffer) {
        zip_source_free(_buffer);
        _buffer = nullptr;
    }
    _pending.clear();
    if (_target) {
        // Never committed, so the temporary file goes and the target stays.
        _target->cancelWriting();
        _target.reset();
    }
    if (_mode != Mode::NotOpen)
        _mode = Mode::Closed;
}

bool ZipFile::openRead(const QString& path)
{
    if (_mode != Mode::NotOpen)
        return false;
    // Only a regular file: opening a FIFO or a device would block or never end.
    if (!QFileInfo(path).isFile())
        return false;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !plausibleArchive(file))
            return false;
    }
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return false;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    if (entries < 0 || entries > MaxEntries) {
        zip_discard(archive);
        return false;
    }
    _archive = archive;
    _mode = Mode::Reading;
    return true;
}

QByteArray ZipFile::read(const QString& name)
{
    if (_mode != Mode::Reading || !_archive)
        return {};
    const QByteArray rawName = name.toUtf8();
    if (rawName.isEmpty() || rawName.contains('\0'))
        return {};
    // Case-sensitive and exact; the library's name table makes this one
    // lookup rather than a scan. Our names are ASCII, which no name
    // translation changes.
    const zip_int64_t index = zip_name_locate(_archive, rawName.constData(), 0);
    if (index < 0)
        return {};

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(_archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        _readError = true;
        return {};
    }
    const qint64 limit = _entryLimits.value(name, _defaultEntryLimit);
    if (stat.size > quint64(qMax<qint64>(limit, 0))
        || stat.size > quint64(qMax<qint64>(_totalLimit - _bytesRead, 0))) {
        _readError = true;
        return {};
    }

    zip_file_t* entry = zip_fopen_index(_archive, zip_uint64_t(index), 0);
    if (!entry) {
        _readError = true;
        return {};
    }
    const qint64 size = qint64(stat.size);
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    bool ok = true;
    while (done < size) {
        const zip_int64_t got = zip_fread(entry, bytes.data() + done, zip_uint64_t(size - done));
        if (got <= 0) {
            ok = false;
            break;
        }
        done += got;
    }
    // Reading on to the end makes the library compare the CRC-32 and the
    // size; any byte past the recorded size means the entry is damaged.
    if (ok) {
        char extra = 0;
        ok = zip_fread(entry, &extra, 1) == 0;
    }
    if (zip_fclose(entry) != 0)
        ok = false;
    if (!ok) {
        _readError = true;
        return {};
    }
    _bytesRead += size;
    return bytes;
}

bool ZipFile::openWrite(const QString& path)
{
    if (_mode != Mode::NotOpen || path.isEmpty())
        return false;
    // Creating the temporary file now proves that the target's folder takes
    // the new file before any work is done; the target itself stays as it is.
    auto target = std::make_unique<QSaveFile>(path);
    if (!target->open(QIODevice::WriteOnly))
        return false;

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        zip_error_fini(&error);
        target->cancelWriting();
        return false;
    }
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(buffer);
        target->cancelWriting();
        return false;
    }
    // Keep the buffer past zip_close so that its bytes can be copied out.
    zip_source_keep(buffer);
    _buffer = buffer;
    _archive = archive;
    _target = std::move(target);
    _mode = Mode::Writing;
    return true;
}

bool ZipFile::add(const QString& name, const QByteArray& bytes)
{
    if (_mode != Mode::Writing || !_archive)
        return false;
    // An archive with more entries would be refused when read back.
    if (zip_get_num_entries(_archive, 0) >= MaxEntries)
        return false;
    const QByteArray rawName = name.toUtf8();
    if (rawName.isEmpty() || rawName.contains('\0'))
        return false;
    // The library reads the bytes when the archive is written; _pending keeps
    // them alive until then.
    zip_source_t* source = zip_source_buffer(_archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source)
        return false;
    const zip_int64_t index = zip_file_add(_archive, rawName.constData(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    const bool stored = bytes.size() < 4;
    if (zip_set_file_compression(_archive, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 stored ? 0 : 9)
            != 0
        || zip_file_set_mtime(_archive, zip_uint64_t(index), std::time(nullptr), 0) != 0) {
        zip_delete(_archive, zip_uint64_t(index));
        return false;
    }
    _pending.append(bytes);
    return true;
}

bool ZipFile::finalize(const std::function<bool()>& beforeReplace)
{
    if (_mode == Mode::Reading) {
        discard();
        return true;
    }
    if (_mode != Mode::Writing || !_archive)
        return false;

    const bool empty = zip_get_num_entries(_archive, 0) == 0;
    zip_t* archive = std::exchange(_archive, nullptr);
    bool ok = zip_close(archive) == 0;
    if (!ok)
        zip_discard(archive);
    _pending.clear();

    if (ok && empty) {
        // The library removes an archive without entries; a valid empty
        // archive is just its end record.
        QByteArray end(EndRecordSize, '\0');
        end.replace(0, 4, QByteArray("PK\x05\x06", 4));
        ok = _target->write(end) == end.size();
    } else if (ok) {
        ok = zip_source_open(_buffer) == 0;
        if (ok) {
            QByteArray chunk(CopyChunk, Qt::Uninitialized);
            for (;;) {
                const zip_int64_t got = zip_source_read(_buffer, chunk.data(), zip_uint64_t(chunk.size()));
                if (got < 0) {
                    ok = false;
                    break;
                }
                if (got == 0)
                    break;
                if (_target->write(chunk.constData(), got) != got) {
                    ok = false;
                    break;
                }
            }
            zip_source_close(_buffer);
        }
    }
    zip_source_free(_buffer);
    _buffer = nullptr;

    if (ok)
        ok = _target->flush() && _target->error() == QFileDevice::NoError;
    if (ok && beforeReplace)
        ok = beforeReplace();
    if (ok)
        ok = _target->commit();
    else
        _target->cancelWriting();
    _target.reset();
    _mode = Mode::Closed;
    return ok;
}

void ZipFile::setEntryLimit(const QString& name, qint64 maxBytes)
{
    _entryLimits.insert(name, maxBytes);
}
