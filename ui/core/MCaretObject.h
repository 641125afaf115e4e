#pragma once

#include <windows.h>

#include "PelkApi.h"

namespace Pelk {

// What the paint manager's self-drawn caret reads of the edit that placed
// it: whether the edit has the focus, and its text colour. The windowless
// rich edit implements it beside its control base.
class PELK_API MCaretObject {
public:
    // The edit's focused flag.
    virtual int IsCaretFocused() = 0;
    // The edit's text colour as 0x00RRGGBB (its enabled colour, or the
    // window's default when it is disabled).
    virtual DWORD GetCaretColor() = 0;

protected:
    MCaretObject() = default;
    ~MCaretObject() = default;
    MCaretObject(const MCaretObject&) = default;
    MCaretObject& operator=(const MCaretObject&) = default;
};

} // namespace Pelk
