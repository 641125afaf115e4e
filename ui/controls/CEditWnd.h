#pragma once

#include <windows.h>

#include "NativeEditWindow.h"

namespace Pelk {

class MEdit;

// The native editor of an MEdit, laid over the field's text while the user
// edits: the library's "ZdEditWindow" with the steps the lists' editor uses
// (NativeEditWindow), with the field's own font, limit, password
// character, styles and colours. Unlike the lists' editor it reports its
// focus loss (NOTIFY_EDIT_CLOSED) without ending itself, swallows typed
// characters while the field does not allow them and leaves Enter to the
// system edit. The field hides it between edits and destroys it with
// itself; when its window goes (with the field or with the field's window)
// the object clears the field's pointer and deletes itself.
//
// Internal to the library. UI thread only.
class CEditWnd : public NativeEditWindow {
public:
    static constexpr UINT kBlinkTimerId = 6553;

    CEditWnd();
    ~CEditWnd() override;
    CEditWnd(const CEditWnd&) = delete;
    CEditWnd& operator=(const CEditWnd&) = delete;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The field's edit font (the field owns it).
    HFONT GetEditFont() override;

    // Creates the window over the field's text, shows and focuses it. Once
    // per object.
    void ShowEdit(MEdit* field);
    // The field goes first: nothing may reach it any more.
    void DetachOwner();

protected:
    CString OwnerText() override;
    void TakeText(const CString& text) override;
    void OnEditGone() override;

private:
    CRect CreationRect() const;
    // The field's settings, read when the window is made and, for the
    // colours, until the brush is made.
    void TakeFieldSettings();

    MEdit* m_field = nullptr;
    int m_blink = 0;
};

} // namespace Pelk
