/*
 * Shows a colour wheel with a ring thumb and turns presses and drags on it into picked colours.
 * Both gestures end in MoveThumbPos, which checks the radius, reads the colour and then stores the
 * thumb, repaints and notifies. The reading depends on the old thumb rectangle, because the ring
 * still hides part of the wheel there. m_thumbState decides whether a mouse move drags the thumb
 * or just updates its hover state.
 */
#include "CirclePalette.h"

#include <cmath>

#include "ControlFactory.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr Gdiplus::ARGB kRingLight = 0xFEFFFFFF;
constexpr Gdiplus::ARGB kRingShade = 0xFE808080;
constexpr int kNormal = 0;
constexpr int kHovered = 1;
constexpr int kDragging = 2;

} // namespace

CirclePalette::CirclePalette(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {}

CirclePalette::~CirclePalette() = default;

int CirclePalette::GetDistanse(CPoint point) const {
    const int centreX = m_rect.left + m_rect.Width() / 2;
    const int centreY = m_rect.top + m_rect.Height() / 2;
    const double dx = point.x - centreX;
    const double dy = point.y - centreY;
    // Truncation widens the radius slightly: a distance of 65.9 becomes 65 and still passes the
    // kRadius test.
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

COLORREF CirclePalette::WheelColourAt(CPoint point) const {
    if (!m_image || m_imageWidth <= 0 || m_imageHeight <= 0) return CLR_INVALID;
    // The one pixel of the wheel's drawing (the skin stretched over the
    // control, as RenderCache draws it) that lies at point.
    Gdiplus::Bitmap pixel(1, 1, PixelFormat32bppARGB);
    {
        // The inner scope ends the Graphics before GetPixel reads the bitmap it draws on.
        Gdiplus::Graphics graphics(&pixel);
        // Shifts the whole wheel so that point falls on pixel (0, 0). With the control at left 100
        // and point.x 130 the image starts at -30, and its column 30 is the one kept.
        graphics.DrawImage(m_image,
                           Gdiplus::Rect(m_rect.left - point.x, m_rect.top - point.y, m_rect.Width(), m_rect.Height()),
                           0, 0, m_imageWidth, m_imageHeight, Gdiplus::UnitPixel);
    }
    Gdiplus::Color colour;
    if (pixel.GetPixel(0, 0, &colour) != Gdiplus::Ok || colour.GetA() != 0xFF) return CLR_INVALID;
    return RGB(colour.GetR(), colour.GetG(), colour.GetB());
}

COLORREF CirclePalette::ColorUnderCursor() const {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    HWND window = m_manager ? m_manager->GetPaintWnd() : nullptr;
    if (!window) return CLR_INVALID;
    ::ScreenToClient(window, &cursor);
    // Where the thumb's ring is drawn the window shows the ring: the colour
    // there is the wheel's own beneath it.
    CRect ring = m_thumbRect;
    // One pixel more on each side takes in the antialiased edge of the ring.
    ring.InflateRect(1, 1);
    if (ring.PtInRect(cursor)) {
        const COLORREF beneath = WheelColourAt(CPoint(cursor.x, cursor.y));
        if (beneath != CLR_INVALID) return beneath;
    }
    // A layered window's DC holds nothing to read: what it shows is the
    // frame it last presented.
    COLORREF shown = CLR_INVALID;
    // When no presented colour is available, a layered window falls through to the DC read below.
    if (m_manager->IsLayered() && m_manager->GetPresentedColor(CPoint(cursor.x, cursor.y), shown)) {
        return shown;
    }
    HDC dc = ::GetDC(window);
    shown = ::GetPixel(dc, cursor.x, cursor.y);
    ::ReleaseDC(window, dc);
    return shown;
}

int CirclePalette::MoveThumbPos(CPoint point) {
    if (GetDistanse(point) > kRadius) return 0;
    // Recorded before the early returns below, so the drag slack counts from the last point tried
    // within the radius, even if no colour came of it.
    m_lastX = point.x;
    m_lastY = point.y;
    const CRect thumb(point.x - 5, point.y - 5, point.x + 5, point.y + 5);
    // A second click on the same point neither repaints nor notifies.
    if (thumb == m_thumbRect) return 0;
    // A read that fails (CLR_INVALID) is no colour: the pick keeps the old
    // colour and the thumb its place, and reports nothing.
    const COLORREF colour = ColorUnderCursor();
    if (colour == CLR_INVALID) return 0;
    m_thumbRect = thumb;
    m_selectColor = colour;
    UpdateControl(1, 0);
    SendMessageW(NOTIFY_COLOR_CHANGED, 0, m_selectColor);
    return 0;
}

int CirclePalette::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled) return 0;
    // Tested against the thumb before MoveThumbPos shifts it: a press elsewhere on the wheel picks
    // a colour but starts no drag.
    if (m_thumbRect.PtInRect(point)) m_thumbState = kDragging;
    MoveThumbPos(point);
    return 0;
}

int CirclePalette::OnControlMouseMove(UINT, CPoint point) {
    if (!m_enabled) return 0;
    if (m_thumbState == kDragging) {
        // Either axis must differ by more than 5, so a move of 6 pixels picks again and one of 5
        // does not.
        if (std::abs(point.x - m_lastX) > kDragSlack || std::abs(point.y - m_lastY) > kDragSlack) {
            MoveThumbPos(point);
        }
        return 1;
    }
    m_thumbState = m_thumbRect.PtInRect(point) ? kHovered : kNormal;
    return 0;
}

int CirclePalette::OnControlLButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    m_thumbState = m_thumbRect.PtInRect(point) ? kHovered : kNormal;
    return 0;
}

void CirclePalette::SetControlRect(CRect rect) {
    if (rect == m_rect) return;
    m_rect = rect;
    // Any change of the rectangle, even a plain move, puts the thumb back at this fixed offset;
    // m_selectColor keeps its value.
    m_thumbRect = CRect(rect.left + 100, rect.top + 30, rect.left + 110, rect.top + 40);
    UpdateControl(1, 0);
}

void CirclePalette::RenderCache(HDC cache, int width, int height) {
    Gdiplus::Graphics graphics(cache);
    if (m_image) {
        graphics.DrawImage(m_image, Gdiplus::Rect(0, 0, width, height), 0, 0, m_imageWidth,
                           m_imageHeight, Gdiplus::UnitPixel);
    }
    if (m_thumbRect.IsRectEmpty()) return;
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // The cache starts at (0, 0), so the thumb's window coordinates are made relative to the
    // control.
    const int x = m_thumbRect.left - m_rect.left;
    const int y = m_thumbRect.top - m_rect.top;
    Gdiplus::Pen light{Gdiplus::Color(kRingLight), 1.0f};
    Gdiplus::Pen shade{Gdiplus::Color(kRingShade), 1.0f};
    graphics.DrawEllipse(&light, x, y, 8, 8);
    graphics.DrawEllipse(&shade, x + 1, y + 1, 8, 8);
}

void CirclePalette::DrawControl(HDC& hdc, CRect) {
    DrawCachedFrame(hdc, 0, 1,
                    [this](HDC cache, int width, int height) { RenderCache(cache, width, height); });
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CirclePalette, VisibleEnabled)
