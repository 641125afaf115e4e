#pragma once

#include <windows.h>

#include "CRect.h"
#include "CString.h"
#include "PelkApi.h"

namespace Pelk {

// The native window under every window of the library. The object is handed
// to CreateWindowExW as its creation parameter; the static window procedures
// find it again from the handle (the window's user data for the library's own
// classes, the window property "Control" for superclasses of system classes)
// and give every message to OnWindowMessage.
//
// The object never destroys its window and never deletes itself: whoever owns
// the object destroys the window first. The object must outlive its window.
//
// Threads: everything on the thread that created the window, except
// PostMessageW, which any thread may call.
class PELK_API MWindow {
public:
    MWindow();
    MWindow(const MWindow& other);
    MWindow& operator=(const MWindow& other);

    // The virtual operations, in the order derived windows rely on.
    virtual ~MWindow();
    virtual const wchar_t* GetWindowClassName() const;
    // A system class name ("Edit") makes the window a superclass of it.
    virtual const wchar_t* GetSuperClassName() const;
    virtual int ShowWindow(int show);
    virtual LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Non-zero keeps the message from being translated and dispatched.
    virtual int PreTranslateMessage(MSG* message);
    virtual int OnInitDialog();
    // Called once the window is gone; the handle no longer names a window.
    virtual void OnDestroyMessage(HWND hwnd);

    int RegisterWindowClass();
    int RegisterSuperClass();

    // Returns the existing handle when the object's window still exists.
    HWND Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, CRect rect, HMENU menu);
    HWND Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, CRect rect);
    HWND Create(HWND parent);
    HWND Create(HWND parent, CRect rect);

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Runs the window's own message loop until the window is destroyed (or
    // WM_QUIT arrives, which is posted again for the enclosing loop). The
    // result is the wParam of the last WM_CLOSE posted to the window, 0 when
    // none was, 0xFFFFFFFF when there is no window.
    UINT ShowModal(int show);

    // Centres over center's window, else the parent (child windows) or the
    // owner, else the work area of the window's monitor.
    void CenterWindow(MWindow* center = nullptr);
    void BringToTop();
    void SetIcon(UINT resourceId);

    HWND GetSafeHwnd() const;
    HWND GetParentHwnd() const;

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // 0 when the new style equals the old one; swpFlags non-zero recomputes the frame.
    int ModifyStyle(DWORD remove, DWORD add, UINT swpFlags);
    int ModifyExStyle(DWORD remove, DWORD add, UINT swpFlags);

    int GetClientRect(RECT* rect);
    int GetWindowRect(RECT* rect);
    void SetWindowTextW(const wchar_t* text);
    void GetWindowTextW(CString& text);
    int GetWindowTextLengthW();

    int EnableWindow(int enable);
    int IsWindowEnabled();
    int IsWindowVisible();
    int IsIconic();

    void InvalidateRect(CRect rect, int erase);
    // A null rectangle invalidates the whole client area.
    void InvalidateRect(const RECT* rect, int erase);

    HWND SetCapture();
    // Releases the thread's capture, whichever window holds it.
    int ReleaseCapture();
    HWND SetFocus();
    UINT SetTimer(UINT id, UINT ms, TIMERPROC proc);
    int KillTimer(UINT id);

    int ClientToScreen(POINT* point);
    int ScreenToClient(POINT* point);
    int ClientToScreen(RECT* rect);
    int ScreenToClient(RECT* rect);

    int SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    int MoveWindow(int x, int y, int width, int height, int repaint);
    int MoveWindow(const RECT* rect, int repaint);

    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam);
    // May be called from any thread.
    LRESULT PostMessageW(UINT message, WPARAM wParam, LPARAM lParam);
    int DestroyWindow();

protected:
    HWND m_hWndParent;
    HWND m_hWnd;
    // Where unanswered messages go: DefWindowProcW, or the system class's
    // procedure for a superclass.
    WNDPROC m_OldWndProc;

private:
    // The icons SetIcon loaded, destroyed when replaced and after the window
    // is gone. A copy owns none.
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    void destroyIcons();
    // Handle neither null nor INVALID_HANDLE_VALUE.
    bool hasHandle() const;
    // Handle not null and naming a window.
    bool isLive() const;
    // The last message of a window: the previous procedure answers it, then
    // the window and the object are unlinked and OnDestroyMessage runs.
    static LRESULT finishWindow(MWindow* window, HWND hwnd, WPARAM wParam, LPARAM lParam, bool byProperty);
};

} // namespace Pelk
