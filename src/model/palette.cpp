/*
 * Keeps 256 colours as 16-bit words and converts between them and 8-bit channels through one
 * shared table of eight levels. Colours come in through setColour, words through setEntry and
 * setEntries, and files through importData, which ends in setEntries. Each of these acts only on a
 * real difference, and then stores it, drops the cached colour table and signals, in that order.
 * Colours going out are decoded from the words by colour, which the colour lists are built on.
 */
#include "model/palette.h"

#include "model/datafile.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

constexpr int PaletteFileSize = Palette::EntryCount * 2;

struct LevelTable
{
    int channel[8];
    uchar nearest[256]; // level whose channel value is nearest to each 8-bit value

    LevelTable()
    {
        // Single precision on purpose: these are the values every stored
        // project and exported image has been drawn with.
        for (int c = 0; c < 8; ++c)
            channel[c] = int(std::ceil(float(c) / 7.0f * 255.0f));
        // Snapping to the values a level reads as makes every colour the Next
        // shows convert to itself; a tie keeps the lower level.
        int level = 0;
        for (int v = 0; v < 256; ++v) {
            // Both v and the levels rise, so the level carries over from one v to the next.
            // Between 37 and 73, v = 55 is 18 from each and stays at level 1; 56 moves to level 2.
            while (level < 7 && channel[level + 1] - v < v - channel[level])
                ++level;
            nearest[v] = uchar(level);
        }
    }
};

const LevelTable& levelTable()
{
    static const LevelTable table;
    return table;
}

bool isNplFile(const QString& fileName)
{
    return fileName.toLower().endsWith(QLatin1String(".npl"));
}

} // namespace

Palette::Palette(QObject* parent)
    : QObject(parent)
    , _id(QUuid::createUuid())
    , _name(QStringLiteral("untitled"))
{
    // The array has no initialiser of its own, so without this the words would be indeterminate. A
    // new palette is all black, not the default one.
    _entries.fill(0);
}

Palette::~Palette() = default;

int Palette::levelToChannel(int level)
{
    // The mask keeps the lookup inside the table by wrapping, not clamping: 8 reads as level 0.
    return levelTable().channel[level & 7];
}

QColor Palette::colour(int index) const
{
    const ushort w = entry(index);
    const int r = (w >> 13) & 7;
    const int g = (w >> 10) & 7;
    // Blue's upper two bits end the high byte and its lowest is bit 0: 0xE301 gives red 7, green
    // 0, blue 7.
    const int b = (((w >> 8) & 3) << 1) | (w & 1);
    QColor c(levelToChannel(r), levelToChannel(g), levelToChannel(b));
    // With no transparent entry the index is -1, which an out-of-range request for -1 would
    // otherwise match.
    if (index >= 0 && index == _transparencyIndex)
        c.setAlpha(0);
    return c;
}

int Palette::nearestLevel(int channel)
{
    return levelTable().nearest[channel & 0xFF];
}

QColor Palette::nearestColour(const QColor& colour)
{
    const LevelTable& t = levelTable();
    const QRgb rgb = colour.rgb();
    return QColor(t.channel[t.nearest[qRed(rgb)]], t.channel[t.nearest[qGreen(rgb)]],
                  t.channel[t.nearest[qBlue(rgb)]]);
}

void Palette::setColour(int index, QColor colour)
{
    setColour(index, colour, false);
}

void Palette::setColour(int index, QColor colour, bool priority)
{
    if (index < 0 || index >= EntryCount)
        return;
    const QRgb rgb = colour.rgb();
    const int red = nearestLevel(qRed(rgb));
    const int green = nearestLevel(qGreen(rgb));
    const int blue = nearestLevel(qBlue(rgb));
    const QColor c(levelToChannel(red), levelToChannel(green), levelToChannel(blue));
    // Levels 7, 0, 4 give a high byte of 0xE2 and a low byte of 0, or 0x80 with priority.
    const int high = (red << 5) | (green << 2) | (blue >> 1);
    const int low = (priority ? 0x80 : 0) | (blue & 1);
    const ushort word = ushort((high << 8) | low);
    // Compared after snapping, so a colour that lands on the stored levels with the same priority
    // signals nothing.
    if (word == _entries[index])
        return;
    const ushort before = _entries[index];
    _entries[index] = word;
    // Dropped before the signals, so a slot that asks for colourTable gets the new colours.
    _colourTable = QList<QRgb>();
    emit colourChanged(index, c, priority);
    // Sent from here alone: setEntry and setEntries change words without it.
    emit colourEdited(index, before, word);
}

QList<QColor> Palette::colours() const
{
    QList<QColor> result;
    result.reserve(EntryCount);
    for (int i = 0; i < EntryCount; ++i)
        result.append(colour(i));
    return result;
}

QList<QRgb> Palette::colourTable() const
{
    // Filled on first request after a change. Lists handed out earlier keep their contents, as a
    // change replaces this one instead of editing it.
    if (_colourTable.isEmpty()) {
        _colourTable.reserve(EntryCount);
        for (int i = 0; i < EntryCount; ++i)
            _colourTable.append(colour(i).rgb());
    }
    return _colourTable;
}

ushort Palette::entry(int index) const
{
    if (index < 0 || index >= EntryCount)
        return 0;
    return _entries[index];
}

void Palette::setEntries(const Entries& entries)
{
    if (entries == _entries)
        return;
    _entries = entries;
    _colourTable = QList<QRgb>();
    emit entriesChanged();
}

void Palette::setEntry(int index, ushort word)
{
    if (index < 0 || index >= EntryCount || _entries[index] == word)
        return;
    _entries[index] = word;
    _colourTable = QList<QRgb>();
    emit colourChanged(index, colour(index), (word & 0x80) != 0);
}

ushort Palette::defaultEntry(int index)
{
    const int i = index & 0xFF;
    // Blue can thus only be level 0, 3, 5 or 7: index 2 gives 0x0201, blue 5.
    return ushort((i << 8) | ((i & 3) ? 1 : 0));
}

const Palette::Entries& Palette::defaultEntries()
{
    static const Entries entries = [] {
        Entries e;
        for (int i = 0; i < EntryCount; ++i)
            e[i] = defaultEntry(i);
        return e;
    }();
    return entries;
}

void Palette::setName(QString name)
{
    if (name == _name)
        return;
    _name = name;
    emit nameChanged(_name);
}

bool Palette::exportData(QString fileName) const
{
    QByteArray data;
    data.reserve(PaletteFileSize + 1);
    for (const ushort word : _entries) {
        data.append(char(word >> 8));
        data.append(char(word & 0xFF));
    }
    if (isNplFile(fileName))
        data.append('\0');

    return DataFile::write(fileName, data);
}

bool Palette::importData(QString fileName)
{
    // The size must match exactly: 513 bytes for .npl, whose last byte is never read, otherwise
    // 512.
    const qint64 expected = isNplFile(fileName) ? PaletteFileSize + 1 : PaletteFileSize;
    if (QFileInfo(fileName).size() != expected)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.read(PaletteFileSize);
    // The file may have shrunk since its size was checked.
    if (data.size() < PaletteFileSize)
        return false;
    // Unsigned, since a signed byte of 0x80 or more would spread its sign over the high half of
    // the word.
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    Entries read;
    for (int i = 0; i < EntryCount; ++i)
        read[size_t(i)] = ushort((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    // Reached only with all words read, so a failed import leaves the palette as it was.
    setEntries(read);
    return true;
}
