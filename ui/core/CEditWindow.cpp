#include "CEditWindow.h"

#include "MControlFont.h"

namespace Pelk {
namespace {

// The list rows' edit shows a line of the owner's font size with a pixel
// of air above and below, 6 pixels in from the row's sides.
constexpr int kSideInset = 6;
constexpr int kLineAir = 2;
// The edit's cell height is the font size plus this.
constexpr int kCellExtra = 6;

} // namespace

CEditWindow::CEditWindow() = default;

CEditWindow::~CEditWindow() = default;

CRect CEditWindow::LineRect(CRect ownerRect, int fontSize) {
    CRect rect = ownerRect;
    rect.left += kSideInset;
    rect.right -= kSideInset;
    rect.top += (rect.Height() - fontSize - kLineAir) / 2;
    rect.bottom = rect.top + fontSize + kLineAir;
    return rect;
}

void CEditWindow::ShowEdit(MControlFont* owner, CRect rect) {
    if (!owner) return;
    if (rect.IsRectEmpty()) rect = LineRect(owner->GetRect(), owner->GetFontWidth());
    CreateEdit(owner, rect, ES_AUTOHSCROLL, owner->GetTitle());
}

HFONT CEditWindow::GetEditFont() {
    if (m_font) return m_font;
    const int size = m_owner ? m_owner->GetFontWidth() : 0;
    LOGFONTW font = OwnerLogFont(size + kCellExtra);
    m_font = ::CreateFontIndirectW(&font);
    return m_font;
}

LRESULT CEditWindow::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        // Enter ends the edit: the list takes the text and hides the window.
        if (wParam == VK_RETURN && m_owner) m_owner->SetControlFocus(0);
        return SystemProc(message, wParam, lParam);
    case WM_KILLFOCUS:
        // Losing the focus leaves the edit open: the list decides when it ends.
        ::DefWindowProcW(m_hWnd, message, wParam, lParam);
        return SystemProc(message, wParam, lParam);
    default:
        return NativeEditWindow::OnWindowMessage(message, wParam, lParam);
    }
}

CString CEditWindow::OwnerText() { return m_owner ? m_owner->GetTitle() : CString(); }

void CEditWindow::TakeText(const CString& text) {
    if (m_owner) m_owner->SetTitle(text);
}

void CEditWindow::OnEditGone() {
    if (m_ownerSlot) *m_ownerSlot = nullptr;
    delete this;
}

} // namespace Pelk
