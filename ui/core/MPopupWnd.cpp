/*
 * Runs a popup window that hosts controls and passes the work on to helpers and to its embedded
 * paint manager. Window messages go to DispatchPopupMessage first and reach MWindow only when left
 * unanswered. Hosted controls have the popup as parent, so their reports arrive in OnBaseMessage
 * and go to OnMessage, while their repaint requests go to the paint manager. Subclasses add
 * behaviour by overriding the handlers that just return a fixed value here, and can use
 * SendMessageToParent to tell the parent.
 */
#include "MPopupWnd.h"

#include "MControl.h"
#include "PopupDispatch.h"

namespace Pelk {

MPopupWnd::MPopupWnd() = default;

// The embedded paint manager goes with the object and takes the controls
// with it; the window, when it still exists, is its owner's to destroy.
MPopupWnd::~MPopupWnd() = default;

// --- the window side -----------------------------------------------------------------

LRESULT MPopupWnd::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A separate flag is needed because 0 can be a valid answer, so the result alone cannot tell
    // whether the base class should still run.
    bool answered = false;
    LRESULT result = DispatchPopupMessage(*this, m_paintManager, message, wParam, lParam, answered);
    if (answered) return result;
    return MWindow::OnWindowMessage(message, wParam, lParam);
}

int MPopupWnd::PreTranslateMessage(MSG*) { return 0; }

int MPopupWnd::OnInitDialog() {
    InitPopupWindow(*this, m_paintManager, m_hWnd);
    return 1;
}

void MPopupWnd::OnDestroyMessage(HWND) {}

MObject* MPopupWnd::GetParent() { return m_parent; }

// Reports go to the parent's OnMessage, which only a control has.
MControl* MPopupWnd::ParentControl() const { return dynamic_cast<MControl*>(m_parent); }
void MPopupWnd::InitUI(CRect) {}
void MPopupWnd::UISize(CRect) {}
// Reports from the controls end here: a subclass must override this to act on them or to send them
// on to the parent.
LRESULT MPopupWnd::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

LRESULT MPopupWnd::OnUserCloseWindow(WPARAM wParam, LPARAM lParam) {
    PostPopupClose(*this, wParam, lParam);
    return 1;
}

void MPopupWnd::CloseWindow() {
    // The close is only posted, so the window still exists when this returns and the calling
    // handler can finish.
    PostPopupClose(*this, 0, 0);
}

int MPopupWnd::OnCreate(CREATESTRUCTW*) {
    FixPopupStyles(m_hWnd);
    return 1;
}

int MPopupWnd::OnSize(UINT, int, int) {
    ResizePopup(*this, m_hWnd);
    return 0;
}

int MPopupWnd::OnMouseMove(UINT, CPoint) { return 0; }
int MPopupWnd::OnMouseLeave(WPARAM, LPARAM) { return 0; }
int MPopupWnd::OnMouseHover(WPARAM, LPARAM) { return 0; }
int MPopupWnd::OnMouseWheel(UINT, short, CPoint) { return 0; }
int MPopupWnd::OnLButtonDown(UINT, CPoint) { return 0; }
int MPopupWnd::OnLButtonUp(UINT, CPoint) { return 0; }
int MPopupWnd::OnLButtonDblClk(UINT, CPoint) { return 0; }
int MPopupWnd::OnRButtonDown(UINT, CPoint) { return 0; }
int MPopupWnd::OnRButtonUp(UINT, CPoint) { return 0; }
int MPopupWnd::OnRButtonDblClk(UINT, CPoint) { return 0; }
int MPopupWnd::OnKeyDown(UINT, UINT, UINT) { return 0; }
int MPopupWnd::OnNcHitTest(CPoint) { return 0; }
int MPopupWnd::OnGetMinMaxInfo(MINMAXINFO*) { return 0; }
int MPopupWnd::OnNcCalcSize(int, NCCALCSIZE_PARAMS*) { return 0; }

int MPopupWnd::OnNcActivate(int active) {
    // Losing activation (a click elsewhere, another application) closes it.
    if (!active) PostPopupClose(*this, 0, 0);
    return 1;
}

int MPopupWnd::OnWindowPosChanging(WINDOWPOS*) { return 0; }

int MPopupWnd::OnWindowPosChanged(WINDOWPOS* position) {
    // The guard flag and the last place live in the object because they must outlast one call: the
    // nested message needs the flag, and the next move needs the place.
    if (position) PopupPlaceChanged(*this, m_hWnd, *position, m_inPosChanged, m_lastPlace);
    return 1;
}

int MPopupWnd::OnPaint() { return 0; }
void MPopupWnd::OnTimer(UINT) {}
int MPopupWnd::OnNcPaint() { return 0; }
int MPopupWnd::OnClose() { return 1; }
int MPopupWnd::PostNcDestroy() { return 0; }
int MPopupWnd::OnDestroy() { return 0; }

// --- the controls' parent ---------------------------------------------------------------

LRESULT MPopupWnd::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    return OnMessage(id, code, wParam, lParam);
}

LRESULT MPopupWnd::OnControlUpdate(CRect rect, int flag, MControl* control) {
    return m_paintManager.OnControlUpdate(rect, flag, control);
}

// --- services ---------------------------------------------------------------------------

int MPopupWnd::LoadBKImage(CString file) { return m_paintManager.LoadBKImage(file); }

int MPopupWnd::LoadBKImage(UINT resourceId, CString type) {
    return m_paintManager.LoadBKImage(resourceId, type);
}

void MPopupWnd::SetBackMode(enumBackMode mode, int value) { m_paintManager.SetBackMode(mode, value); }

void MPopupWnd::SetScrollResID(UINT vertical, UINT horizontal) {
    m_paintManager.SetScrollResID(vertical, horizontal);
}

void MPopupWnd::SetLayeredWindow(int layered) { m_paintManager.SetLayeredWindow(layered); }

void MPopupWnd::SetupBackTranslucent() {
    if (!IsLive()) return;
    // Alpha wins over the colour key, and only its low byte counts: 511 is treated as 255, while
    // 256 becomes 0, fully transparent. With alpha 255 and key 0xFFFFFF nothing is changed, so a
    // layered style set earlier stays.
    if ((m_alpha & 0xFF) != 255) {
        // The layered style has to be on first, since SetLayeredWindowAttributes fails on a window
        // without it.
        ModifyExStyle(0, WS_EX_LAYERED, 0);
        ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_alpha), LWA_ALPHA);
    } else if (m_colorKey != 0xFFFFFF) {
        ModifyExStyle(0, WS_EX_LAYERED, 0);
        ::SetLayeredWindowAttributes(m_hWnd, m_colorKey, 255, LWA_COLORKEY);
    }
}

void MPopupWnd::SetupRegion(int w) {
    CRect window;
    if (IsLive()) ::GetWindowRect(m_hWnd, &window);
    // A window region is measured from the window's own top left corner, hence 0, 0 and not the
    // screen position. The last two values are the full width and height of the corner ellipse, so
    // w 10 rounds with a radius of 5.
    HRGN region = ::CreateRoundRectRgn(0, 0, window.Width(), window.Height(), w, w);
    // The system owns the region once it is set.
    if (region && (!IsLive() || !::SetWindowRgn(m_hWnd, region, TRUE))) ::DeleteObject(region);
}

MControl* MPopupWnd::CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                                int visible, int enabled) {
    // Kind 0 makes an area and the 1 in CreateControl a child; passing this as parent is what
    // brings their reports back to the popup.
    return m_paintManager.CreateControl(0, this, className, id, rect, title, visible, enabled);
}

MControl* MPopupWnd::CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                                   int visible, int enabled) {
    return m_paintManager.CreateControl(1, this, className, id, rect, title, visible, enabled);
}

MControl* MPopupWnd::GetControl(UINT id) { return m_paintManager.GetControl(id); }

int MPopupWnd::SendMessageToParent(UINT code, WPARAM wParam, LPARAM lParam) {
    MControl* parent = ParentControl();
    // Calls the parent's OnMessage directly, without its OnBaseMessage, and with id 0. A parent
    // that is not an MControl also yields 0, and the result is cut to an int, so a 64-bit pointer
    // cannot be returned this way.
    return parent ? static_cast<int>(parent->OnMessage(0, code, wParam, lParam)) : 0;
}

} // namespace Pelk
