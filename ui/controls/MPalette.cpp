/*
 * Lets the user pick a colour with the mouse and paints the picker from a prepared bitmap.
 * InitControl has to succeed first: it creates the bitmap and the byte buffer m_pixels, and until
 * then the update methods return at once and no colours are painted. m_hue, m_saturation and
 * m_lightness hold the choice. Presses, drags and SetSelectColor change them, and a new hue or
 * lightness must be followed by UpdateBarData, because the bar's colours depend on both.
 * RenderCache then stretches the bitmap into the cached frame, and DrawBarThumb draws over it.
 */
#include "MPalette.h"

#include <algorithm>

#include "ColorModel.h"
#include "ControlFactory.h"
#include "Manager.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr Gdiplus::ARGB kRingLight = 0xFEFFFFFF;
constexpr Gdiplus::ARGB kRingShade = 0xFE808080;
constexpr Gdiplus::ARGB kDisabledVeil = 0x0A808080;
constexpr UINT kLeftButton = MK_LBUTTON;

} // namespace

MPalette::MPalette(MObject* parent, UINT id, CRect rect, int visible)
    : MControlFont(parent, id, rect, L"", visible, 1, 1) {
    // The defaults 180, 200 and 120 become HslToRgb(0.5, 1.0, 0.6). With that stored, a first
    // press that lands on the same colour sends no notification.
    m_selectColor = HslToRgb(m_hue / 360.0f, m_saturation / 200.0f, m_lightness / 200.0f);
    PlaceRects();
}

MPalette::~MPalette() {
    delete m_thumbImage;
    ReleaseBitmap();
}

void MPalette::ReleaseBitmap() {
    // GDI does not delete a bitmap that is still selected into a DC, so the previous one goes back
    // in first.
    if (m_bitmapDC && m_previousBitmap) ::SelectObject(m_bitmapDC, m_previousBitmap);
    if (m_bitmap) ::DeleteObject(m_bitmap);
    if (m_bitmapDC) ::DeleteDC(m_bitmapDC);
    m_bitmapDC = nullptr;
    m_bitmap = nullptr;
    m_previousBitmap = nullptr;
    // The empty buffer is what makes UpdatePaletteData and UpdateBarData do nothing.
    m_pixels.clear();
}

// For a control from x = 0 to 300 the field ends at 262 and the bar starts at 268. The bar's
// rectangle is 32 wide: 16 for the colours and 16 to their right, where DrawBarThumb puts its
// image.
void MPalette::PlaceRects() {
    m_fieldRect = CRect(m_rect.left, m_rect.top, m_rect.right - m_barWidth - 22,
                        m_rect.top + m_palletHeight);
    m_barRect = CRect(m_rect.right - m_barWidth - 16, m_rect.top, m_rect.right,
                      m_rect.top + m_palletHeight);
}

// Inverse of HueAndLightnessAt, in window coordinates. With height 150, lightness 110 lies (110 -
// 20) * 150 / 180 = 75 pixels down. The 20 and 180 must match the rows that RenderCache shows.
void MPalette::PlaceThumb() {
    m_thumbX = m_fieldRect.left + m_fieldRect.Width() * m_hue / 360;
    m_thumbY = m_fieldRect.top + (m_lightness - 20) * m_palletHeight / 180;
}

void MPalette::InitControl(PaintManager* manager) {
    // Makes a repeated call start afresh instead of leaking the earlier DC and bitmap.
    ReleaseBitmap();
    HDC windowDC = manager ? manager->GetPaintDC() : nullptr;
    if (!windowDC) return;
    m_bitmapDC = ::CreateCompatibleDC(windowDC);
    m_bitmap = ::CreateCompatibleBitmap(windowDC, kBitmapWidth, kBitmapHeight);
    if (!m_bitmapDC || !m_bitmap) {
        ReleaseBitmap();
        return;
    }
    m_previousBitmap = static_cast<HBITMAP>(::SelectObject(m_bitmapDC, m_bitmap));
    ::GetObjectW(m_bitmap, sizeof(m_bitmapInfo), &m_bitmapInfo);
    // Field and bar share this buffer, so the whole of it can be copied back after a bar update
    // without losing the field.
    m_pixels.assign(static_cast<size_t>(m_bitmapInfo.bmHeight) * m_bitmapInfo.bmWidthBytes, 0);
    ::GetBitmapBits(m_bitmap, static_cast<LONG>(m_pixels.size()), m_pixels.data());
    UpdatePaletteData();
    UpdateBarData();
    PlaceThumb();
}

void MPalette::WritePixel(int row, int column, COLORREF colour) {
    // Pure black would read as a transparent pixel of the cached image.
    if (colour == 0) colour = RGB(1, 0, 0);
    // Rows are bmWidthBytes apart. At 32 bits a pixel and 1600 bytes a row, row 2, column 3 starts
    // at byte 2 * 1600 + 4 * 3 = 3212. Blue comes first.
    BYTE* pixel = m_pixels.data() + static_cast<size_t>(row) * m_bitmapInfo.bmWidthBytes +
                  static_cast<size_t>(m_bitmapInfo.bmBitsPixel / 8) * column;
    pixel[0] = GetBValue(colour);
    pixel[1] = GetGValue(colour);
    pixel[2] = GetRValue(colour);
}

void MPalette::CopyBufferToBitmap() {
    ::SetBitmapBits(m_bitmap, static_cast<DWORD>(m_pixels.size()), m_pixels.data());
}

void MPalette::UpdatePaletteData() {
    // The rows are written byte by byte in the bitmap's own layout, which
    // needs at least three bytes a pixel.
    if (m_pixels.empty() || m_bitmapInfo.bmBitsPixel < 24) return;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kHues; ++column) {
            WritePixel(row, column, HslToRgb(column / 360.0f, 1.0f, row / 200.0f));
        }
    }
    CopyBufferToBitmap();
}

// Saturation is missing from the inputs because it runs down the bar: row 100 is saturation 0.5. A
// change of saturation alone therefore needs no new bar.
void MPalette::UpdateBarData() {
    if (m_pixels.empty() || m_bitmapInfo.bmBitsPixel < 24) return;
    const float hue = m_hue / 360.0f;
    const float lightness = m_lightness / 200.0f;
    for (int column = 0; column < m_barWidth; ++column) {
        for (int row = 0; row < kRows; ++row) {
            WritePixel(row, kBarColumn + column, HslToRgb(hue, row / 200.0f, lightness));
        }
    }
    CopyBufferToBitmap();
}

// Computed from the three steps, not from m_selectColor, which is only the reference for the next
// press.
COLORREF MPalette::GetSelectColor() const {
    return HslToRgb(m_hue / 360.0f, m_saturation / 200.0f, m_lightness / 200.0f);
}

void MPalette::SetSelectColor(COLORREF colour) {
    m_selectColor = colour;
    float hue = 0, saturation = 0, lightness = 0;
    RgbToHsl(colour & 0x00FFFFFF, hue, saturation, lightness);
    // The casts drop fractions, so GetSelectColor can afterwards differ slightly from the colour
    // passed in.
    m_hue = static_cast<int>(hue * 360.0f);
    m_saturation = static_cast<int>(saturation * 200.0f);
    m_lightness = static_cast<int>(lightness * 200.0f);
    PlaceThumb();
    // Colours darker than the field shows would put the ring above it: lightness 0 at height 150
    // gives -16, which becomes the top edge.
    m_thumbY = std::max(m_thumbY, static_cast<int>(m_fieldRect.top));
    UpdateBarData();
    UpdateControl(1, 0);
}

int MPalette::SetThumbImage(const wchar_t* file) {
    CString path = GetSkinPath();
    path += file;
    auto* image = Gdiplus::Image::FromFile(path.GetString());
    // The old thumb is deleted only once the new one has proved usable; a failed load keeps it.
    if (image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0) {
        delete m_thumbImage;
        m_thumbImage = image;
        m_thumbWidth = static_cast<int>(image->GetWidth()) / 4;
        m_thumbHeight = static_cast<int>(image->GetHeight());
    } else {
        delete image;
    }
    return 0;
}

void MPalette::SetPalletHeight(int height) {
    m_palletHeight = height;
    UpdateControl(1, 0);
}

void MPalette::SetControlRect(CRect rect) {
    m_rect = rect;
    // Must precede PlaceThumb, which works from the new field rectangle.
    PlaceRects();
    UpdatePaletteData();
    UpdateBarData();
    PlaceThumb();
    UpdateControl(1, 0);
}

void MPalette::SetControlEnabled(int enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    UpdateControl(1, 0);
}

LRESULT MPalette::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

int MPalette::OnControlScroll(int, UINT, CPoint) { return 1; }

// The caller must have checked that the point is in the field and m_palletHeight is at least 1,
// since both sizes are divisors. In a field 262 wide and 150 high, the point (131, 75) gives hue
// 180 and lightness 110.
void MPalette::HueAndLightnessAt(CPoint point) {
    m_thumbX = point.x;
    m_thumbY = point.y;
    m_hue = static_cast<int>((point.x - m_fieldRect.left) * 360 / m_fieldRect.Width());
    if (m_hue < 1) m_hue = 0;
    if (m_hue > 360) m_hue = 360;
    // The clamp matters when SetPalletHeight has shrunk the height but the field still has its old
    // rectangle: offset 149 at height 75 gives 377, held at 200.
    m_lightness = std::clamp(static_cast<int>((point.y - m_fieldRect.top) * 180 / m_palletHeight + 20), 20, 200);
}

// A bar drag may leave the rectangle, so both ends are limited here. At height 150, offset 149
// gives 198, one pixel further gives 200, and a point above the bar gives 0.
void MPalette::SaturationAt(CPoint point) {
    m_saturation = static_cast<int>((point.y - m_barRect.top) * 200 / m_palletHeight);
    if (m_saturation < 1) m_saturation = 0;
    if (m_saturation > 199) m_saturation = 200;
}

int MPalette::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled) return 0;
    m_draggingBar = 0;
    m_draggingField = 0;
    // SetPalletHeight can leave no height to divide by: the field and bar
    // then take no input until they are given one.
    if (!m_rect.PtInRect(point) || m_palletHeight < 1) return 1;
    if (m_fieldRect.PtInRect(point)) {
        HueAndLightnessAt(point);
        m_draggingField = 1;
        UpdateBarData();
    } else if (m_barRect.PtInRect(point)) {
        SaturationAt(point);
        UpdateControl(1, 0);
        m_draggingBar = 1;
    }
    const COLORREF colour = GetSelectColor();
    // Pressing again on the colour already stored repaints but does not notify.
    if (colour != m_selectColor) {
        m_selectColor = colour;
        SendMessageW(NOTIFY_COLOR_CHANGED, colour, 0);
    }
    UpdateControl(1, 0);
    return 1;
}

int MPalette::OnControlMouseMove(UINT flags, CPoint point) {
    if (!m_enabled) return 0;
    if (m_palletHeight < 1) return 1;
    if (m_draggingField && (flags & kLeftButton)) {
        // A field drag pauses outside the field and resumes on return, while a bar drag follows
        // the pointer anywhere.
        if (!m_fieldRect.PtInRect(point)) return 1;
        HueAndLightnessAt(point);
        UpdateBarData();
    } else if (m_draggingBar) {
        SaturationAt(point);
    } else {
        return 1;
    }
    SendMessageW(NOTIFY_COLOR_CHANGED, 0, 0);
    UpdateControl(1, 0);
    return 1;
}

int MPalette::OnControlLButtonUp(UINT, CPoint) {
    if (!m_enabled) return 0;
    m_draggingBar = 0;
    m_draggingField = 0;
    UpdateControl(1, 0);
    return 1;
}

void MPalette::RenderCache(HDC cache) {
    if (m_bitmapDC) {
        // HALFTONE averages source pixels when shrinking, which keeps the gradients smooth. The
        // caller's mode is restored below.
        const int oldMode = ::SetStretchBltMode(cache, HALFTONE);
        ::SetBrushOrgEx(cache, 0, 0, nullptr);
        // Lightness rows below 20 are too dark to pick from: the field
        // shows rows 20 to 199.
        ::StretchBlt(cache, 0, 0, m_fieldRect.Width(), m_palletHeight, m_bitmapDC, 0, 20, kHues,
                     kRows - 20, SRCCOPY);
        ::StretchBlt(cache, m_barRect.left - m_rect.left, 0, m_barWidth, m_palletHeight, m_bitmapDC,
                     kBarColumn, 0, m_barWidth, kRows, SRCCOPY);
        ::SetStretchBltMode(cache, oldMode);
    }
    Gdiplus::Graphics graphics(cache);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    DrawRingThumb(graphics);
    if (!m_enabled) {
        Gdiplus::SolidBrush veil{Gdiplus::Color(kDisabledVeil)};
        graphics.FillRectangle(&veil, 0, 0, m_rect.Width(), m_rect.Height());
    }
}

void MPalette::DrawRingThumb(Gdiplus::Graphics& graphics) const {
    // The thumb position is in window coordinates but the cache starts at the control's corner.
    // Subtracting 4 centres the 8-pixel circle on the picked point.
    const int x = m_thumbX - 4 - m_rect.left;
    const int y = m_thumbY - 4 - m_rect.top;
    Gdiplus::Pen light{Gdiplus::Color(kRingLight), 1.0f};
    Gdiplus::Pen shade{Gdiplus::Color(kRingShade), 1.0f};
    graphics.DrawEllipse(&light, x, y, 8, 8);
    graphics.DrawEllipse(&shade, x + 1, y + 1, 8, 8);
}

void MPalette::DrawBarThumb(HDC& hdc) {
    if (!m_thumbImage) return;
    const int x = m_barRect.left + m_barWidth;
    // At height 150, saturation 100 puts the centre 75 pixels down. At saturation 0 the upper half
    // of the image lies above the control's top.
    const int centre = m_rect.top + m_palletHeight * m_saturation / 200;
    const int y = centre - m_thumbHeight / 2;
    Gdiplus::Graphics graphics(hdc);
    graphics.DrawImage(m_thumbImage, Gdiplus::Rect(x, y, m_thumbWidth, m_thumbHeight), 0, 0,
                       m_thumbWidth, m_thumbHeight, Gdiplus::UnitPixel);
    m_barThumbRect = CRect(x, y, x + m_thumbWidth, y + m_thumbHeight);
}

void MPalette::DrawControl(HDC& hdc, CRect) {
    DrawCachedFrame(hdc, 0, 1, [this](HDC cache, int, int) { RenderCache(cache); });
    DrawBarThumb(hdc);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MPalette, Visible)
