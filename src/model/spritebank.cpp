#include "model/spritebank.h"

#include <QImageReader>
#include <QMetaType>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <limits>

#include "model/modeltypes.h"
#include "model/nximage.h"

namespace {

constexpr int S = SpriteBank::SpriteSize;

// Copies rows of one 8-bit indexed image into another, row by row and no more
// than the shorter line of the two, so a sheet of an unexpected width or
// height can never be read or written past its end. Rows outside either image
// are skipped.
void copyRows(const QImage& source, qint64 sourceY, QImage& target, qint64 targetY, qint64 rows)
{
    if (source.isNull() || target.isNull() || rows <= 0)
        return;
    const size_t bytes = size_t(std::min(source.bytesPerLine(), target.bytesPerLine()));
    for (qint64 r = 0; r < rows; ++r) {
        const qint64 sy = sourceY + r;
        const qint64 ty = targetY + r;
        if (sy < 0 || sy >= source.height() || ty < 0 || ty >= target.height())
            continue;
        std::memcpy(target.scanLine(int(ty)), source.constScanLine(int(sy)), bytes);
    }
}

// The sheet as 8-bit indexes. The sheet always is one unless a damaged
// project file brought another format.
QImage asIndexed(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_Indexed8)
        return image;
    return image.convertToFormat(QImage::Format_Indexed8);
}

} // namespace

SpriteBank::SpriteBank(Quorvane::Sprite depth, QObject* parent)
    : QObject(parent)
    , _id(QUuid::createUuid())
    , _depth(depth)
    , _sheet(S, S, QImage::Format_Indexed8)
{
    ModelTypes::registerAll();

    _sheet.fill(0);
    _offsets.resize(1);
    _offsets.fill(0);
    connect(this, &SpriteBank::spriteMoved, this, &SpriteBank::followMove);
}

QList<quint32>& SpriteBank::keys() const
{
    const int count = std::max(spriteCount(), 0);
    if (_keys.size() > count)
        _keys.resize(count);
    while (_keys.size() < count)
        _keys.append(Numbering::newKey());
    return _keys;
}

Numbering SpriteBank::numbering() const
{
    return Numbering(keys());
}

void SpriteBank::followMove(int from, int to)
{
    QList<quint32>& all = keys();
    if (from == to || from < 0 || to < 0 || from >= all.size() || to >= all.size())
        return;
    all.move(from, to);
    numberAnimations();
}

void SpriteBank::setHiddenSprite(quint32 key, const QImage& pixels)
{
    const auto found = _hidden.find(key);
    if (found == _hidden.end())
        return;
    // In the shape sprite() gives, whatever the picture brought.
    QImage sprite = found.value();
    const QImage source = pixels.format() == QImage::Format_Indexed8 ? pixels : asIndexed(pixels);
    for (int y = 0; y < S && y < source.height() && y < sprite.height(); ++y)
        std::memcpy(sprite.scanLine(y), source.constScanLine(y), size_t(std::min({ S, source.width(), sprite.width() })));
    found.value() = sprite;
}

void SpriteBank::setSheet(const QImage& sheet)
{
    _sheet = sheet;
    for (const QPointer<SpriteAnim>& animation : std::as_const(_animations)) {
        if (!animation)
            continue;
        for (const QPointer<AnimationFrame>& frame : animation->frames()) {
            if (frame)
                animation->keyNumberedCells(*frame);
        }
    }
}

void SpriteBank::writeSheet(const QImage& sheet)
{
    // The sprites there now keep their keys; the new ones get theirs.
    keys();
    _sheet = sheet;
}

void SpriteBank::numberAnimations()
{
    for (const QPointer<SpriteAnim>& animation : std::as_const(_animations)) {
        if (animation)
            animation->refreshNumbers();
    }
}

SpriteBank::ShownAnimations SpriteBank::shownAnimations() const
{
    ShownAnimations shown;
    shown.reserve(_animations.size());
    for (const QPointer<SpriteAnim>& animation : _animations) {
        if (animation)
            shown.insert(animation.data(), animation->shownState());
    }
    return shown;
}

void SpriteBank::announceChanged(const ShownAnimations& before)
{
    // Compared before any is announced: a listener may change the bank.
    QList<QPointer<SpriteAnim>> changed;
    QList<bool> resized;
    for (const QPointer<SpriteAnim>& animation : std::as_const(_animations)) {
        if (!animation)
            continue;
        const auto was = before.constFind(animation.data());
        const Animation::ShownState now = animation->shownState();
        if (was != before.cend() && was.value() == now)
            continue;
        changed.append(animation);
        resized.append(was == before.cend() || was.value().size != now.size);
    }
    for (qsizetype i = 0; i < changed.size(); ++i) {
        SpriteAnim* animation = changed.at(i).data();
        if (!animation)
            continue;
        if (resized.at(i))
            emit animation->sizeChanged(animation->size());
        emit animation->contentChanged();
    }
}

void SpriteBank::replaceSprites(const QImage& sheet, const QList<quint32>& keys)
{
    const QList<quint32>& old = this->keys();
    const QSet<quint32> staying(keys.cbegin(), keys.cend());
    for (int number = 0; number < old.size(); ++number) {
        if (!staying.contains(old.at(number)))
            _hidden.insert(old.at(number), sprite(number));
    }
    for (const quint32 key : keys)
        _hidden.remove(key);
    _sheet = sheet;
    _keys = keys;
}

SpriteBank::~SpriteBank() = default;

void SpriteBank::setName(const QString& name)
{
    if (name == _name)
        return;
    _name = name;
    emit nameChanged(_name);
}

void SpriteBank::setPalette(Palette* palette)
{
    if (_palette)
        disconnect(_palette.data(), nullptr, this, nullptr);
    _palette = palette;
    if (palette) {
        connect(palette, &Palette::colourChanged, this, &SpriteBank::updateColour);
        connect(palette, &Palette::entriesChanged, this, [this] { updateColour(0, QColor(), false); });
    }
    updateColour(0, QColor(), false);
}

void SpriteBank::updateColour(int index, QColor colour, bool priority)
{
    Q_UNUSED(index);
    Q_UNUSED(colour);
    Q_UNUSED(priority);
    if (_palette)
        _sheet.setColorTable(_palette->colourTable());
    emit paletteChanged();
}

bool SpriteBank::roomFor(const QSize& picture) const
{
    const qint64 blocks = qint64(picture.width() / S) * (picture.height() / S);
    if (spriteCount() + blocks <= MaxSprites)
        return true;
    qInfo("The picture holds %lld sprites; a sprite bank holds at most %d", static_cast<long long>(blocks),
          MaxSprites);
    return false;
}

QImage SpriteBank::blankSheet(int width, int height) const
{
    QImage sheet(width, height, QImage::Format_Indexed8);
    if (sheet.isNull())
        return sheet;
    sheet.setColorTable(_sheet.colorTable());
    sheet.fill(0);
    return sheet;
}

QImage SpriteBank::sprite(int index) const
{
    QImage result(S, S, QImage::Format_Indexed8);
    result.setColorTable(_sheet.colorTable());
    result.fill(0);
    copyRows(asIndexed(_sheet), qint64(index) * S, result, 0, S);
    return result;
}

void SpriteBank::setImage(int index, QImage image)
{
    // Pixel indexes only exist in an indexed image; any other image writes
    // nothing. Pixels outside either image are skipped.
    const QImage source
        = image.colorCount() > 0 || image.format() == QImage::Format_Indexed8 ? asIndexed(image) : QImage();
    if (!source.isNull() && _sheet.format() != QImage::Format_Indexed8)
        _sheet = asIndexed(_sheet);
    if (!source.isNull() && !_sheet.isNull()) {
        const int columns = std::min({ S, source.width(), _sheet.width() });
        for (int y = 0; y < S && y < source.height(); ++y) {
            const qint64 row = qint64(index) * S + y;
            if (row < 0 || row >= _sheet.height())
                continue;
            std::memcpy(_sheet.scanLine(int(row)), source.constScanLine(y), size_t(std::max(0, columns)));
        }
    }
    emit imageChanged(index);
}

void SpriteBank::addSprite(bool emitSignal)
{
    if (spriteCount() >= MaxSprites) {
        qInfo("A sprite bank holds at most %d sprites", MaxSprites);
        return;
    }
    const QImage old = asIndexed(_sheet);
    QImage sheet = blankSheet(S, old.height() + S);
    copyRows(old, 0, sheet, 0, old.height());
    keys();
    _sheet = sheet;
    if (emitSignal)
        emit countChanged();
}

void SpriteBank::deleteSprite(int index)
{
    const int count = spriteCount();
    if (index == 0 && count == 1) {
        _sheet.fill(0);
        return;
    }
    if (index < 0 || index >= count)
        return;

    const QImage old = asIndexed(_sheet);
    QImage sheet = blankSheet(old.width(), old.height() - S);
    const qint64 start = qint64(index) * S;
    copyRows(old, 0, sheet, 0, start);
    copyRows(old, start + S, sheet, start, old.height() - (start + S));

    // Cells after the deleted sprite follow it up; cells that showed it show
    // the first sprite until the delete is undone.
    const quint32 gone = keys().at(index);
    QList<quint32> left = keys();
    left.removeAt(index);
    _standIns.give(gone, { left.first() }, [&left](quint32 key) { return int(left.indexOf(key)); });
    replaceSprites(sheet, left);
    numberAnimations();
    emit spriteDeleted(index);
    emit countChanged();
}

QImage SpriteBank::renderSprite(int index, int paletteOffset, bool rotate, bool flip, bool mirror) const
{
    if (index < 0 || index >= spriteCount())
        return QImage();

    const QImage pixels = sprite(index);
    const QList<QRgb> table = pixels.colorTable();
    QImage result(S, S, QImage::Format_ARGB32);
    result.fill(Qt::transparent);

    // Unsigned, so that any offset wraps into 0..255 without overflow.
    const uint bank = (uint(paletteOffset) * 16u) & 0xFFu;
    const uint transparentNibble = uint(_transparency) & 0x0Fu;
    for (int y = 0; y < S; ++y) {
        const uchar* in = pixels.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < S; ++x) {
            const uint pixel = in[x];
            uint entry;
            if (_depth == Quorvane::EightBit) {
                if (int(pixel) == _transparency)
                    continue;
                entry = pixel;
            } else {
                if ((pixel & 0x0Fu) == transparentNibble)
                    continue;
                entry = bank + (pixel & 0x0Fu);
            }
            if (entry >= uint(table.size()))
                continue;
            out[x] = table.at(int(entry)) | 0xFF000000u;
        }
    }
    return NxImage::transformed(result, rotate, flip, mirror);
}

void SpriteBank::addAnimation(SpriteAnim* animation)
{
    _animations.insert(animation->id(), animation);
    emit animationsChanged();
}

bool SpriteBank::removeAnimation(const QUuid& id)
{
    if (!_animations.contains(id))
        return false;
    const QPointer<SpriteAnim> animation = _animations.take(id);
    delete animation.data();
    emit animationsChanged();
    return true;
}

QPointer<SpriteAnim> SpriteBank::createAnimation()
{
    auto* animation = new SpriteAnim(this);
    if (AnimationFrame* frame = animation->frame(0)) {
        AnimationFrame::Cell cell = frame->cell(0, 0);
        cell.key = keyFor(0);
        frame->writeCell(0, 0, cell);
    }
    _animations.insert(animation->id(), animation);
    emit animationsChanged();
    return animation;
}

SpriteBank::State SpriteBank::state() const
{
    State state;
    state.sheet = _sheet;
    state.numbering = numbering();
    for (auto it = _animations.cbegin(); it != _animations.cend(); ++it) {
        if (it.value())
            state.animations.insert(it.value()->id(), it.value()->state());
    }
    return state;
}

quint32 SpriteBank::keyFor(int number) const
{
    const QList<quint32>& all = keys();
    return number >= 0 && number < all.size() ? all.at(number) : Numbering::numberKey(number);
}

int SpriteBank::shownNumberOf(quint32 key) const
{
    if (Numbering::isNumberKey(key))
        return Numbering::keptNumber(key);
    const int number = standInNumber(key);
    return number < 0 ? 0 : number;
}

int SpriteBank::standInNumber(quint32 key) const
{
    const int number = placeOf(key);
    if (number >= 0)
        return number;
    // placeOf made _numbersOf current.
    return _standIns.shownNumber(key, _numbersOf, [this](quint32 k) { return placeOf(k); });
}

int SpriteBank::placeOf(quint32 key) const
{
    const QList<quint32>& all = keys();
    if (_numberedKeys.constData() != all.constData() || _numberedKeys.size() != all.size()) {
        _numberedKeys = all;
        const Numbering now(all);
        _numbers = now.numbers();
        _numbersOf = now.serial();
    }
    return _numbers.value(key, -1);
}

void SpriteBank::restoreSprites(const QImage& sheet, const QList<quint32>& keys,
                                const QHash<quint32, quint32>& standIns)
{
    const ShownAnimations before = shownAnimations();
    const QList<quint32> old = this->keys();
    replaceSprites(sheet, keys);
    const QSet<quint32> staying(keys.cbegin(), keys.cend());
    for (const quint32 key : old) {
        if (staying.contains(key) || keys.isEmpty())
            continue;
        _standIns.give(key, { standIns.value(key), keys.first() }, [this](quint32 k) { return placeOf(k); });
    }
    numberAnimations();
    if (_palette)
        _sheet.setColorTable(_palette->colourTable());
    announceChanged(before);
    emit countChanged();
    emit restored();
}

void SpriteBank::restore(const State& state)
{
    const ShownAnimations before = shownAnimations();
    replaceSprites(state.sheet, state.numbering.keys());
    numberAnimations();
    // The snapshot's colour table may predate later palette edits, which are
    // undone on their own; the sheet keeps following the palette.
    if (_palette)
        _sheet.setColorTable(_palette->colourTable());
    // Frames already as the state holds them stay the frames they are.
    for (const QPointer<SpriteAnim>& animation : std::as_const(_animations)) {
        if (!animation)
            continue;
        const auto found = state.animations.constFind(animation->id());
        if (found != state.animations.cend() && found.value() != animation->state())
            animation->setState(found.value());
    }
    announceChanged(before);
    emit countChanged();
    emit restored();
}

void SpriteBank::importImage(QString fileName)
{
    // The header tells how many sprites the picture holds before any pixel
    // is decoded.
    QImageReader reader(fileName);
    const QSize announced = reader.size();
    if (announced.isValid() && !roomFor(announced))
        return;
    QImage picture;
    if (!reader.read(&picture)) {
        qInfo("Failed to load image");
        return;
    }
    importPicture(picture);
}

bool SpriteBank::importPicture(QImage picture)
{
    if (picture.isNull() || _sheet.format() != QImage::Format_Indexed8) {
        qInfo("Failed to load image");
        return false;
    }
    if (!roomFor(picture.size()))
        return false;
    // Only whole blocks are kept: the rest is not worth converting.
    const QSize blocksSize(picture.width() / S * S, picture.height() / S * S);
    if (!blocksSize.isEmpty() && blocksSize != picture.size())
        picture = picture.copy(QRect(QPoint(0, 0), blocksSize));

    NxImage image(this);
    image.setImage(picture);
    QImage mapped = image.remap(_palette);
    if (mapped.isNull()) {
        qInfo("Could not remap colours");
        return false;
    }
    mapped = asIndexed(mapped);

    const int across = mapped.width() / S;
    const int down = mapped.height() / S;
    const qint64 blocks = qint64(across) * down;
    if (blocks > 0) {
        // The sheet is sized once for every block. Each block lands where
        // adding it as a new last sprite would put it: after the whole
        // sprites of the old sheet.
        const int first = spriteCount();
        const qint64 height = qint64(_sheet.height()) + blocks * S;
        QImage sheet = height <= std::numeric_limits<int>::max() ? blankSheet(S, int(height)) : QImage();
        if (sheet.isNull()) {
            qInfo("Failed to load image");
            return false;
        }
        copyRows(_sheet, 0, sheet, 0, _sheet.height());
        keys();
        qint64 target = qint64(first) * S;
        for (int by = 0; by < down; ++by) {
            for (int bx = 0; bx < across; ++bx) {
                for (int y = 0; y < S; ++y)
                    std::memcpy(sheet.scanLine(int(target + y)), mapped.constScanLine(by * S + y) + bx * S,
                                S);
                target += S;
            }
        }
        _sheet = sheet;
        for (qint64 i = 0; i < blocks; ++i)
            emit imageChanged(int(first + i));
    }
    emit countChanged();
    return true;
}
