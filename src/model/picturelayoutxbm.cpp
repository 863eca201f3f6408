// Picture layout: X bitmaps, whose values are found and decoded in one pass.
#include "model/picturelayout.h"
#include "model/picturelayoutparts.h"

#include <QtAlgorithms>
#include <QtEndian>

#include <array>
#include <cctype>
#include <climits>
#include <cstring>

namespace {

// The bytes of the word that are 0, each marked by its top bit alone.
quint64 zeroBytes(quint64 word)
{
    constexpr quint64 Low7 = 0x7F7F7F7F7F7F7F7Fu;
    return ~(((word & Low7) + Low7) | word | Low7);
}

// The value of every character as a hexadecimal digit; -1 for one that is
// none.
constexpr std::array<qint8, 256> HexDigits = [] {
    std::array<qint8, 256> values {};
    for (qint8& value : values)
        value = -1;
    for (int digit = 0; digit < 10; ++digit)
        values[size_t('0' + digit)] = qint8(digit);
    for (int digit = 0; digit < 6; ++digit)
        values[size_t('a' + digit)] = values[size_t('A' + digit)] = qint8(10 + digit);
    return values;
}();

// Whether the text holds the word as a whole, not as part of a name.
bool holdsWord(QByteArrayView text, QByteArrayView word)
{
    const auto partOfName = [&](qint64 at) {
        return at >= 0 && at < text.size() && (std::isalnum(uchar(text[at])) || text[at] == '_');
    };
    for (qint64 at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))
        if (!partOfName(at - 1) && !partOfName(at + word.size()))
            return true;
    return false;
}

// One "#define name value" line of an X bitmap's header, as the reader
// takes it: the value after the name, and nothing but white space after the
// value; -1 for any other line.
qint64 xbmDefine(QByteArrayView line)
{
    constexpr QByteArrayView Define("#define");
    if (!line.startsWith(Define))
        return -1;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto inName = [](char c) { return std::isalnum(uchar(c)) || c == '_' || c == '.'; };
    qint64 at = Define.size();
    while (at < line.size() && blank(line[at]))
        ++at;
    while (at < line.size() && inName(line[at]))
        ++at;
    while (at < line.size() && blank(line[at]))
        ++at;
    qint64 value = -1;
    for (; at < line.size() && std::isdigit(uchar(line[at])); ++at) {
        value = (value < 0 ? 0 : value * 10) + (line[at] - '0');
        if (value > INT_MAX)
            return -1;
    }
    for (; at < line.size(); ++at)
        if (!std::isspace(uchar(line[at])))
            return -1;
    return value;
}

// The size an X bitmap's header gives: lines up to the first that opens
// with '#' passed over, as the reader does within the file's first 4 kB,
// then the width on that line and the height on the next. Invalid where
// the header is not that; the reader reads no larger side than 32767.
QSize xbmSize(QByteArrayView bytes)
{
    constexpr qint64 HeaderLimit = 4096;
    constexpr qint64 LargestSide = 32767;
    const auto lineAt = [&](qint64 at) {
        const qint64 end = bytes.indexOf('\n', at);
        return bytes.sliced(at, (end < 0 ? bytes.size() : end) - at);
    };
    qint64 at = 0;
    while (at < bytes.size() && at < HeaderLimit && bytes[at] != '#') {
        const qint64 end = bytes.indexOf('\n', at);
        if (end < 0)
            return QSize();
        at = end + 1;
    }
    if (at >= bytes.size() || at >= HeaderLimit)
        return QSize();
    const QByteArrayView widthLine = lineAt(at);
    const qint64 width = xbmDefine(widthLine);
    const qint64 next = at + widthLine.size() + 1;
    const qint64 height = next < bytes.size() ? xbmDefine(lineAt(next)) : -1;
    if (width <= 0 || width > LargestSide || height <= 0 || height > LargestSide)
        return QSize();
    return QSize(int(width), int(height));
}

// Where the comment that opens at `at` ends; `at` where none opens there.
// One left open runs to the end.
qint64 afterComment(QByteArrayView bytes, qint64 at)
{
    if (at + 1 >= bytes.size() || bytes[at] != '/')
        return at;
    if (bytes[at + 1] == '/') {
        const qint64 end = bytes.indexOf('\n', at);
        return end < 0 ? bytes.size() : end;
    }
    if (bytes[at + 1] != '*')
        return at;
    const qint64 end = bytes.indexOf("*/", at + 2);
    return end < 0 ? bytes.size() : end + 2;
}

// The text from `from` up to the first `stop` outside a comment, each
// comment in it a space; *at: where that `stop` is, or the end.
QByteArray codeUpTo(QByteArrayView bytes, qint64 from, char stop, qint64* at)
{
    QByteArray code;
    qint64 i = from;
    while (i < bytes.size() && bytes[i] != stop) {
        const qint64 next = afterComment(bytes, i);
        if (next > i) {
            code.append(' ');
            i = next;
        } else {
            code.append(bytes[i++]);
        }
    }
    *at = i;
    return code;
}

// The declaration that ends the code before an X bitmap's opening brace:
// what follows the last preprocessor line and the last statement.
QByteArrayView declaration(QByteArrayView code)
{
    qint64 start = code.lastIndexOf(';') + 1;
    for (qint64 line = code.lastIndexOf('#'); line >= start;
         line = line > 0 ? code.lastIndexOf('#', line - 1) : -1) {
        const qint64 opening = code.lastIndexOf('\n', line) + 1;
        if (code.sliced(opening, line - opening).trimmed().isEmpty()) {
            const qint64 end = code.indexOf('\n', line);
            start = end < 0 ? code.size() : end + 1;
            break;
        }
    }
    return code.sliced(start);
}

// Whether the byte is an x of either case: C and X's own bitmap reader take
// 0X as 0x, though the image reader finds only the latter.
bool isX(char c)
{
    return (c | 0x20) == 'x';
}

// The hex values of the array, from `body`'s first byte, the opening brace,
// on, as the reader takes them: the two digits after every 0x or 0X, each
// looked for after the last one's 0x, so that every x after a 0 opens one;
// no more than `needed`, a value at the very end without both its digits
// left out. *allHex: false once a digit is none.
qint64 hexValues(QByteArrayView body, char* value, qint64 needed, bool* allHex)
{
    const char* data = body.data();
    const qint64 end = body.size();
    qint64 count = 0;
    int digits = 0; // negative once a digit is none
    const auto put = [&](qint64 x) {
        const int high = HexDigits[uchar(data[x + 1])];
        const int low = HexDigits[uchar(data[x + 2])];
        digits |= high | low;
        value[count++] = char((high & 0xF) << 4 | (low & 0xF));
    };
    // Whether to look on after the x at `at`.
    const auto take = [&](qint64 at) {
        if (data[at - 1] != '0')
            return true;
        if (at + 3 > end)
            return false;
        put(at);
        return count < needed;
    };
    // The x found eight bytes at a time, the first byte lowest: the values
    // lie a few bytes apart, closer than a call to memchr pays for. With the
    // bit that tells a letter's case set, an X reads as an x, and no other
    // byte does.
    constexpr quint64 Lower = 0x2020202020202020u;
    constexpr quint64 Xs = 0x7878787878787878u;
    qint64 at = 1;
    // While a word's x's cannot take the last value, nor their digits run
    // past the end, each is taken without a check of either.
    for (; at + 16 <= end && count + 8 <= needed; at += 8) {
        const quint64 word = qFromLittleEndian<quint64>(data + at);
        for (quint64 xs = zeroBytes((word | Lower) ^ Xs); xs; xs &= xs - 1) {
            const qint64 x = at + qCountTrailingZeroBits(xs) / 8;
            if (data[x - 1] == '0')
                put(x);
        }
    }
    bool more = count < needed;
    for (; more && at + 8 <= end; at += 8) {
        const quint64 word = qFromLittleEndian<quint64>(data + at);
        for (quint64 xs = zeroBytes((word | Lower) ^ Xs); more && xs; xs &= xs - 1)
            more = take(at + qCountTrailingZeroBits(xs) / 8);
    }
    for (; more && at < end; ++at)
        more = !isX(data[at]) || take(at);
    *allHex = digits >= 0;
    return count;
}

// The picture's lines, `lineBytes` each, as they were taken one after
// another from its first byte, each moved to its place, the last first,
// and the bytes after it cleared.
void spreadLines(QImage& picture, qsizetype lineBytes)
{
    uchar* bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    for (int y = picture.height() - 1; y >= 0; --y) {
        uchar* line = bits + y * bytesPerLine;
        if (bytesPerLine != lineBytes)
            std::memmove(line, bits + y * lineBytes, size_t(lineBytes));
        std::memset(line + lineBytes, 0, size_t(bytesPerLine - lineBytes));
    }
}

// XBM: one byte written as 0x.. or 0X.. for every eight pixels of a line,
// every line, in the array the declaration opens, its comments passed over.
// The reader takes the 16-bit words of an X10 bitmap a byte each, from
// their first two digits, and refuses a value that is not hex; it finds no
// value written 0X, and such a bitmap is made from its values alone, as
// the file writes them, like any other. Its size comes
// from the header, which the reader reads only by decoding the whole
// picture, or else as the reader announces it.
} // namespace

PictureLayout PictureLayout::xbm(QByteArrayView bytes, const QSize& announced)
{
    PictureLayout found;
    QSize size = xbmSize(bytes);
    if (!size.isValid())
        size = announced;
    if (size.isEmpty())
        return found;
    qint64 brace = 0;
    const QByteArray code = codeUpTo(bytes, 0, '{', &brace);
    if (brace < bytes.size() && holdsWord(declaration(code), "short")) {
        found._readable = false;
        return found;
    }
    found._size = size;
    found._format = QImage::Format_MonoLSB;
    // The values start two bytes apart at the least: a file too short for
    // them all is cut, and no more are kept than it can hold.
    const qint64 needed = qint64((size.width() + 7) / 8) * size.height();
    if (brace >= bytes.size() || needed > (bytes.size() - brace) / 2) {
        found._whole = false;
        return found;
    }
    // The array up to its closing brace; one with comments read from a copy
    // without them.
    QByteArrayView body = bytes.sliced(brace);
    QByteArray uncommented;
    if (body.contains('/')) {
        qint64 close = 0;
        uncommented = '{' + codeUpTo(bytes, brace + 1, '}', &close);
        body = uncommented;
    } else if (const qint64 close = body.indexOf('}'); close >= 0) {
        body = body.first(close + 1);
    }
    // The values are taken straight into the picture they make, one line's
    // after another's, then moved apart to its lines.
    QImage picture(size, QImage::Format_MonoLSB);
    if (picture.isNull() || picture.depth() != 1)
        return found;
    bool allHex = true;
    found._whole = hexValues(body, reinterpret_cast<char*>(picture.bits()), needed, &allHex) >= needed;
    if (!allHex) {
        found._readable = false;
    } else if (found._whole) {
        spreadLines(picture, (size.width() + 7) / 8);
        // A set bit is black, as the reader's table has it.
        picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        found._pixels = PictureLayoutParts::madePixels(Pixels::Hex, 1, picture);
    }
    return found;
}
