#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "ComboItem.h"
#include "CriticalSection.h"
#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

class CComboBoxWnd;

// The drop-down chooser: a skinned box (four frames: normal, under the
// pointer, pressed, disabled; the pressed frame while the drop-down is open)
// showing the selected item's text. Every left release inside it opens a
// drop-down window (at most 5 rows of 30 pixels) below the box, or above it
// where the work area of the box's monitor ends; a pick there selects the
// row and notifies the parent with (box id, 2, row, 0).
//
// Threads: drawing, the mouse and the drop-down on the window's thread; the
// item operations may come from another thread (a page reload selects on a
// worker) and take the item lock, which also guards the selection and the
// shown text: the drawing reads the text under it.
class PELK_API MComboBox : public MControlFont {
public:
    // The box's own open request, sent to itself.
    static constexpr UINT kOpenRequestId = 9;
    static constexpr int kMaxRows = 5;
    static constexpr int kRowHeight = 30;
    static constexpr int kDropDownPadding = 12;

    MComboBox(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    // Retires the drop-down (it closes and frees itself), then frees the items.
    ~MComboBox() override;
    MComboBox(const MComboBox&) = delete;
    MComboBox& operator=(const MComboBox&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
    // The shown text, under the item lock.
    void SetControlTitle(const wchar_t* title) override;
    CString GetControlTitle() override;

    // --- items (indexes in range: 0 .. count − 1) ------------------------------------
    // Both return count − 1, or −1 for an index outside −1 .. count − 1.
    int AddItem(const wchar_t* text, LONG data = 0, const wchar_t* icon = nullptr,
                Gdiplus::Color colour = Gdiplus::Color(0xFF000000));
    int InsertItem(int index, const wchar_t* text, LONG data = 0, const wchar_t* icon = nullptr,
                   Gdiplus::Color colour = Gdiplus::Color(0xFF000000));
    int SetItemData(int index, LONG data);
    LONG GetItemData(int index);
    int SetItemText(int index, const wchar_t* text);
    CString GetItemText(int index);
    int SetCurSel(int index);
    int GetCurSel();
    // 0 with no selection, or one past the items.
    LONG GetCurData();
    // Keeps the selection index and the shown text.
    int DeleteItem(int index);
    int DelAllItems();
    int FindData(LONG data);
    int SelectData(LONG data);
    int GetItemCount();

    // --- the drop-down ------------------------------------------------------------------
    int SetBackImage(const wchar_t* file);
    int SetBackImage(UINT resourceId, const wchar_t* type);
    void SetScrollResID(UINT vertical, UINT horizontal);
    int IsOpen() const { return m_open; }
    CComboBoxWnd* GetDropDown() const { return m_dropDown; }
    // Where the drop-down of `rows` rows goes for a box at screenRect,
    // inside the work area's bottom `workBottom`.
    static CRect DropDownRect(CRect screenRect, int rows, int workBottom);

    // --- look ---------------------------------------------------------------------------
    // Stored only: the skin is always drawn with the margins 10, 10, 36, 10.
    int SetShowModeMID(int left, int top, int right, int bottom);
    void SetTextRect(CRect rect) { m_textRect = rect; }
    CRect GetTextRect() const { return m_textRect; }
    void ResetTextRect();
    int GetState() const { return m_state; }
    // The frame shown: 2 while open, else the state.
    int ShownFrame() const { return m_open ? 2 : m_state; }

private:
    void OpenDropDown();
    void CloseDropDown();
    void Repaint(int flag);
    void DrawFrame(Gdiplus::Graphics& graphics, int frame, const CRect& frameRect, const CString& title);
    bool InRange(int index) const { return index >= 0 && index < static_cast<int>(m_items.size()); }

    std::vector<std::unique_ptr<ComboItem>> m_items;
    CriticalSection m_itemLock;
    int m_selected = -1;
    CComboBoxWnd* m_dropDown = nullptr;
    int m_state = 0;
    CRect m_textRect;
    int m_margins[4] = {8, 8, 36, 8};
    CString m_backFile;
    UINT m_backResourceId = 0;
    CString m_backResourceType = L"PNG";
    UINT m_scrollVerticalId = 0;
    UINT m_scrollHorizontalId = 0;
    BYTE m_open = 0;
    StateStrip m_strip{*this};
};

} // namespace Pelk
