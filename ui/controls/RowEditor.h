#pragma once

#include <windows.h>

#include "CRect.h"
#include "CString.h"

namespace Pelk {

class CEditWindow;
class MControlFont;

// The row lists' use of the library's in-place editor (CEditWindow), kept
// in one place: made once per list, then moved, shown and hidden.
// UI thread only.
class RowEditor {
public:
    // Makes the editor and opens it over rect (window client coordinates)
    // for owner; slot is the owner's pointer, which the editor clears when
    // its window is destroyed. Null when the window cannot be made.
    static CEditWindow* Create(MControlFont* owner, CEditWindow** slot, const CRect& rect,
                               COLORREF background, COLORREF text, int limit, int numberOnly);
    // Destroys the editor's window (which deletes the editor) or, without
    // a window, the editor; clears the pointer.
    static void Destroy(CEditWindow*& editor);
    // The native window; null without one.
    static HWND Window(const CEditWindow* editor);
    static void Move(CEditWindow* editor, const CRect& rect);
    // Sets the text, shows the window, puts the caret after the text with
    // nothing selected and gives the window the keyboard focus.
    static void ShowWithText(CEditWindow* editor, const CString& text);
    static void GetText(CEditWindow* editor, CString& text);
    static void Hide(CEditWindow* editor);
};

} // namespace Pelk
