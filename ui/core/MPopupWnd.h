#pragma once

#include <windows.h>

#include "CPoint.h"
#include "CRect.h"
#include "CString.h"
#include "MObject.h"
#include "MWindow.h"
#include "PaintManager.h"
#include "PelkApi.h"

namespace Pelk {

class MControl;

// The base of the library's popups that carry controls (the combo box's
// drop-down): a captionless tool window with its own paint manager, whose
// controls report to the popup and whose reports go on to a parent object.
// It closes itself (a posted WM_CLOSE) as soon as it loses activation.
//
// Lifetime: the popup never deletes itself; its owner deletes the object
// after the window is gone (or destroys the window first). Everything runs
// on the window's thread.
class PELK_API MPopupWnd : public MWindow, public MObject {
public:
    MPopupWnd();
    ~MPopupWnd() override;
    // A copy would share the window and the controls of its source.
    MPopupWnd(const MPopupWnd&) = delete;
    MPopupWnd& operator=(const MPopupWnd&) = delete;

    // --- the window side ----------------------------------------------------------
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int PreTranslateMessage(MSG* message) override;
    int OnInitDialog() override;
    void OnDestroyMessage(HWND hwnd) override;
    virtual MObject* GetParent();
    virtual void InitUI(CRect client);
    virtual void UISize(CRect client);
    virtual LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnUserCloseWindow(WPARAM wParam, LPARAM lParam);
    virtual void CloseWindow();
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
    virtual int PostNcDestroy();
    virtual int OnDestroy();

    // --- the controls' parent side ---------------------------------------------------
    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rect, int flag, MControl* control) override;

    // --- services --------------------------------------------------------------------
    void SetParent(MObject* parent) { m_parent = parent; }
    int LoadBKImage(CString file);
    int LoadBKImage(UINT resourceId, CString type);
    void SetBackMode(enumBackMode mode, int value);
    void SetScrollResID(UINT vertical, UINT horizontal);
    void SetLayeredWindow(int layered);
    // Translucent by the alpha, or the colour key transparent, when either
    // differs from "none" (255, 0xFFFFFF).
    void SetupBackTranslucent();
    // A rounded window region of the window's size, corners w by w.
    void SetupRegion(int w);
    MControl* CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                         int visible, int enabled);
    MControl* CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                            int visible, int enabled);
    MControl* GetControl(UINT id);
    // The parent's OnMessage (0, code, ...); 0 without a parent.
    int SendMessageToParent(UINT code, WPARAM wParam, LPARAM lParam);
    PaintManager* GetPaintManager() { return &m_paintManager; }

    void SetColorKey(COLORREF key) { m_colorKey = key; }
    void SetAlpha(int alpha) { m_alpha = alpha; }

protected:
    // Handle neither null nor INVALID_HANDLE_VALUE.
    bool HasHandle() const { return m_hWnd && m_hWnd != INVALID_HANDLE_VALUE; }
    bool IsLive() const { return HasHandle() && ::IsWindow(m_hWnd); }
    // The parent as the control it must be; null without one.
    MControl* ParentControl() const;

    MObject* m_parent = nullptr;
    PaintManager m_paintManager;
    COLORREF m_colorKey = 0xF1F1F1;
    int m_alpha = 255;

private:
    // Set while OnWindowPosChanged runs: its own frame refresh sends
    // WM_WINDOWPOSCHANGED again, which must not refresh once more.
    bool m_inPosChanged = false;
    // The last place OnWindowPosChanged passed on.
    CRect m_lastPlace;
};

} // namespace Pelk
