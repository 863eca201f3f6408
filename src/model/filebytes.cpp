/*
 * Moves the window to start at the wanted offset, cut short at the file's end.
 */
#include "model/filebytes.h"

#include <QIODevice>

#include <algorithm>

void FileBytes::fill(qint64 at)
{
    Q_ASSERT(_device);
    _window.resize(WindowBytes);
    const qint64 length = std::min(WindowBytes, _size - at);
    const qint64 read = _device->seek(at) ? _device->read(_window.data(), length) : 0;
    // Zeroes what read() did not fill, which could still hold the previous window's bytes; a
    // result of -1 counts as nothing read.
    std::memset(_window.data() + std::max<qint64>(read, 0), 0,
                size_t(length - std::max<qint64>(read, 0)));
    _data = reinterpret_cast<const uchar*>(_window.constData());
    _start = at;
    _length = length;
}
