#pragma once

#include <QtPlugin>

// What the Edit menu's cut, copy, paste, select-all and select-none reach in
// an editor. Editors derive from QWidget first and from this second, and list
// it in Q_INTERFACES so that qobject_cast finds it by the name "EditTarget".
class EditTarget
{
public:
    virtual ~EditTarget() = default;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void selectAll() = 0;
    virtual void selectNone() = 0;
};

Q_DECLARE_INTERFACE(EditTarget, "EditTarget")
