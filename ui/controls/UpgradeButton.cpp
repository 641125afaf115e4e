/*
 * Draws a push button with an optional badge and passes pointer input on to the push model. The
 * model's state number is also the slice number that DrawControl asks of the strip, so a state
 * change needs just another copy, while a change of the badge needs all slices drawn again.
 * DrawSlice layers the skin frame, the title and the badge, in that order.
 */
#include "UpgradeButton.h"

#include <memory>

#include "ButtonDrawing.h"
#include "ControlFactory.h"

namespace Pelk {
namespace {

// One slice for each state of the push model, 0 to 3.
constexpr int kSlices = 4;
constexpr int kBadgeSize = 16;
constexpr Gdiplus::ARGB kBadgeColour = 0xFFFF0000;

} // namespace

UpgradeButton::UpgradeButton(MObject* parent, UINT id, CRect rect, const wchar_t* title,
                             int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
    m_alignment = 1;
    // The model starts as normal, so a button created disabled must be set here; no repaint is
    // requested.
    if (!enabled) m_push.SetState(ButtonDrawing::kDisabled);
}

UpgradeButton::~UpgradeButton() = default;

void UpgradeButton::SetUpgradeStatus(int status) {
    if (status == m_status) return;
    m_status = status;
    // The badge is painted into each cached slice, so copying another slice would not show the
    // change.
    UpdateControl(1, 0);
}

void UpgradeButton::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, kSlices, m_push.State(),
                  [this](Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
                      DrawSlice(graphics, slice, sliceRect);
                  });
}

void UpgradeButton::DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    const CSize frame = GetImageSize();
    // Both sizes must match exactly; one pixel of difference in either selects the nine-grid,
    // which fits the frame to the slice.
    if (frame.cx == sliceRect.Width() && frame.cy == sliceRect.Height()) {
        ButtonDrawing::DrawFrameAtOwnSize(graphics, m_image, slice, frame.cx, frame.cy,
                                          sliceRect.left, sliceRect.top);
    } else {
        ButtonDrawing::DrawFrameNineGrid(graphics, *this, slice, sliceRect, m_corner);
    }
    ButtonDrawing::DrawCentredTitle(graphics, *this, m_title, sliceRect, slice);
    if (m_status) DrawBadge(graphics, sliceRect);
}

void UpgradeButton::DrawBadge(Gdiplus::Graphics& graphics, const CRect& sliceRect) {
    // The graphics object is shared by all slices, so the old smoothing mode is put back at the
    // end and the next slice starts as this one did.
    const Gdiplus::SmoothingMode smoothing = graphics.GetSmoothingMode();
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::SolidBrush red{Gdiplus::Color(kBadgeColour)};
    // Measured within the strip, not the button: for slice 2 of a 100-pixel button it is 200 + 100
    // - 16 = 284. The top is 0 because slices start there.
    const int left = sliceRect.left + sliceRect.Width() - kBadgeSize;
    graphics.FillEllipse(&red, left, 0, kBadgeSize, kBadgeSize);
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush text(m_textColor);
    // The digit's box lies one pixel right of and below the circle's.
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(left + 1), 1.0f,
                             static_cast<Gdiplus::REAL>(kBadgeSize),
                             static_cast<Gdiplus::REAL>(kBadgeSize));
    graphics.DrawString(L"1", 1, font.get(), box, &format, &text);
    graphics.SetSmoothingMode(smoothing);
}

void UpgradeButton::SetControlEnabled(int enabled) {
    // The flag is stored before the model is told, as EnabledChanged expects; an unchanged value
    // causes no repaint.
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_push.EnabledChanged(enabled);
}

int UpgradeButton::OnControlMouseMove(UINT, CPoint point) { return m_push.MouseMove(point); }

int UpgradeButton::OnControlLButtonDown(UINT, CPoint point) { return m_push.LButtonDown(point); }

int UpgradeButton::OnControlLButtonUp(UINT, CPoint point) { return m_push.LButtonUp(point); }

int UpgradeButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
    return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(UpgradeButton, TitleVisibleEnabled)
