/*
 * Keeps the text of a single-line rich edit in a band across the middle of the control: the spare
 * height becomes equal top and bottom padding, and the base class draws the skin and text.
 */
#include "MEditEx.h"

#include "CTxtWinHost.h"
#include "ControlFactory.h"

namespace Pelk {
namespace {

constexpr DWORD kSingleLineStyle = ES_AUTOHSCROLL | WS_HSCROLL;
// Half the height of a text band of one line at the default font.
constexpr int kHalfBand = 8;

} // namespace

MEditEx::MEditEx(MObject* parent, UINT id, CRect rect, const wchar_t* text, int visible, int enabled)
    : MRichEdit(parent, id, rect, text, visible, enabled) {
    m_winStyle = kSingleLineStyle;
}

MEditEx::~MEditEx() = default;

void MEditEx::SetControlRect(CRect rect) {
    m_rect = rect;
    if (!m_host) return;
    // A height of 30 gives 15 - 8 = 7 above and below, leaving a band of 16.
    const int inset = rect.Height() / 2 - kHalfBand;
    m_textPadding.top = inset;
    m_textPadding.bottom = inset;
    CRect area(rect.left + m_textPadding.left, rect.top + inset, rect.right - m_textPadding.right,
               rect.bottom - inset);
    PlaceSingleLineBars(area);
}

void MEditEx::DrawControl(HDC& hdc, CRect clip) {
    DrawSkin(hdc, m_rect.Width(), true, true);
    DrawText(hdc, clip);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MEditEx, TitleVisibleEnabled)
