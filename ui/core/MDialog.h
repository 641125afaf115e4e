#pragma once

#include <windows.h>

#include <vector>

#include "CRect.h"
#include "CString.h"
#include "MObject.h"
#include "MWindow.h"
#include "PaintManager.h"
#include "PelkApi.h"

namespace Pelk {

class MControl;

// The top-level window that holds controls: a window that is also the
// controls' parent object and embeds the paint manager that draws them and
// routes their input. It turns window messages into calls of its virtual
// handlers, then always offers the message to its paint manager and what
// that leaves to the default window procedure. Controls are made by class
// name in InitUI; their notifications arrive in OnMessage. DoOK and its
// siblings end the modal loop with a result through message 0x442.
//
// The closing calls (DoOK ... DoNo) post and may be called from any thread;
// everything else runs on the window's thread.
class PELK_API MDialog : public MWindow, public MObject {
public:
    MDialog();
    ~MDialog() override;
    MDialog(const MDialog&) = delete;
    MDialog& operator=(const MDialog&) = delete;

    // --- the window side ------------------------------------------------------
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int PreTranslateMessage(MSG* message) override;
    int OnInitDialog() override;
    void OnDestroyMessage(HWND hwnd) override;
    // Where a balloon tip for a control points: its bottom-left corner, the
    // middle of its bottom edge for type 1, its bottom-right for type 2, in
    // screen coordinates; (0, 0) for no control.
    virtual POINT GetAirBladderPoint(MControl* control, UINT type);
    virtual void OnMinimize();
    virtual void OnMaximize();
    virtual void InitUI(CRect client);
    virtual void UISize(CRect client);
    virtual LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnUserCloseWindow(WPARAM result, LPARAM lParam);
    virtual int OnCreate(CREATESTRUCTW* create);
    virtual int OnSize(UINT type, int width, int height);
    virtual int OnMouseMove(UINT flags, CPoint point);
    virtual int OnMouseLeave(WPARAM wParam, LPARAM lParam);
    virtual int OnMouseHover(WPARAM wParam, LPARAM lParam);
    virtual int OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual int OnLButtonDown(UINT flags, CPoint point);
    virtual int OnLButtonUp(UINT flags, CPoint point);
    virtual int OnLButtonDblClk(UINT flags, CPoint point);
    virtual int OnRButtonDown(UINT flags, CPoint point);
    virtual int OnRButtonUp(UINT flags, CPoint point);
    virtual int OnRButtonDblClk(UINT flags, CPoint point);
    virtual int OnKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual int OnNcHitTest(CPoint point);
    virtual int OnGetMinMaxInfo(MINMAXINFO* info);
    virtual int OnNcCalcSize(int calcValidRects, NCCALCSIZE_PARAMS* params);
    virtual int OnNcActivate(int active);
    virtual int OnWindowPosChanging(WINDOWPOS* position);
    virtual int OnWindowPosChanged(WINDOWPOS* position);
    virtual int OnPaint();
    virtual void OnTimer(UINT id);
    virtual int OnNcPaint();
    virtual int OnClose();
    virtual int OnDestroy();
    virtual int PostNcDestroy();

    // --- the controls' parent side ------------------------------------------------
    const wchar_t* GetClassNameW() const override;
    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rect, int flag, MControl* control) override;

    // --- controls -------------------------------------------------------------------
    MControl* CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                            int visible, int enabled);
    MControl* CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                         int visible, int enabled);
    MControl* GetControl(UINT id);
    std::vector<MControl*>* GetControls();
    void SetFocusControl(MControl* control);
    PaintManager* GetPaintManager() { return &m_paintManager; }

    // --- ending the modal loop ------------------------------------------------------
    void DoOK();
    void DoCancel();
    void DoClose();
    void DoYes();
    void DoNo();

    // --- timers -----------------------------------------------------------------------
    void SetMTimer(UINT ms);
    void KillMTimer(UINT id);

    // --- look of the window -------------------------------------------------------------
    int LoadBKImage(CString file);
    int LoadBKImage(UINT resourceId, CString type);
    void SetBackMode(enumBackMode mode, int value);
    void SetScrollResID(UINT verticalId, UINT horizontalId);
    void SetLayeredWindow(int layered);
    void EnableWndDrag(int drag);
    // Makes the window translucent by the alpha, or its colour key
    // transparent, when either differs from its default.
    void SetupBackTranslucent();

    // --- messages, progress and tooltips ------------------------------------------------
    // A timed message; an empty rect is a 200-pixel box centred above the
    // client bottom (moved down by the message offset).
    void SetMessage(CString text, CRect rect, MsgLevel level);
    void SetProgress(int percent, CString text, CRect rect);
    void SetTooltip(CString text, CRect rect);
    void ClearTooltip();

    // Shows text in the window's balloon below point (screen coordinates);
    // 0 for a point with a zero coordinate.
    int SetAirBladderMsg(const wchar_t* text, POINT point, AIRBLADDER_TYPE type);

    // --- the drop shadow (the paint manager's) ----------------------------------------------
    void CreateShadow(int show, bool flag);
    int SetSize(int size);
    int SetSharpness(UINT sharpness);
    int SetDarkness(UINT darkness);
    int SetPosition(int x, int y);
    int SetShadowColor(COLORREF colour);
    void SetShadowImage(const wchar_t* file, CRect corners);
    void SetShadowImage(UINT resourceId, CRect corners);
    void SetShadowShow(int show);

    int GetTooltipCtrlID() const { return m_tooltipOwner; }
    void SetTooltipCtrlID(int id) { m_tooltipOwner = id; }

protected:
    void SetupRegion(int);
    // Ends the modal loop with result as a posted 0x442.
    void PostResult(WPARAM result);

    PaintManager m_paintManager;
    COLORREF m_colorKey = 0xFFFFFF;
    int m_alpha = 255;
    int m_messageOffset = 0;
    int m_tooltipOwner = 0;
    CRect m_clientRect;

private:
    // Set once the window's data went with its window: the object then
    // creates no window again.
    bool m_windowReleased = false;
};

} // namespace Pelk
