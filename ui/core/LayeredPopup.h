#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CPoint.h"
#include "CString.h"
#include "MWindow.h"
#include "PaintManager.h"
#include "PelkApi.h"
#include "SkinImage.h"

namespace Pelk {

// The window handling shared by the library's small self-drawn popups (the
// balloon tip, the key tip and the loading window): borderless tool windows
// drawn with GDI+ into a 32-bit ARGB picture that is handed to the system
// with per-pixel alpha, over a nine-grid skin background.
//
// The dispatcher gives each message to its handler and then, whatever the
// handler returned, to the previous window procedure; WM_ERASEBKGND is
// answered with 1 and the library's close request 0x442 with
// OnUserCloseWindow, both at once. The handlers' defaults here are those of
// a popup that reacts to nothing; the popups override what they need.
//
// They inform and never take activation: the window they stand over stays
// active, with its open editor or drop-down (no-activate extended style,
// shows and moves that do not activate).
//
// Threads: the window's thread only.
class PELK_API LayeredPopup : public MWindow {
public:
    LayeredPopup();
    ~LayeredPopup() override;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Every show that would activate shows without activating.
    int ShowWindow(int show) override;
    // The window is gone: PostNcDestroy.
    void OnDestroyMessage(HWND hwnd) override;

    // Posts WM_CLOSE with the same parameters; 1.
    virtual LRESULT OnUserCloseWindow(WPARAM wParam, LPARAM lParam);
    // Posts WM_CLOSE (0, 0).
    virtual void CloseWindow();
    // Takes the caption and sizing frame away and makes it a tool window
    // that is never activated; 1.
    virtual int OnCreate(CREATESTRUCTW* create);
    // Rounds the window's corners (square while maximised) and asks for a paint; 1.
    virtual int OnSize(UINT type, int width, int height);
    virtual int OnMouseMove(UINT flags, CPoint point);
    virtual int OnMouseLeave(UINT flags, LPARAM lParam);
    virtual int OnMouseHover(UINT flags, LPARAM lParam);
    virtual int OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual int OnLButtonDown(UINT flags, CPoint point);
    virtual int OnLButtonUp(UINT flags, CPoint point);
    virtual int OnLButtonDblClk(UINT flags, CPoint point);
    virtual int OnRButtonDown(UINT flags, CPoint point);
    virtual int OnRButtonUp(UINT flags, CPoint point);
    virtual int OnRButtonDblClk(UINT flags, CPoint point);
    virtual int OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual int OnNcHitTest(CPoint point);
    virtual int OnGetMinMaxInfo(MINMAXINFO* info);
    virtual int OnNcCalcSize(int calcValidRects, NCCALCSIZE_PARAMS* params);
    virtual int OnNcActivate(int active);
    virtual int OnSetFocus(MWindow* previous);
    virtual int OnKillFocus(MWindow* next);
    virtual int OnWindowPosChanging(WINDOWPOS* position);
    virtual int OnWindowPosChanged(WINDOWPOS* position);
    virtual int OnPaint();
    virtual void OnTimer(UINT id);
    virtual int OnNcPaint();
    virtual int OnClose();
    virtual int PostNcDestroy();
    virtual int OnDestroy();

    // The background skin from GetSkinPath() + file; 1 when it loaded, else
    // 0 and no background.
    int LoadBKImage(CString file);
    // The same from a resource of the application module (type e.g. "PNG").
    int LoadBKImage(UINT resourceId, CString type);
    // Kept for the interface; the popups draw their own nine-grid corners.
    void SetBackMode(enumBackMode mode, int value);

protected:
    // Moves and sizes the window without activating it or changing its
    // place in the z-order.
    void Place(int x, int y, int width, int height);
    // A rounded-rectangle region of the window's size with corner x corner
    // ellipses (the system owns it afterwards).
    void SetupRegion(int corner);
    // Draws the background skin as a nine-grid into rect, when it loaded.
    void DrawBackground(Gdiplus::Graphics& graphics, const CRect& rect, int corner);

    SkinImage m_background;
    enumBackMode m_backMode = BACK_MODE_FRAME;
    int m_backValue = 18;
};

} // namespace Pelk
