#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "ComboItem.h"
#include "CriticalSection.h"
#include "MPanel.h"
#include "PelkApi.h"

namespace Pelk {

// The rows inside a combo box's drop-down: 30-pixel rows of text, the row
// under the pointer and the pressed row filled with the selection colour.
// A release after a press on a row reports (its id, 2, row, 19) to the
// drop-down. The rows scroll with the wheel and with the panel's vertical
// bar, which lies along the list's right edge while the rows do not fit.
//
// Threads: the window's thread; the item lock guards drawing and the
// hover search (the combo box fills the list under its own lock).
class PELK_API CComboBoxList : public MPanel {
public:
    static constexpr int kRowHeight = 30;

    CComboBoxList(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~CComboBoxList() override;
    CComboBoxList(const CComboBoxList&) = delete;
    CComboBoxList& operator=(const CComboBoxList&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;
    void SetTextColor(Gdiplus::Color colour) override;

    // count − 1.
    int AddItem(const wchar_t* text, LONG data, const wchar_t* icon, Gdiplus::Color colour);
    int DelAllItems();
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetListHeight() const { return GetItemCount() * kRowHeight; }
    int GetHoverIndex() const { return m_hover; }
    int GetSelectIndex() const { return m_selected; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetLastVisible() const { return m_lastVisible; }
    int GetScrollPos() const;

private:
    // Shows the bar when the rows are higher than the list; its range is
    // the rows' height.
    void UpdateBar();
    bool BarShown() const;
    int ContentOffset() const;
    void Redraw();
    void RenderRows(HDC cache, HDC target, int width, int height);

    std::vector<std::unique_ptr<ComboItem>> m_items;
    CriticalSection m_itemLock;
    int m_hover = -1;
    int m_selected = -1;
    int m_firstVisible = -1;
    int m_lastVisible = -1;
    int m_rowOffset = 0;
    Gdiplus::Color m_highlightTextColour{0xFFFFFFFF};
    Gdiplus::Color m_hoverColour;
    Gdiplus::Color m_selectColour;
};

} // namespace Pelk
