#pragma once

#include <windows.h>

#include "MControlFont.h"
#include "PelkApi.h"

namespace Pelk {

class CScrollHorizontal;
class CScrollVertical;

// The container control: draws nothing of its own, holds child controls and
// background areas (made by class name through its factory), passes its
// children's notifications on to its parent unchanged, and carries a
// vertical (child id 1) and a horizontal (child id 2) scroll bar. Content
// larger than the panel (the virtual size) scrolls by the bars' positions.
//
// Repaint requests (OnControlUpdate) may come from any thread; everything
// else runs on the UI thread.
class PELK_API MPanel : public MControlFont {
public:
    MPanel(MObject* parent, UINT id, CRect rect, int visible);
    ~MPanel() override;
    MPanel(const MPanel&) = delete;
    MPanel& operator=(const MPanel&) = delete;

    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rect, int flag, MControl* control) override;
    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int DrawSubControls(HDC& hdc, CRect clip) override;
    int OnMousePointChange(CPoint& point) override;
    int OnCheckMouseResponse(UINT flags, CPoint point) override;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    void SetControlVisible(int visible) override;
    void SetControlWndVisible(int visible) override;
    void SetControlEnabled(int enabled) override;
    int OnControlTimer() override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;

    // The factory with kind 0 (an area) and this panel as parent.
    virtual MControl* CreateArea(const wchar_t* className, unsigned int id, CRect rect,
                                 const wchar_t* title, int visible, int enabled);
    // The factory: kind 0 lists the control as an area, kind 1 as a child,
    // any other kind nowhere (the caller owns it then).
    virtual MControl* CreateControl(unsigned int kind, MObject* parent, const wchar_t* className,
                                    unsigned int id, CRect rect, const wchar_t* title, int visible,
                                    int enabled);
    // The factory with kind 1 (a child) and this panel as parent.
    virtual MControl* CreateControl(const wchar_t* className, unsigned int id, CRect rect,
                                    const wchar_t* title, int visible, int enabled);
    virtual int OnControlKeyUp(UINT vk, UINT repeat, UINT modifiers);

    MControl* GetScrollVertical() const;
    MControl* GetScrollHorizontal() const;
    void SetVirtualHeight(int height) { m_virtualHeight = height; }
    void SetVirtualWidth(int width) { m_virtualWidth = width; }
    int GetVirtualHeight() const { return m_virtualHeight; }
    int GetVirtualWidth() const { return m_virtualWidth; }
    void SetEnableScroll(int enable) { m_scrollEnabled = enable; }
    int GetEnableScroll() const { return m_scrollEnabled; }
    int IsInitialised() const { return m_initialised; }

    // Whether the content is larger than the panel and scrolling is on.
    bool IsScrolled() const;
    // The content's offset in pixels by the bars' positions.
    int VerticalOffset() const;
    int HorizontalOffset() const;

protected:
    int m_initialised = 0;
    int m_virtualHeight = 0;
    int m_virtualWidth = 0;
    CScrollVertical* m_vertical = nullptr;
    CScrollHorizontal* m_horizontal = nullptr;
    int m_barThickness = 7;
    int m_scrollEnabled = 1;

private:
    // Shows or hides a bar by whether the content exceeds the panel.
    void ShowBarFor(MControl* bar, bool needed);
};

} // namespace Pelk
