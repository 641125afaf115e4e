#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "CString.h"
#include "CriticalSection.h"
#include "KeyFuncItem.h"
#include "MPanel.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// The board from which the user picks what a keyboard key should do: one
// row of 18 icon buttons (media, volume, browser and launch functions) and
// a full 104-key keyboard below it, 122 buttons in all, each carrying the
// code of its key or function. A press tells the parent which button it hit
// (NOTIFY_PRESSED with the index, -1 between buttons); the parent then reads
// the button's data with GetCurItemData. The parent can mark the button of
// the current assignment (SetItemCheckByItemData) and gives the icon buttons
// their tooltip texts (SetItemDesc). The chooser never scrolls.
//
// Threads: the UI thread creates, fills and draws it and feeds it input;
// SetItemCheckByItemData may also come from a worker thread, which only marks
// and asks for a repaint. The item lock guards the list; the four indexes are
// single words.
class PELK_API KeyFuncControl : public MPanel {
public:
    KeyFuncControl(MObject* parent, UINT id, CRect rect, int visible);
    ~KeyFuncControl() override;
    KeyFuncControl(const KeyFuncControl&) = delete;
    KeyFuncControl& operator=(const KeyFuncControl&) = delete;

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;

    // Builds the fixed board anew (indexes 0 to 121).
    void InitItemInfo();
    void ClearItems();
    // The description of the first item with that value; no repaint.
    void SetItemDesc(int value, CString text);
    // Clears the pressed and the checked mark; a non-zero value then checks
    // the first item whose three values all match. Repaints.
    void SetItemCheckByItemData(int value, int second, int third);
    // The pressed item's values and description; false when none is pressed.
    // first is left as it is.
    bool GetCurItemData(int& first, int& value, int& second, int& third, CString& description);

private:
    void AddKeyItem(CString description, int value, CRect rect, CString iconFile);
    // Where an item lies in window client coordinates; call under the lock.
    CRect HitRect(const KeyFuncItem& item) const;
    // The item under the point, -1 for none; call under the lock.
    int ItemAt(CPoint point) const;
    bool IsItem(int index) const;
    void DrawItems(Gdiplus::Graphics& graphics);
    void DrawItemFrame(Gdiplus::Graphics& graphics, const CRect& rect, int frame);
    void ShowCursor(const wchar_t* name);
    void ForgetTooltip();

    std::vector<std::unique_ptr<KeyFuncItem>> m_items;
    CriticalSection m_itemLock;
    std::atomic<int> m_tooltipItem{-1};
    std::atomic<int> m_hoverIndex{-1};
    std::atomic<int> m_pressedIndex{-1};
    std::atomic<int> m_checkedIndex{-1};
    StateStrip m_strip{*this};
};

} // namespace Pelk
