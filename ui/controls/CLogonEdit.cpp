/*
 * Draws a one-line rich edit as a cached backdrop of icon, underline and label, with the text
 * painted over it. The label's size and place both depend on whether m_title is empty, so
 * GetLabelFontSize and GetLabelBox must switch together. SetControlRect turns the control's
 * rectangle into the text area and writes the paddings that GetLabelBox later reads.
 */
#include "CLogonEdit.h"

#include <gdiplus.h>

#include "CTxtWinHost.h"
#include "MRender.h"

namespace Pelk {
namespace {

constexpr DWORD kSingleLineStyle = ES_AUTOHSCROLL | WS_HSCROLL;
constexpr int kFontSize = 16;
// Left, top, right, bottom. The left 50 keeps the text clear of an icon up to 45 wide, as the icon
// starts at x 5.
constexpr RECT kPadding{50, 16, 5, 5};
constexpr int kAreaTop = 14;
constexpr int kAreaBottom = 5;
constexpr int kIconX = 5;
constexpr int kIconY = 16;
constexpr Gdiplus::ARGB kLineAndLabel = 0xFE898989;
constexpr int kLabelHeight = 16;
constexpr int kLabelWidthLess = 60;
constexpr int kSmallLabel = 9;
constexpr int kLargeLabel = 14;
constexpr int kSmallLabelX = 2;
constexpr int kSmallLabelY = 0;

} // namespace

CLogonEdit::CLogonEdit(MObject* parent, UINT id, CRect rect, const wchar_t* text, int visible, int enabled)
    : MRichEdit(parent, id, rect, text, visible, enabled) {
    m_winStyle = kSingleLineStyle;
    m_fontSize = kFontSize;
    m_textPadding = kPadding;
}

CLogonEdit::~CLogonEdit() = default;

void CLogonEdit::SetControlRect(CRect rect) {
    m_rect = rect;
    // Without a host there is no text area to place, so the rectangle is stored and the paddings
    // stay as they were.
    if (!m_host) return;
    m_textPadding.top = kAreaTop;
    m_textPadding.bottom = kAreaBottom;
    CRect area(rect.left + m_textPadding.left, rect.top + kAreaTop, rect.right - m_textPadding.right,
               rect.bottom - kAreaBottom);
    PlaceSingleLineBars(area);
}

int CLogonEdit::OnControlMouseMove(UINT, CPoint) { return 0; }

int CLogonEdit::GetLabelFontSize() const { return m_title.IsEmpty() ? kLargeLabel : kSmallLabel; }

RECT CLogonEdit::GetLabelBox() const {
    const int width = m_rect.Width() - kLabelWidthLess;
    if (!m_title.IsEmpty()) return RECT{kSmallLabelX, kSmallLabelY, kSmallLabelX + width, kSmallLabelY + kLabelHeight};
    const int inner = m_rect.Height() - m_textPadding.top - m_textPadding.bottom;
    // Centres the label between the paddings, one pixel low. With height 50, top 14 and bottom 5,
    // inner is 31 and y is 7 + 14 + 1 = 22, so the label spans 22 to 38.
    const int y = (inner - kLabelHeight) / 2 + m_textPadding.top + 1;
    return RECT{m_textPadding.left, y, m_textPadding.left + width, y + kLabelHeight};
}

void CLogonEdit::DrawLabel(HDC cache, int, int) {
    if (m_tipText.IsEmpty()) return;
    Gdiplus::Graphics graphics(cache);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::FontFamily* family = GetFontFamily(m_fontName.GetString());
    // A font name that yields no family falls back to the generic sans serif, so the label is
    // still drawn.
    Gdiplus::Font font(family ? family : Gdiplus::FontFamily::GenericSansSerif(),
                       static_cast<Gdiplus::REAL>(GetLabelFontSize()), m_fontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    const RECT box = GetLabelBox();
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(box.left), static_cast<Gdiplus::REAL>(box.top),
                                static_cast<Gdiplus::REAL>(box.right - box.left),
                                static_cast<Gdiplus::REAL>(box.bottom - box.top));
    Gdiplus::SolidBrush brush{Gdiplus::Color(kLineAndLabel)};
    graphics.DrawString(m_tipText.GetString(), m_tipText.GetLength(), &font, layout, &format, &brush);
}

void CLogonEdit::DrawControl(HDC& hdc, CRect clip) {
    DrawCachedFrame(hdc, 0, 1, [&](HDC cache, int width, int height) {
        {
            // The inner scope destroys this Graphics before DrawLabel opens its own on the same
            // DC, so two never work on it at once.
            Gdiplus::Graphics graphics(cache);
            if (m_iconImage && m_iconImage->GetLastStatus() == Gdiplus::Ok && m_iconWidth > 0) {
                graphics.DrawImage(m_iconImage, Gdiplus::Rect(kIconX, kIconY, m_iconWidth, m_iconHeight), 0, 0,
                                   m_iconWidth, m_iconHeight, Gdiplus::UnitPixel);
            }
            Gdiplus::SolidBrush line{Gdiplus::Color(kLineAndLabel)};
            graphics.FillRectangle(&line, 0, height - 1, width, 1);
        }
        DrawLabel(cache, width, height);
    });
    // The text comes after the cached frame; in the other order the frame would cover it.
    DrawText(hdc, clip);
}

} // namespace Pelk
