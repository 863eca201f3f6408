#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSaveFile;
struct zip;
struct zip_source;

// One zip archive, read from a file or written to a file, for the length of
// one load or one save.
//
// Writing never touches the target until the archive is complete: openWrite
// creates a temporary file beside the target (so an unusable path is noticed
// before any work), the entries are compressed when the archive is finished,
// and only a completely written and flushed archive replaces the target, by
// one rename. An archive that is not finished is discarded, never completed
// behind the caller's back.
//
// Reading is bounded: an entry whose recorded size is over its limit, whose
// data runs past its recorded size or whose CRC-32 does not match is refused
// before or while it is read, and the archive remembers that it is damaged.
class ZipFile : public QObject
{
    Q_OBJECT

public:
    // Limits for reading; they keep a forged archive from making us allocate
    // absurd amounts of memory.
    static constexpr qint64 DefaultEntryLimit = qint64(256) * 1024 * 1024;
    static constexpr qint64 TotalReadLimit = qint64(1024) * 1024 * 1024;
    static constexpr qint64 MaxEntries = 65535;

    explicit ZipFile(QObject* parent = nullptr);
    ~ZipFile() override;

    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    bool openRead(const QString& path);
    QByteArray read(const QString& name);

    bool openWrite(const QString& path);
    bool add(const QString& name, const QByteArray& bytes);
    // Compresses and writes the archive, then puts it in place of the target.
    // beforeReplace, when given, runs once the new archive is completely
    // written and flushed, just before it replaces the target; a false result
    // discards the new archive and leaves the target as it was.
    bool finalize(const std::function<bool()>& beforeReplace = {});

    // Reading limits: for one entry of this exact name, for any other entry,
    // and for all that one archive hands out.
    void setEntryLimit(const QString& name, qint64 maxBytes);
    void setDefaultEntryLimit(qint64 maxBytes) { _defaultEntryLimit = maxBytes; }
    void setTotalLimit(qint64 maxBytes) { _totalLimit = maxBytes; }
    // True once a read met a damaged, oversized or inconsistent entry (as
    // opposed to a missing one).
    bool hasReadError() const { return _readError; }
    // Bytes handed out by read() so far.
    qint64 bytesRead() const { return _bytesRead; }

private:
    enum class Mode { NotOpen, Reading, Writing, Closed };

    void discard();

    zip* _archive = nullptr;
    zip_source* _buffer = nullptr;
    std::unique_ptr<QSaveFile> _target;
    QList<QByteArray> _pending;
    QHash<QString, qint64> _entryLimits;
    qint64 _defaultEntryLimit = DefaultEntryLimit;
    qint64 _totalLimit = TotalReadLimit;
    Mode _mode = Mode::NotOpen;
    qint64 _bytesRead = 0;
    bool _readError = false;
};
