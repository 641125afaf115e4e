#pragma once

#include <windows.h>

#include "CRect.h"
#include "NativeEditWindow.h"
#include "PelkApi.h"

namespace Pelk {

class MControlFont;

// The lists' in-place editor: a native edit laid over a row of its owner
// control, whose text changes become the owner's title (code 26 to the
// owner's parent each time). Enter ends the edit through the owner's
// SetControlFocus (0); losing the focus does not.
//
// Made with new by its list, shown once with ShowEdit, then moved, shown and
// hidden by the list. When its window is destroyed (with the list's window)
// it clears the list's pointer to it (the owner slot) and deletes itself.
class PELK_API CEditWindow : public NativeEditWindow {
public:
    CEditWindow();
    ~CEditWindow() override;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    HFONT GetEditFont() override;

    // Creates and shows the edit over rect (client coordinates of the
    // owner's window); an empty rect is one line of the owner's font size,
    // centred in the owner's rectangle with 6 pixels inset left and right.
    // Once per object.
    void ShowEdit(MControlFont* owner, CRect rect);
    MControlFont* GetOwner() const { return m_owner; }

    // The owner's member that points to this editor, cleared when the
    // window is destroyed. Set by the owner right after ShowEdit.
    CEditWindow** m_ownerSlot = nullptr;

    // The rectangle ShowEdit uses for an empty one.
    static CRect LineRect(CRect ownerRect, int fontSize);

protected:
    CString OwnerText() override;
    void TakeText(const CString& text) override;
    void OnEditGone() override;
};

} // namespace Pelk
