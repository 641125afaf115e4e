/*
 * Turns a pointer position into a value within a range and draws that value as a filled track, a
 * thumb and a label. Presses and drags go through MoveThumbPos, which sets the value, places the
 * thumb, repaints and notifies in that order; wheel steps go through SetProgress instead. m_state
 * is 0 at rest, 1 under the pointer and 2 during a drag, and it decides both how a mouse move is
 * read and which thumb frame appears. The picture is built once into a memory bitmap and copied
 * from there until it is marked stale.
 */
#include "MSlider.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "ImgResInfo.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kTrackX = 12;
constexpr int kFilledX = 10;
constexpr int kTrackY = 15;
constexpr int kTrackMargin = 20;
constexpr int kLabelHeight = 20;
constexpr int kThumbFrames = 4;

} // namespace

MSlider::MSlider(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    SetTextColor(Gdiplus::Color(0xFF050505));
    SetAlignment(1);
    // The thumb rectangle has to exist before any image is loaded; it uses the default thumb size
    // until SetThumbImage replaces that.
    SetControlRect(rect);
}

MSlider::~MSlider() = default;

// --- images and value ------------------------------------------------------------------

int MSlider::SetImage(const wchar_t* file, int states) {
    if (!m_manager) return 0;
    const ImgResInfo* record = m_manager->AddImgResInfo(file, 1);
    if (!record || !record->image) return 0;
    m_imageStates = states;
    m_image = record->image;
    m_imageWidth = record->width;
    m_imageHeight = record->height / 2;
    UpdateControl(1, 0);
    return 1;
}

// The new size reaches m_thumbRect, and so hit testing, at the next PlaceThumb, which a new
// rectangle or a changed value triggers.
int MSlider::SetThumbImage(const wchar_t* file) {
    if (!m_manager) return 0;
    const ImgResInfo* record = m_manager->AddImgResInfo(file, kThumbFrames);
    if (!record || !record->image) return 0;
    m_thumbImage = record->image;
    m_thumbFrameWidth = record->width;
    m_thumbFrameHeight = record->height;
    m_thumbWidth = record->width;
    m_thumbHeight = record->height;
    return 1;
}

// Returns the value in force afterwards, which may differ from the one asked for: with maximum 10,
// 15 gives 10 and -3 leaves the old value.
int MSlider::SetProgress(int value) {
    if (value > m_maxProgress) value = m_maxProgress;
    if (value >= 0 && value != m_progress) {
        m_progress = value;
        SetControlRect(m_rect);
        UpdateControl(1, 0);
    }
    return m_progress;
}

// --- placement -------------------------------------------------------------------------

int MSlider::ThumbOffset() const {
    const int travel = m_rect.Width() - m_thumbWidth;
    const long long span = static_cast<long long>(m_maxProgress) - m_minProgress;
    // An empty or reversed range has nowhere to travel.
    if (span <= 0 || travel <= 0) return 0;
    // Width 236 and a thumb of 36 leave 200 pixels of travel, so 5 in the range 0 to 10 lies at
    // 100. The clamp is needed because changing the minimum or maximum does not adjust the
    // progress, which can then lie outside the range.
    const long long offset = static_cast<long long>(travel) * (m_progress - m_minProgress) / span;
    return static_cast<int>(std::clamp<long long>(offset, 0, travel));
}

void MSlider::PlaceThumb() {
    if (m_thumbWidth == 0) m_thumbWidth = m_thumbFrameWidth;
    if (m_thumbHeight == 0) m_thumbHeight = m_thumbFrameHeight;
    const int offset = ThumbOffset();
    m_thumbRect = CRect(m_rect.left + offset, m_rect.top, m_rect.left + offset + m_thumbWidth,
                        m_rect.top + m_thumbHeight);
}

void MSlider::SetControlRect(CRect rect) {
    m_rect = rect;
    PlaceThumb();
}

int MSlider::MoveThumbPos(CPoint point) {
    const int travel = m_rect.Width() - m_thumbWidth;
    int value = m_minProgress;
    // Too narrow a slider to travel gives the minimum rather than a division by zero.
    if (travel > 0) {
        // Counting the values rather than the gaps gives each one an equal share of the travel.
        // With range 0 to 10 and travel 200 there are 11 steps of about 18 pixels: x = 100 gives
        // 100 * 11 / 200 = 5. From x = 200 on the result is 11 or more and is cut to 10 below.
        const long long steps = static_cast<long long>(m_maxProgress) - m_minProgress + 1;
        const long long picked = static_cast<long long>(point.x - m_rect.left) * steps / travel;
        // Narrows to int only after limiting, since a wide range times the pointer offset can
        // exceed an int.
        value = static_cast<int>(std::clamp<long long>(picked + m_minProgress, INT_MIN, INT_MAX));
    }
    // The minimum is applied last, so it wins if the range is reversed.
    value = std::max(std::min(value, m_maxProgress), m_minProgress);
    if (value == m_progress) return value;
    m_progress = value;
    PlaceThumb();
    UpdateControl(1, 0);
    // Sent after the value and thumb are updated, so a receiver that reads them back sees the new
    // state.
    SendMessageW(NOTIFY_SCROLLED, static_cast<WPARAM>(value), 0);
    return value;
}

// --- input -----------------------------------------------------------------------------

int MSlider::PtInRect(CPoint point) {
    // A drag keeps the pointer even when it leaves the track.
    if (m_state == 2 && m_visible) return 1;
    return MControlFont::PtInRect(point);
}

int MSlider::SetState(int state) {
    if (state == m_state) return 0;
    m_state = state;
    UpdateControl(0, 0);
    return 1;
}

int MSlider::OnControlMouseMove(UINT, CPoint point) {
    if (!m_enabled) return 0;
    if (m_state == 2) {
        // The value follows the pointer wherever it goes; positions beyond either end are clamped
        // to the range.
        MoveThumbPos(point);
        return 1;
    }
    if (m_pressed) return 0;
    const int state = m_rect.PtInRect(point) && m_thumbRect.PtInRect(point) ? 1 : 0;
    if (state == m_state && m_update) return 0;
    m_state = state;
    // The thumb's hover frame is part of the one cached image.
    SetUpdate(0, 0);
    UpdateControl(0, 0);
    return 1;
}

int MSlider::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled) return 0;
    if (m_thumbRect.PtInRect(point)) {
        const int changed = SetState(2);
        MoveThumbPos(point);
        return changed;
    }
    // A press on the track moves the thumb first and starts a drag only if the thumb then lies
    // under the pointer. With travel 200 and range 0 to 10, x = 20 picks 1 and the thumb lands at
    // 20, so the drag starts; x = 38 picks 2, the thumb lands at 40, and it does not.
    MoveThumbPos(point);
    if (m_thumbRect.PtInRect(point)) return SetState(2);
    return 0;
}

int MSlider::OnControlLButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const int state = m_thumbRect.PtInRect(point) ? 1 : 0;
    const bool changed = state != m_state;
    m_state = state;
    // Goes out on every release while enabled, even if the state stays the same, so the parent can
    // apply the value at this point.
    SendMessageW(NOTIFY_CLICKED, 0, 0);
    if (!changed) return 0;
    // The thumb's frame changes with the state and lives in the cached image.
    SetUpdate(0, 0);
    UpdateControl(0, 0);
    return 1;
}

LRESULT MSlider::OnWindowMessage(UINT message, WPARAM, LPARAM lParam) {
    if (m_state != 2) return 0;
    const HWND own = m_manager ? m_manager->GetPaintWnd() : nullptr;
    // The window's own release of the capture (a button coming up) reports
    // no new owner; the release itself ends the drag then.
    const bool captureTaken = message == WM_CAPTURECHANGED && lParam != 0 && reinterpret_cast<HWND>(lParam) != own;
    if (!captureTaken && message != WM_CANCELMODE) return 0;
    m_state = 0;
    // OnControlMouseMove ignores hover while this is set, and no release will come to clear it.
    m_pressed = 0;
    SetUpdate(0, 0);
    UpdateControl(0, 0);
    // As a release would: the parent applies the value the drag left.
    SendMessageW(NOTIFY_CLICKED, 0, 0);
    return 0;
}

int MSlider::OnControlScroll(int, UINT direction, CPoint) {
    if (!m_enabled) return 1;
    // Direction 1 lowers the value by one and any other direction raises it. The wheel event is
    // reported as handled even at the ends of the range and when disabled.
    int candidate = direction == 1 ? m_progress - 1 : m_progress + 1;
    candidate = std::max(std::min(candidate, m_maxProgress), m_minProgress);
    if (candidate == m_progress) return 1;
    const int before = m_progress;
    SetProgress(candidate);
    // SetProgress refuses negative values, so the notification depends on the value having really
    // changed.
    if (m_progress != before) SendMessageW(NOTIFY_CLICKED, 0, 0);
    return 1;
}

// --- drawing ---------------------------------------------------------------------------

void MSlider::DrawCache(HDC cache, int width, int height) {
    // Painted from back to front: empty track, filled part, thumb, label. Coordinates count from
    // the slider's own corner.
    Gdiplus::Graphics graphics(cache);
    if (m_image && m_imageHeight > 0) {
        graphics.DrawImage(m_image, Gdiplus::Rect(kTrackX, kTrackY, width - kTrackMargin, m_imageHeight),
                           0, m_imageHeight, m_imageWidth, m_imageHeight, Gdiplus::UnitPixel);
    }
    if (m_thumbImage && m_minProgress < m_maxProgress) {
        const int offset = ThumbOffset();
        if (m_image && m_imageHeight > 0) {
            // The filled part is drawn unscaled, so its width may not exceed the image's. At
            // offset 100 it is 110 wide and runs from 10 to 120, ending beneath a thumb that
            // covers 100 to 136.
            const int filled = std::min(offset + kFilledX, m_imageWidth);
            graphics.DrawImage(m_image, Gdiplus::Rect(kFilledX, kTrackY, filled, m_imageHeight), 0, 0,
                               filled, m_imageHeight, Gdiplus::UnitPixel);
        }
        // Hover and drag share the second frame of the strip.
        const int frame = m_state == 0 ? 0 : 1;
        graphics.DrawImage(m_thumbImage, Gdiplus::Rect(offset, 0, m_thumbWidth, m_thumbHeight),
                           frame * m_thumbFrameWidth, 0, m_thumbFrameWidth, m_thumbFrameHeight,
                           Gdiplus::UnitPixel);
    }
    if (!m_showText) return;
    CString label;
    label.Format(L"%s%d", m_title.GetString(), m_progress);
    // The font is owned here and released when the drawing is done.
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(ButtonDrawing::kTextFlags);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::SolidBrush brush(m_textColor);
    const Gdiplus::RectF layout(0.0f, static_cast<Gdiplus::REAL>(height - kLabelHeight),
                                static_cast<Gdiplus::REAL>(width),
                                static_cast<Gdiplus::REAL>(kLabelHeight));
    graphics.DrawString(label.GetString(), label.GetLength(), font.get(), layout, &format, &brush);
}

void MSlider::DrawControl(HDC& hdc, CRect) {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (width <= 0 || height <= 0) return;
    // Rebuilding first copies what already lies on the target beneath the slider, so transparent
    // parts of the images and the label show that background. The copied background stays in the
    // bitmap until the next rebuild.
    if (!m_update || !m_memDC) {
        UpdateMemDC(hdc, width, height);
        if (!m_memDC) return;
        ::BitBlt(m_memDC, 0, 0, width, height, hdc, m_rect.left, m_rect.top, SRCCOPY);
        DrawCache(m_memDC, width, height);
    }
    ::BitBlt(hdc, m_rect.left, m_rect.top, width, height, m_memDC, 0, 0, SRCCOPY);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MSlider, VisibleEnabled)
