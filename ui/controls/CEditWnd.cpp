/*
 * Ties the native edit window to its MEdit. ShowEdit copies the field's settings, works out the
 * rectangle and creates the window; from then on messages arrive in OnWindowMessage, which handles
 * a few and passes the rest to the base class or the system edit. DetachOwner may clear m_field
 * while the window still lives, so the callbacks test it first.
 */
#include "CEditWnd.h"

#include "MEdit.h"
#include "PelkMessages.h"

namespace Pelk {

CEditWnd::CEditWnd() = default;
CEditWnd::~CEditWnd() = default;

HFONT CEditWnd::GetEditFont() { return m_field ? m_field->GetDefaultFont() : nullptr; }

CString CEditWnd::OwnerText() { return m_field ? m_field->GetTitleEx() : CString(); }

void CEditWnd::TakeText(const CString& text) {
    if (m_field) m_field->SetEditText(text.GetString());
}

// The field must drop its pointer before the object dies. No member may be touched after the
// delete.
void CEditWnd::OnEditGone() {
    if (m_field) m_field->SetEditWindow(nullptr);
    delete this;
}

void CEditWnd::DetachOwner() {
    m_field = nullptr;
    m_owner = nullptr;
}

// Does not test m_field, and neither does CreationRect; ShowEdit calls both after its own check.
void CEditWnd::TakeFieldSettings() {
    m_password = m_field->IsPassWordMode();
    m_readOnly = m_field->IsReadOnly();
    m_numberOnly = m_field->IsNumberOnly();
    m_textLimit = m_field->GetLimitText();
    m_passwordChar = m_field->GetPassWordChar();
    m_backgroundColor = m_field->GetEditBKColor();
    m_textColor = m_field->GetEditTextColor();
}

CRect CEditWnd::CreationRect() const {
    CRect place = m_field->GetTextRect();
    if (!place.IsRectEmpty()) return place;
    place = m_field->GetRect();
    place.left += 6;
    place.right -= 6;
    if (m_field->IsMultLineMode()) {
        place.top += 6;
        place.bottom -= 6;
    } else {
        const int size = m_field->GetFontWidth();
        // Centres a box of font size plus 2 in the field. Top 10, height 30 and size 14 give 10 +
        // 1 + (30 − 14 − 2) / 2 = 18, and the next line sets the bottom to 34.
        place.top = place.top + 1 + (place.Height() - size - 2) / 2;
        place.bottom = place.top + size + 2;
    }
    return place;
}

void CEditWnd::ShowEdit(MEdit* field) {
    m_field = field;
    if (!m_field || !m_field->GetManager()) return;
    TakeFieldSettings();
    const DWORD scroll = m_field->IsMultLineMode() ? ES_MULTILINE | ES_AUTOVSCROLL : ES_AUTOHSCROLL;
    CreateEdit(m_field, CreationRect(), scroll, m_field->GetTitleEx());
}

LRESULT CEditWnd::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KILLFOCUS:
        // Only a report: closing the editor is the focus change's business.
        if (m_field) m_field->SendMessageW(NOTIFY_EDIT_CLOSED, 0, 0);
        return SystemProc(message, wParam, lParam);
    case WM_CHAR:
        // Returning without SystemProc is what drops the character.
        if (m_field && m_field->GetCharMessage() == 0) return 1;
        return SystemProc(message, wParam, lParam);
    case WM_TIMER:
        if (wParam != kBlinkTimerId) return SystemProc(message, wParam, lParam);
        m_blink = !m_blink;
        InvalidateRect(static_cast<const RECT*>(nullptr), FALSE);
        return 0;
    case PELK_WM_REFLECTED_CTLCOLOREDIT:
    case PELK_WM_REFLECTED_CTLCOLORSTATIC:
        if (!m_field) return 0;
        // The brush is made once; until then the field's colours count.
        if (!m_backgroundBrush) m_backgroundColor = m_field->GetEditBKColor();
        m_textColor = m_field->GetEditTextColor();
        return NativeEditWindow::OnWindowMessage(message, wParam, lParam);
    default:
        return NativeEditWindow::OnWindowMessage(message, wParam, lParam);
    }
}

} // namespace Pelk
