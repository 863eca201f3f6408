#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <array>

// One Next palette: 256 entries of 9-bit colour with a priority flag, kept as
// the 16-bit words the hardware takes (high byte RRRGGGBB, low byte priority in
// bit 7 and the lowest blue bit in bit 0).
class Palette : public QObject
{
    Q_OBJECT

public:
    static constexpr int EntryCount = 256;
    using Entries = std::array<ushort, EntryCount>;

    explicit Palette(QObject* parent = nullptr);
    ~Palette() override;

    QUuid id() const { return _id; }
    void setId(const QUuid& id) { _id = id; }
    QString name() const { return _name; }

    int transparencyIndex() const { return _transparencyIndex; }
    void setTransparencyIndex(int index)
    {
        _transparencyIndex = index;
        _colourTable = QList<QRgb>();
    }

    // Entry as a colour; alpha 0 at the transparency index. An index outside
    // 0..255 reads as an entry of 0.
    QColor colour(int index) const;
    // Snaps each channel to the nearest value a level reads as (0, 37, ...
    // 255), so every colour the Next shows comes back unchanged; always opaque.
    static QColor nearestColour(const QColor& colour);
    // The 3-bit level whose channel value is nearest to an 8-bit channel value;
    // a tie keeps the lower level.
    static int nearestLevel(int channel);
    // As the slot, with the priority flag cleared.
    void setColour(int index, QColor colour);

    QList<QColor> colours() const;
    QList<QRgb> colourTable() const;

    ushort entry(int index) const;
    void setEntry(int index, ushort word);

    // All 256 words at once (readers, clones, imports); entriesChanged when
    // any of them differs, so whatever draws through the palette follows.
    const Entries& entries() const { return _entries; }
    void setEntries(const Entries& entries);

    // Calls f in context after every change of the entries: one entry
    // (colourChanged) or any number at once (entriesChanged).
    template<typename Functor>
    static void onEntriesChanged(const Palette* palette, const QObject* context, Functor f)
    {
        connect(palette, &Palette::colourChanged, context, f);
        connect(palette, &Palette::entriesChanged, context, f);
    }

    // The default Next palette: entry i = i << 8, bit 0 set when either of the
    // two blue bits of i is set.
    static ushort defaultEntry(int index);
    static const Entries& defaultEntries();

    // The 8-bit channel value of a 3-bit level (0, 37, 73, ... 255).
    static int levelToChannel(int level);

signals:
    void colourChanged(int index, QColor colour, bool priority);
    void colourEdited(int index, ushort before, ushort after);
    void nameChanged(QString name);
    // Any number of entries changed at once (setEntries, importData); no
    // colourChanged comes with it.
    void entriesChanged();

public slots:
    void setName(QString name);
    void setColour(int index, QColor colour, bool priority);
    bool exportData(QString fileName) const;
    bool importData(QString fileName);

private:
    QUuid _id;
    QString _name;
    Entries _entries;
    int _transparencyIndex = -1;
    // colourTable() as last worked out, shared by every tile given it; empty
    // once an entry or the transparency changes.
    mutable QList<QRgb> _colourTable;
};
