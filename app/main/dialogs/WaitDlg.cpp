/*
 * Runs a small modal animation window until DoOK ends it. ShowCentered creates it over the parent,
 * InitUI loads the animation, and DoOK and OnInitDialog meet through two flags so that an early
 * finish is not lost.
 */
#include "dialogs/WaitDlg.h"

#include "CGifPicture.h"

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr COLORREF kBackColour = 0x333333;
constexpr UINT kTickMs = 10;

} // namespace

WaitDlg::WaitDlg() = default;

WaitDlg::~WaitDlg() = default;

UINT WaitDlg::ShowCentered(HWND parent) {
    RECT area{};
    ::GetWindowRect(parent, &area);
    // A parent 1280 wide with its left edge at 100 gives x = 100 + (1280 - 102) / 2 = 689.
    const int x = area.left + ((area.right - area.left) - kSize) / 2;
    const int y = area.top + ((area.bottom - area.top) - kSize) / 2;
    if (!Create(parent, L"WaitDlg", kDialogStyle, WS_EX_TOOLWINDOW, CRect(x, y, x + kSize, y + kSize))) {
        return 0xFFFFFFFF;
    }
    return ShowModal(SW_SHOW);
}

void WaitDlg::DoOK() {
    // The done flag is set before the window check, while OnInitDialog sets ready before checking
    // done. Reversing either pair could let both sides miss each other and leave the dialog open.
    m_doneRequested.store(true);
    if (m_windowReady.load()) MDialog::DoOK();
}

int WaitDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    m_paintManager.SetBackColor(kBackColour, kBackColour);
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetMTimer(kTickMs);
    EnableWndDrag(1);
    // From here on a DoOK posts itself; one that came earlier is answered
    // now, so a dialog whose command is already over ends as it appears.
    m_windowReady.store(true);
    if (m_doneRequested.load()) MDialog::DoOK();
    return 1;
}

void WaitDlg::InitUI(CRect) {
    SetLayeredWindow(1);
    auto* animation = dynamic_cast<Pelk::CGifPicture*>(
        CreateControl(L"CGifPicture", kAnimationId, CRect(1, 1, kSize - 1, kSize - 1), L"", 1, 1));
    if (!animation) return;
    animation->SetImage(L"loading.gif", 1);
    animation->SetRunState(1, 0);
    animation->AddMTimer();
}

void WaitDlg::UISize(CRect) {}

LRESULT WaitDlg::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

int WaitDlg::OnDestroy() { return 0; }
