/*
 * Keeps a scroll bar's position and its thumb rectangle in step, in both directions. Setters such
 * as SetScrollInfo store the numbers and then call a virtual range method; ComputeRange holds the
 * shared arithmetic that turns the position into a thumb. User input runs the other way: the mouse
 * handlers pass a pixel distance to MoveThumb, which shifts the thumb, derives the position from
 * it and notifies. The thumb rectangle is therefore state, not just a drawing aid, and an empty
 * one switches mouse input off. Drawing goes through a cached image that the handlers mark stale
 * by clearing m_update.
 */
#include "MScroll.h"

#include <algorithm>

#include "ImgResInfo.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

// The ends of a frame drawn unstretched, in pixels along the bar.
constexpr int kCapLength = 6;
constexpr int kMinimumThumb = 100;
constexpr int kThumbShortfall = 50;

} // namespace

MScroll::MScroll(MObject* parent, UINT id, CRect rect, int visible)
    : MControlFont(parent, id, rect, L"", visible, 1, 1) {}

void MScroll::DrawControl(HDC&, CRect) {}

LRESULT MScroll::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

void MScroll::SetControlRect(CRect rect) {
    m_rect = rect;
    SetRange();
}

// These three do nothing in the base. The setters and SetControlRect reach them through virtual
// calls, so a concrete bar must override them for its thumb to follow a change.
int MScroll::MoveRange(int) { return 0; }
int MScroll::SetRange() { return 0; }
int MScroll::SetRangeEx() { return 0; }

// --- public operations -----------------------------------------------------

int MScroll::SetScrollMaxRange(int range) {
    m_maxRange = range;
    // A page that ComputeRange derived belongs to the old range, so it goes back to 0 to be
    // derived again. A page set by the caller stays.
    if (m_autoPage) m_page = 0;
    SetRange();
    return 1;
}

// A page of 0 is stored here and makes the next ComputeRange derive one, whereas SetScrollInfo
// treats 0 as "keep the present page". A step of 0 keeps the old step in both.
int MScroll::SetScrollSize(int page, int step) {
    m_page = page;
    if (page != 0) m_autoPage = 0;
    if (step != 0) m_step = step;
    SetRange();
    return 1;
}

int MScroll::SetScrollInfo(int range, int position, int page, int step) {
    m_maxRange = range;
    m_position = position;
    if (page != 0) {
        m_page = page;
        m_autoPage = 0;
    }
    if (step != 0) m_step = step;
    SetRange();
    return 1;
}

int MScroll::SetScrollCurrentPos(int position) {
    m_position = position;
    SetRange();
    return 1;
}

int MScroll::SetScrollCurrentPosEx(int position) {
    m_position = position;
    SetRangeEx();
    return 1;
}

int MScroll::SetScrollFinalPos() {
    m_position = m_maxRange;
    return 1;
}

int MScroll::ScrollRow(int rows) {
    // The sum is taken in 64 bits so that a large row count cannot overflow before the clamp. At
    // position 995 with step 10 and range 1000, one row gives 1005, which is cut to 1000 and still
    // counts as a change.
    const long long wanted = static_cast<long long>(m_position) + static_cast<long long>(rows) * m_step;
    // The inner max keeps the upper bound from falling below 0, because std::clamp requires
    // ordered bounds.
    const int position = static_cast<int>(std::clamp<long long>(wanted, 0, std::max(m_maxRange, 0)));
    const bool changed = position != m_position;
    m_position = position;
    SetRange();
    return changed ? 1 : 0;
}

// --- geometry ----------------------------------------------------------------

int MScroll::Length(Axis axis) const {
    return axis == Axis::Vertical ? m_rect.Height() : m_rect.Width();
}

int MScroll::Start(Axis axis) const { return axis == Axis::Vertical ? m_rect.top : m_rect.left; }

int MScroll::ThumbStart(Axis axis) const {
    return axis == Axis::Vertical ? m_thumbRect.top : m_thumbRect.left;
}

int MScroll::ThumbEnd(Axis axis) const {
    return axis == Axis::Vertical ? m_thumbRect.bottom : m_thumbRect.right;
}

int MScroll::ThumbLength(Axis axis) const {
    const int length = Length(axis);
    if (length <= 0) return 0;
    int thumb = length;
    // A range of 0 shows the whole content: nothing to divide by.
    if (m_maxRange > 0) {
        thumb = static_cast<int>(static_cast<double>(m_page) / m_maxRange * length);
    }
    // A bar 400 long with page 400 of range 1000 gets a thumb of 160. A share below 100 becomes
    // 100, but on bars shorter than 150 it becomes the length less 50, so that the thumb keeps
    // room to travel: a bar of 120 gets 70.
    if (thumb < kMinimumThumb) thumb = std::min(kMinimumThumb, length - kThumbShortfall);
    // Bars of 50 pixels or less would get no thumb at all.
    return std::clamp(thumb, 1, length);
}

int MScroll::PositionOfThumb(Axis axis, int thumbLength) const {
    const int travel = Length(axis) - thumbLength;
    if (travel <= 0) return 0;
    // The inverse of the placement in ComputeRange without fromEnd. With length 400, thumb 160 and
    // range 1000, an offset of 120 gives 120 * 1000 / 240 = 500. The division truncates, so one
    // pixel here stands for about 4 units and positions in between are not reached by dragging.
    const long long offset = ThumbStart(axis) - Start(axis);
    return static_cast<int>(offset * m_maxRange / travel);
}

void MScroll::PlaceThumb(Axis axis, int start, int length) {
    if (axis == Axis::Vertical) {
        m_thumbRect.SetRect(m_rect.left, start, m_rect.right, start + length);
    } else {
        m_thumbRect.SetRect(start, m_rect.top, start + length, m_rect.bottom);
    }
}

int MScroll::ComputeRange(Axis axis, bool fromEnd, bool pullBack) {
    const int length = Length(axis);
    // Page 0 asks for an automatic page: the bar's own length, or a tenth of the range when that
    // is larger. Length 300 and range 5000 give 500. The flag lets SetScrollMaxRange tell this
    // page from one the caller chose.
    if (m_page == 0) {
        m_page = std::max(length, 0);
        if (m_maxRange > 10LL * m_page) m_page = m_maxRange / 10;
        m_autoPage = 1;
    }
    m_scrollable = m_page < m_maxRange ? 1 : 0;
    const int thumb = ThumbLength(axis);
    if (thumb <= 0 || m_maxRange <= 0) {
        // No length or nothing to scroll: no thumb to show or hit.
        m_thumbRect.SetRectEmpty();
        return m_position;
    }
    const int start = Start(axis);
    const int end = start + length;
    const int travel = length - thumb;
    // With length 400, thumb 160 and range 1000, position 600 puts the thumb at 600 * 240 / 600 =
    // 240 with fromEnd, which is the very end, but at 600 * 240 / 1000 = 144 without it. The
    // divisor is 0 when range and length are equal; the thumb then stays at the start.
    const long long divisor = fromEnd ? static_cast<long long>(m_maxRange) - length : m_maxRange;
    long long thumbStart = start;
    if (divisor != 0) thumbStart += static_cast<long long>(m_position) * travel / divisor;
    thumbStart = std::clamp<long long>(thumbStart, start, end);
    PlaceThumb(axis, static_cast<int>(thumbStart), thumb);
    // The clamp above limits only the thumb's start, so its far end can still pass the bar.
    // Pulling it back rewrites the position too: with the numbers above, position 1500 of 1000
    // places the thumb at 360, it returns to 240, and the position becomes 1000.
    if (pullBack && ThumbEnd(axis) > end) {
        PlaceThumb(axis, end - thumb, thumb);
        m_position = PositionOfThumb(axis, thumb);
    }
    return m_position;
}

int MScroll::MoveThumb(Axis axis, int pixels) {
    if (pixels == 0 || m_thumbRect.IsRectEmpty()) return 0;
    const int start = Start(axis);
    const int end = start + Length(axis);
    // Cuts the distance to what is left before either end. The shortened value is also the return
    // value, which the drag code relies on.
    if (pixels < 0 && ThumbStart(axis) + pixels < start) pixels = start - ThumbStart(axis);
    if (pixels > 0 && ThumbEnd(axis) + pixels > end) pixels = end - ThumbEnd(axis);
    if (pixels == 0) return 0;
    if (axis == Axis::Vertical) {
        m_thumbRect.OffsetRect(0, pixels);
    } else {
        m_thumbRect.OffsetRect(pixels, 0);
    }
    // Stays set through the notification, so a receiver that asks IsChangeing meanwhile can tell a
    // thumb move from a position set by code.
    m_changing = 1;
    m_position = PositionOfThumb(axis, ThumbLength(axis));
    if (m_visible) RepaintBar(1);
    SendMessageW(NOTIFY_SCROLLED, static_cast<WPARAM>(m_position), 0);
    m_changing = 0;
    return pixels;
}

// --- mouse ------------------------------------------------------------------------

bool MScroll::TakesInput() const { return m_scrollable && !m_thumbRect.IsRectEmpty(); }

void MScroll::RepaintBar(int flag) {
    if (m_parent) m_parent->OnControlUpdate(m_rect, flag, this);
}

int MScroll::HandleMouseMove(Axis axis, CPoint point) {
    if (!TakesInput() || !m_enabled) return 0;
    if (m_thumbState == 2) {
        // Advances by the pixels really moved, not by the pointer's distance. Grabbed at 100 and
        // pulled to 180 with only 50 pixels left, m_lastDrag becomes 150, and the thumb starts
        // back only once the pointer has come back past 150.
        m_lastDrag += MoveThumb(axis, Along(axis, point) - m_lastDrag);
        return 1;
    }
    if (m_pressed) return 0;
    const int overBar = m_rect.PtInRect(point) ? 1 : 0;
    const int thumbState = overBar && m_thumbRect.PtInRect(point) ? 1 : 0;
    // Nothing changed and the cached image is current, so no repaint is needed. A stale image gets
    // one even without a change of hover.
    if (overBar == m_overBar && thumbState == m_thumbState && m_update) return 0;
    m_overBar = overBar;
    m_thumbState = thumbState;
    m_update = 0;
    if (m_visible) RepaintBar(0);
    return 1;
}

int MScroll::HandleLButtonDown(Axis axis, CPoint point) {
    if (!TakesInput() || !m_enabled) return 0;
    if (!m_thumbRect.PtInRect(point)) {
        // A press beside the thumb moves it one page, converted to bar pixels: 400 * 400 / 1000 =
        // 160. The division relies on TakesInput, since ComputeRange leaves an empty thumb for a
        // range of 0 or less.
        const int amount = static_cast<int>(static_cast<long long>(Length(axis)) * m_page / m_maxRange);
        return MoveThumb(axis, Along(axis, point) < ThumbStart(axis) ? -amount : amount);
    }
    const int before = m_thumbState;
    m_thumbState = 2;
    m_lastDrag = Along(axis, point);
    if (before == m_thumbState) return 0;
    m_update = 0;
    if (m_visible) RepaintBar(0);
    return 1;
}

int MScroll::HandleLButtonUp(Axis, CPoint point) {
    if (!TakesInput() || !m_enabled) return 0;
    const int before = m_thumbState;
    m_lastDrag = -1;
    // The drag ends in the hover state if the pointer is still over the thumb, otherwise in the
    // normal one.
    m_thumbState = m_thumbRect.PtInRect(point) ? 1 : 0;
    if (before == m_thumbState) return 0;
    m_update = 0;
    if (m_visible) RepaintBar(0);
    return 1;
}

// --- images ------------------------------------------------------------------------

int MScroll::TakeStrip(const ImgResInfo* record, int states, int columns, int rows) {
    // Without an image the previous strip stays in use. Both divisors must be nonzero, and a
    // remainder of the division is dropped from the frame size.
    if (!record || !record->image) return 0;
    m_image = record->image;
    m_imageStates = states;
    m_imageWidth = static_cast<int>(m_image->GetWidth()) / columns;
    m_imageHeight = static_cast<int>(m_image->GetHeight()) / rows;
    m_update = 0;
    if (m_visible) RepaintBar(1);
    return 1;
}

int MScroll::LoadResourceStrip(UINT resourceId, CString type, int states, int columns, int rows) {
    if (!m_manager || resourceId == 0) return 0;
    // The bars' images are the library's own resources, not the program's.
    return TakeStrip(m_manager->AddImgResInfo(resourceId, type, states, 0), states, columns, rows);
}

int MScroll::LoadFileStrip(const wchar_t* file, int states, int columns, int rows) {
    if (!m_manager) return 0;
    return TakeStrip(m_manager->AddImgResInfo(file, states), states, columns, rows);
}

// --- drawing -----------------------------------------------------------------------

CRect MScroll::Relative(const CRect& rect) const {
    // The cached image has its origin at the bar's top left corner, so window coordinates are
    // shifted by that corner.
    CRect relative = rect;
    relative.OffsetRect(-m_rect.left, -m_rect.top);
    return relative;
}

void MScroll::DrawBar(HDC& hdc, const CacheRenderer& paint) {
    DrawCachedFrame(hdc, 0, 1, [&](HDC cache, int width, int height) {
        if (m_scrollable && m_image) paint(cache, width, height);
    });
}

void MScroll::DrawThreeSlice(HDC dc, Axis axis, int column, int row, const CRect& target) {
    if (!m_image || m_imageWidth <= 0 || m_imageHeight <= 0 || target.IsRectEmpty()) return;
    Gdiplus::Graphics graphics(dc);
    // Nearest-neighbour sampling with the half-pixel offset keeps the stretched middle from
    // blending in pixels of the adjacent slice or frame.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const int sourceX = column * m_imageWidth;
    const int sourceY = row * m_imageHeight;
    const bool vertical = axis == Axis::Vertical;
    const int sourceLength = vertical ? m_imageHeight : m_imageWidth;
    const int targetLength = vertical ? target.Height() : target.Width();
    // Short targets and frames share what length there is between the caps.
    const int cap = std::min({kCapLength, sourceLength / 2, targetLength / 2});
    struct Slice {
        int sourceOffset, sourceLength, targetOffset, targetLength;
    };
    // Only the middle slice stretches. A source of 20 drawn 100 long has caps of 6 and a middle of
    // 8 stretched to 88. A target of 8 has caps of 4 and no middle, which the loop skips.
    const Slice slices[] = {
        {0, cap, 0, cap},
        {cap, sourceLength - 2 * cap, cap, targetLength - 2 * cap},
        {sourceLength - cap, cap, targetLength - cap, cap},
    };
    for (const Slice& slice : slices) {
        if (slice.sourceLength <= 0 || slice.targetLength <= 0) continue;
        Gdiplus::Rect destination =
            vertical ? Gdiplus::Rect(target.left, target.top + slice.targetOffset, target.Width(),
                                     slice.targetLength)
                     : Gdiplus::Rect(target.left + slice.targetOffset, target.top, slice.targetLength,
                                     target.Height());
        const int x = vertical ? sourceX : sourceX + slice.sourceOffset;
        const int y = vertical ? sourceY + slice.sourceOffset : sourceY;
        const int w = vertical ? m_imageWidth : slice.sourceLength;
        const int h = vertical ? slice.sourceLength : m_imageHeight;
        graphics.DrawImage(m_image, destination, x, y, w, h, Gdiplus::UnitPixel);
    }
}

} // namespace Pelk
