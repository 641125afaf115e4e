#pragma once

#include <windows.h>

#include <vector>

#include "MControlFont.h"
#include "PelkApi.h"
#include "TabItemInfo.h"

namespace Pelk {

// The tab strip: a row or a column of icon tabs, each optionally bound to a
// page shown while its tab is selected. All tab looks are drawn once into
// the cached image (three bands, or four columns) and a pointer move or a
// selection only copies pieces of it. A tab is chosen on the release over
// it; the parent hears (id, NOTIFY_CLICKED, index, 0) on every change of
// the selection, the program's own included. With the slide on, the old
// page moves out and the new one in over ten window-timer ticks.
//
// UI thread only (the slide runs on a window timer).
class PELK_API MTabCtrl : public MControlFont {
public:
    static constexpr UINT kSlideTimerKey = 100;
    static constexpr UINT kSlidePeriod = 30;

    MTabCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~MTabCtrl() override;
    MTabCtrl(const MTabCtrl&) = delete;
    MTabCtrl& operator=(const MTabCtrl&) = delete;

    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    // Repaint requests of its own pages go on to its parent.
    LRESULT OnControlUpdate(CRect rect, int flag, MControl* control) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int DrawSubControls(HDC& hdc, CRect clip) override;
    int OnCheckMouseResponse(UINT flags, CPoint point) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    void SetControlVisible(int visible) override;
    void SetControlWndVisible(int visible) override;
    int OnControlTimer() override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
    virtual int OnControlKeyUp(UINT vk, UINT repeat, UINT modifiers);

    // Appends a tab; frames -1 means 3, width 0 the icon's frame width.
    // The page stays its maker's. Returns 1.
    int InsertItem(UINT id, const wchar_t* text, const wchar_t* iconFile, MControl* page,
                   int frames, int width);
    void DeleteItem(int index);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Valid until the next insert or delete; null out of range.
    TabItemInfo* GetItemInfo(int index);
    int GetItemID(int index) const;
    int SetItemText(int index, CString text);
    void SetItemVisible(int index, int visible);
    int GetItemVisible(int index) const;
    // Returns the index selected before.
    int SetSelectItem(int index);
    int GetSelectItem() const { return m_selectTab; }
    int GetHoverItem() const { return m_hoverTab; }
    void SetTabCtrlWidth(int width) { m_stripWidth = width; }
    void SetTabCtrlHeight(int height) { m_stripHeight = height; }
    int GetCtrlWidth() const { return m_stripWidth; }
    int GetCtrlHeight() const { return m_stripHeight; }
    void SetItemWidth(int width, int minimum, int relayout);
    void SetItemHeight(int height, int minimum, int relayout);
    void SetLeftRightPading(int left, int right);
    void SetTopBottomPading(int top, int bottom);
    void SetTabType(TAB_TYPE type) { m_tabType = type; }
    TAB_TYPE GetTabType() const { return m_tabType; }
    void EnableAnimateChangeTab(int enable) { m_animateChange = enable; }
    void SetUpdataRect(CRect rect) { m_updateRect = rect; }
    void RefreshItems();
    // A page owned by the strip; only the class name "MTabLayout" makes one.
    MControl* CreatePanel(const wchar_t* className, UINT id, CRect rect);
    void SetTabTooltip(int index, CString text);
    void ClearTabTooltip();
    int PtInTabButton(CPoint point, TabItemInfo& item);
    int IsSliding() const { return m_running; }
    int GetSlideOffset() const { return m_tabType == TAB_TYPE_HORIZONTAL ? m_slideX : m_slideY; }
    int IsTabPressed() const { return m_tabPressed; }

private:
    bool InRange(int index) const { return index >= 0 && index < GetItemCount(); }
    bool IsHorizontal() const { return m_tabType == TAB_TYPE_HORIZONTAL; }
    // Places every tab in order; hidden ones get an empty rectangle when
    // skipHidden, and vertical tabs lie gap pixels apart.
    void PlaceTabs(bool skipHidden, int gap);
    // The width rule (horizontal) or the height rule (vertical) with the
    // stored preferred and minimum sizes.
    void ApplySizeRule(int relayout);
    void ShowPages();
    void HidePages();
    void ShowPage(MControl* page, int visible);
    bool IsOwnChild(const MControl* control);
    void RepaintStrip(int flag);
    int TabWidth() const { return m_tabWidth > 0 ? m_tabWidth : m_stripWidth; }
    int TabHeight() const { return m_tabHeight > 0 ? m_tabHeight : m_stripHeight; }
    void DrawHorizontal(HDC& hdc);
    void DrawVertical(HDC& hdc);
    void RenderVerticalColumn(Gdiplus::Graphics& graphics, int column);
    void CopyTabLook(HDC& hdc, int index, int sourceX, int sourceY);
    void DrawSlide(HDC& hdc, MControl* oldPage, MControl* newPage);
    void SetAirBladderInfo(CRect rect, CString text);

    TAB_TYPE m_tabType = TAB_TYPE_HORIZONTAL;
    std::vector<TabItemInfo> m_items;
    std::vector<RECT> m_separators;
    int m_tabWidth = 0;
    int m_preferredWidth = 0;
    int m_minimumWidth = 0;
    int m_stripHeight = 0;
    int m_tabHeight = 0;
    int m_preferredHeight = 0;
    int m_minimumHeight = 0;
    int m_stripWidth = 0;
    int m_tooltipTab = -1;
    int m_hoverTab = -1;
    int m_selectTab = -1;
    int m_animateChange = 0;
    int m_previousTab = -1;
    int m_slideSteps = 10;
    int m_slideX = 0;
    int m_slideY = 0;
    int m_paddingLeft = 0;
    int m_paddingRight = 0;
    int m_paddingTop = 0;
    int m_paddingBottom = 0;
    int m_lastTooltipRequest = -1;
    CRect m_updateRect;
    BYTE m_tabPressed = 0;
};

} // namespace Pelk
