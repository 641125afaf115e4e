#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"
#include "MPopupWnd.h"
#include "PelkApi.h"

namespace Pelk {

class CComboBoxList;

// A combo box's drop-down: a layered popup (window title "ComboWnd") holding
// one list (id 88) 3 pixels in from its sides and 6 from top and bottom. A
// picked row goes to the combo box as (0, 2, row, 19) before the window
// closes; the window's destruction reaches the box as code 22, however the
// drop-down went (a pick, a click elsewhere, the box destroying it).
//
// Owned by its combo box, which deletes it, until the box retires it: from
// then on it owns itself, closes at the next turn of the message loop and
// deletes itself once its window is gone. The box may go while this window
// is dispatching (a handler of the pick removes the box), so the box never
// deletes a drop-down whose window still exists.
//
// Threads: the window's thread only.
class PELK_API CComboBoxWnd : public MPopupWnd {
public:
    static constexpr UINT kListId = 88;

    CComboBoxWnd();
    ~CComboBoxWnd() override;

    void InitUI(CRect client) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    int OnDestroy() override;
    void OnDestroyMessage(HWND hwnd) override;

    // Forgets the combo box and hides the window; it is closed by a posted
    // message and the object deleted when the window is gone (at once when
    // there is no window). Nothing may touch the object afterwards.
    void Retire();

    // Nine-grid background with 6-pixel corners.
    int LoadBKImage(const wchar_t* file);
    int LoadBKImage(UINT resourceId, CString type);
    // -1 without a list.
    int AddItem(const wchar_t* text, LONG data, const wchar_t* icon, Gdiplus::Color colour);
    void UpdateList();
    void SetTextColor(Gdiplus::Color colour);
    CComboBoxList* GetList() const { return m_list; }

private:
    CComboBoxList* m_list = nullptr;
    bool m_retired = false;
};

} // namespace Pelk
