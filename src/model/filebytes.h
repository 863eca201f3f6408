#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstring>

class QIODevice;

// A file's bytes as its layout reads them: all of them in memory, or read
// from the file's device a window at a time, where they are not in memory:
// no more of the file is held than a window, and none of it is mapped,
// which costs the system more than reading it. A layout reads its file
// mostly forwards, a few bytes at a time.
class FileBytes
{
public:
    // The most bytes asked for at once.
    static constexpr qint64 WindowBytes = 64 * 1024;

    explicit FileBytes(QByteArrayView bytes)
        : _size(bytes.size())
        , _data(reinterpret_cast<const uchar*>(bytes.data()))
        , _length(bytes.size())
    { }
    FileBytes(QIODevice* device, qint64 size)
        : _device(device)
        , _size(size)
    { }

    qint64 size() const { return _size; }
    bool inMemory() const { return !_device; }
    // The `count` bytes from `at`, no more than a window's, which lie in
    // the file; valid until bytes outside the window are asked for. Bytes a
    // device no longer gives (a file cut since its size was taken) read as
    // 0.
    const uchar* at(qint64 at, qint64 count)
    {
        if (at < _start || at + count > _start + _length)
            fill(at);
        return _data + (at - _start);
    }
    // Where the first `byte` at or after `from` is; -1 where none is.
    qint64 indexOf(uchar byte, qint64 from)
    {
        for (; from < _size; from = _start + _length) {
            if (from < _start || from >= _start + _length)
                fill(from);
            const uchar* start = _data + (from - _start);
            if (const void* found = std::memchr(start, byte, size_t(_start + _length - from)))
                return from + (static_cast<const uchar*>(found) - start);
        }
        return -1;
    }

private:
    // Reads the window that starts at `at`.
    void fill(qint64 at);

    QIODevice* _device = nullptr;
    qint64 _size = 0;
    QByteArray _window;
    const uchar* _data = nullptr;
    qint64 _start = 0;
    qint64 _length = 0;
};
