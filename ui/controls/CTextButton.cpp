/*
 * Draws a button that consists of its title alone, as one strip with a slice for each state, and
 * leaves the mouse handling to the push behaviour. That behaviour holds the current state;
 * painting passes it to the strip, which calls back to draw a slice in that state's colour. The
 * constructor and the enable call keep the state in step with the enabled flag.
 */
#include "CTextButton.h"

#include <memory>

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "MRender.h"

namespace Pelk {
namespace {

constexpr int kSlices = 4;
// The measured text is placed as if it were this much wider.
constexpr int kTextPadding = 6;
constexpr int kTopOffset = 2;

} // namespace

CTextButton::CTextButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                         int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
    SetTextColor(Gdiplus::Color(0xFECCCCCC));
    if (!enabled) m_push.SetState(ButtonDrawing::kDisabled);
}

CTextButton::~CTextButton() = default;

void CTextButton::SetTextButtonColor(Gdiplus::Color normal, Gdiplus::Color hover,
                                     Gdiplus::Color pressed, Gdiplus::Color disabled) {
    SetTextColor(normal);
    m_hoverColour = hover;
    m_pressedColour = pressed;
    m_disabledColour = disabled;
}

// The normal slice, and a number outside the four states, falls to the default and takes the
// control's own text colour, which is why SetTextButtonColor stores its first colour there.
Gdiplus::Color CTextButton::SliceColour(int slice) const {
    switch (slice) {
    case ButtonDrawing::kHover: return m_hoverColour;
    case ButtonDrawing::kPressed: return m_pressedColour;
    case ButtonDrawing::kDisabled: return m_disabledColour;
    default: return m_textColor;
    }
}

void CTextButton::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, kSlices, m_push.State(),
                  [this](Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
                      DrawSlice(graphics, slice, sliceRect);
                  });
}

void CTextButton::DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    if (m_title.IsEmpty()) return;
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(ButtonDrawing::kTextFlags);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    const Gdiplus::Size text = MRender::GetTextBounds(*font, format, m_title);
    const int width = sliceRect.Width();
    const int height = sliceRect.Height();
    int x = 0;
    // With a slice 100 wide and text 54 wide, the padded text counts as 60: centred it starts at
    // 20, right-aligned at 40. Other alignments keep x at 0.
    if (m_alignment == 1) x = (width - (text.Width + kTextPadding)) / 2;
    if (m_alignment == 2) x = width - (text.Width + kTextPadding);
    int y = 0;
    if (m_vAlignment == 4) y = (height - text.Height) / 2;
    if (m_vAlignment == 8) y = height - text.Height;
    const int sink = slice == ButtonDrawing::kPressed ? 1 : 0;
    // Only x is moved by the slice's own left edge; y counts from the top of the strip. A pressed
    // slice shifts the text one pixel right and down.
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(sliceRect.left + x + sink),
                                static_cast<Gdiplus::REAL>(y + kTopOffset + sink),
                                static_cast<Gdiplus::REAL>(width - x),
                                static_cast<Gdiplus::REAL>(text.Height));
    Gdiplus::SolidBrush brush(SliceColour(slice));
    graphics.DrawString(m_title.GetString(), m_title.GetLength(), font.get(), layout, &format,
                        &brush);
}

void CTextButton::SetControlEnabled(int enabled) {
    // The flags are compared as plain ints, so a repeated call with the same value does not
    // disturb the push state.
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_push.EnabledChanged(enabled);
}

int CTextButton::OnControlMouseMove(UINT, CPoint point) { return m_push.MouseMove(point); }

int CTextButton::OnControlLButtonDown(UINT, CPoint point) { return m_push.LButtonDown(point); }

int CTextButton::OnControlLButtonUp(UINT, CPoint point) { return m_push.LButtonUp(point); }

} // namespace Pelk

PELK_REGISTER_CONTROL(CTextButton, TitleVisibleEnabled)
