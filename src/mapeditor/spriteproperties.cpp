/*
 * Shows one placed sprite record in a form and sends the whole record back when the user changes
 * it. setSprite fills the controls from the record, and the controls' signals all lead to
 * fieldEdited, which builds a new record from them. The _updating flag separates the two
 * directions, and _sprite holds the record that edits are compared with.
 */
#include "mapeditor/spriteproperties.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace MapEditor {

namespace {

Map::PlacedSprite startRecord()
{
    Map::PlacedSprite sprite;
    // Until setSprite loads another record, sprite() returns this one, with sprite number -1.
    sprite.sprite = -1;
    return sprite;
}

QSpinBox* spinBox(QWidget* parent, const char* name, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, maximum);
    return box;
}

} // namespace

SpriteProperties::SpriteProperties(QWidget* parent)
    : QWidget(parent)
    , _sprite(startRecord())
    , _name(new QLineEdit(this))
    , _mirror(new QCheckBox(tr("Mirror"), this))
    , _flip(new QCheckBox(tr("Flip"), this))
    , _rotate(new QCheckBox(tr("Rotate"), this))
    , _startFrame(spinBox(this, "startFrame", 255))
    , _initialDelay(spinBox(this, "initialDelay", 9999))
    , _repeatDelay(spinBox(this, "repeatDelay", 9999))
    , _paletteOffset(spinBox(this, "paletteOffset", 15))
{
    _name->setObjectName(QStringLiteral("name"));
    _mirror->setObjectName(QStringLiteral("mirror"));
    _flip->setObjectName(QStringLiteral("flip"));
    _rotate->setObjectName(QStringLiteral("rotate"));

    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Name"), _name);
    form->addRow(_mirror);
    form->addRow(_flip);
    form->addRow(_rotate);
    form->addRow(tr("Start frame"), _startFrame);
    form->addRow(tr("Initial delay"), _initialDelay);
    form->addRow(tr("Repeat delay"), _repeatDelay);
    form->addRow(tr("Palette offset"), _paletteOffset);

    // editingFinished comes on Enter or loss of focus, so a name is sent once and not at every
    // keystroke.
    connect(_name, &QLineEdit::editingFinished, this, &SpriteProperties::fieldEdited);
    for (QCheckBox* box : { _mirror, _flip, _rotate })
        connect(box, &QCheckBox::toggled, this, &SpriteProperties::fieldEdited);
    for (QSpinBox* box : { _startFrame, _initialDelay, _repeatDelay, _paletteOffset })
        connect(box, &QSpinBox::valueChanged, this, &SpriteProperties::fieldEdited);

    setSprite(_sprite);
    // setSprite enables the form, so disabling it has to come after that call.
    setEnabled(false);
}

SpriteProperties::~SpriteProperties() = default;

void SpriteProperties::setSprite(const Map::PlacedSprite& sprite)
{
    // Setting a check box or spin box from code emits its change signal too. Without the flag,
    // fieldEdited would run with some controls still showing the previous sprite and send a mixed
    // record.
    _updating = true;
    _sprite = sprite;
    _name->setText(sprite.name);
    _mirror->setChecked(sprite.mirror);
    _flip->setChecked(sprite.flip);
    _rotate->setChecked(sprite.rotate);
    // The boxes clamp values outside their ranges; _sprite keeps the loaded
    // value until a field is edited.
    _startFrame->setValue(sprite.startFrame);
    _initialDelay->setValue(sprite.initialDelay);
    _repeatDelay->setValue(sprite.repeatDelay);
    _paletteOffset->setValue(sprite.paletteOffset);
    setEnabled(true);
    _updating = false;
}

void SpriteProperties::fieldEdited()
{
    if (_updating)
        return;
    // Starting from a copy carries along the members that have no control here.
    Map::PlacedSprite edited = _sprite;
    edited.name = _name->text();
    edited.mirror = _mirror->isChecked();
    edited.flip = _flip->isChecked();
    edited.rotate = _rotate->isChecked();
    edited.startFrame = _startFrame->value();
    edited.initialDelay = _initialDelay->value();
    edited.repeatDelay = _repeatDelay->value();
    edited.paletteOffset = _paletteOffset->value();
    // editingFinished also comes when the name was left unchanged; such a call ends here.
    if (edited == _sprite)
        return;
    // Stored before the signal, so a slot that calls sprite() gets the new record, and one that
    // calls setSprite is not overwritten afterwards.
    _sprite = edited;
    emit spriteEdited(edited);
}

} // namespace MapEditor
