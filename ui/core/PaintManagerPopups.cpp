// The paint manager's popups: the window's balloon tip, made on first use
// and destroyed with the manager, and the settings of the window's drop
// shadow, passed on to the shadow it embeds.
#include "MAirBladder.h"
#include "Manager.h"
#include "PaintManager.h"

namespace Pelk {
namespace {

constexpr DWORD kBalloonStyle = 0x96000080;

} // namespace

// --- balloon ----------------------------------------------------------------------

int PaintManager::SetAirBladderMsg(const wchar_t* text, POINT point, AIRBLADDER_TYPE type,
                                   AIRBLADDER_MODE mode) {
    if (!m_balloon) {
        if (!HasWindow()) return 0;
        m_balloon = new MAirBladder;
        // Not activated by its creation either: the window under it stays
        // active with an open editor or drop-down.
        m_balloon->Create(m_paintWnd, L"AirBladder Window", kBalloonStyle, WS_EX_NOACTIVATE, CRect(), nullptr);
        m_balloon->LoadBKImage(L"img_tip_bk.png");
        m_balloon->LoadArrowLImage(L"img_tip_arrow_left.png");
        m_balloon->LoadArrowRImage(L"img_tip_arrow_right.png");
        m_balloon->LoadArrowTImage(L"img_tip_arrow_top.png");
    }
    return m_balloon->SetAirBladderMsg(text, point, type, mode);
}

int PaintManager::ShowAirBladder(int show, int owner) {
    if (!m_balloon) return 0;
    if (owner != 0) {
        if (show) {
            m_balloonOwner = owner;
        } else if (owner != m_balloonOwner) {
            // Only the one that showed the balloon takes it away.
            return 0;
        }
    }
    return m_balloon->ShowWindow(show);
}

void PaintManager::HideAirBladderAsFocusMoves(UINT message, WPARAM wParam) {
    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_NCLBUTTONDOWN ||
                       message == WM_NCRBUTTONDOWN;
    const bool deactivated = message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE;
    if (!press && !deactivated) return;
    if (m_balloon && m_balloon->IsWindowVisible()) m_balloon->OnKillFocus(nullptr);
}

void PaintManager::DestroyAirBladder() {
    if (!m_balloon) return;
    const HWND window = m_balloon->GetSafeHwnd();
    if (window && ::IsWindow(window)) ::DestroyWindow(window);
    delete m_balloon;
    m_balloon = nullptr;
}

// --- shadow -----------------------------------------------------------------------

void PaintManager::CreateShadow(int show, bool flag) {
    MShadow::Initialize(Manager::m_hInstance, flag);
    m_shadow.ShowShadow(show);
    m_shadow.Create(this);
}

int PaintManager::SetSize(int size) { return m_shadow.SetSize(size); }

int PaintManager::SetSharpness(UINT sharpness) { return m_shadow.SetSharpness(sharpness); }

int PaintManager::SetDarkness(UINT darkness) { return m_shadow.SetDarkness(darkness); }

int PaintManager::SetPosition(int x, int y) { return m_shadow.SetPosition(x, y); }

int PaintManager::SetShadowColor(COLORREF colour) { return m_shadow.SetColor(colour); }

void PaintManager::SetShadowImage(const wchar_t* file, CRect corner) {
    m_shadow.SetImage(file);
    if (corner.left >= 0 && corner.top >= 0 && corner.right >= 0 && corner.bottom >= 0) {
        m_shadow.SetShadowCorner(corner);
    }
}

void PaintManager::SetShadowImage(UINT resourceId, CRect corner) {
    m_shadow.SetImage(resourceId);
    if (corner.left >= 0 && corner.top >= 0 && corner.right >= 0 && corner.bottom >= 0) {
        m_shadow.SetShadowCorner(corner);
    }
}

void PaintManager::SetShadowShow(int show) { m_shadow.ShowShadow(show); }

void PaintManager::DisableShadow(int disable) { m_shadow.DisableShadow(disable); }

} // namespace Pelk
