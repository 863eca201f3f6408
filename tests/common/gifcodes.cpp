#include "common/gifcodes.h"

#include <QHash>

namespace {

// Codes of `width` bits packed from the least significant bit on, as GIF
// image data holds them.
class CodePacker
{
public:
    void put(int code, int width)
    {
        _pending |= quint32(code) << _bits;
        for (_bits += width; _bits >= 8; _bits -= 8, _pending >>= 8)
            _bytes.append(char(_pending & 0xFF));
    }
    QByteArray bytes() const { return _bits > 0 ? _bytes + char(_pending & 0xFF) : _bytes; }

private:
    QByteArray _bytes;
    quint32 _pending = 0;
    int _bits = 0;
};

} // namespace

// The indexes coded two bits a root, each pixel after a clear code, so that
// codes stay three bits wide.
QByteArray GifCodes::pixelByPixel(const QList<int>& indexes)
{
    CodePacker codes;
    for (const int index : indexes) {
        codes.put(4, 3);
        codes.put(index, 3);
    }
    codes.put(5, 3);
    return codes.bytes();
}

// The indexes LZW-coded as GIF writers code them: the longest string of
// indexes already in the table, then that string and the next index added
// as a new code; codes a bit wider once the table has grown past what they
// held.
QByteArray GifCodes::byStrings(const QList<int>& indexes)
{
    constexpr int Root = 2, Clear = 1 << Root;
    CodePacker codes;
    int width = Root + 1;
    QHash<int, int> table; // string code * 256 + next index -> code
    int next = Clear + 2;
    codes.put(Clear, width);
    int string = indexes.value(0);
    for (qsizetype i = 1; i < indexes.size(); ++i) {
        const int key = string * 256 + indexes.at(i);
        if (table.contains(key)) {
            string = table.value(key);
            continue;
        }
        codes.put(string, width);
        table.insert(key, next);
        if (next++ == 1 << width)
            ++width;
        string = indexes.at(i);
    }
    codes.put(string, width);
    codes.put(Clear + 1, width);
    return codes.bytes();
}
