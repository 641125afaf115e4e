#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <vector>

#include "MControlFont.h"
#include "PelkApi.h"

namespace Pelk {

// The HSL picking surface: a field of hue across and lightness down (at
// full saturation) with a ring thumb, and beside it a bar of saturation for
// the current hue and lightness with an image thumb. Hue runs 0 to 360,
// saturation and lightness 0 to 200.
//
// Both surfaces are converted once into a bitmap of the window's own format
// (field at columns 0-359, bar from column 370, 200 rows); a drag converts
// only the bar again, and painting only stretches the prepared bitmap.
//
// Reports NOTIFY_COLOR_CHANGED: (colour, 0) on a press that changes the
// colour, (0, 0) on every move of a drag (the parent reads GetSelectColor).
// UI thread only.
class PELK_API MPalette : public MControlFont {
public:
    MPalette(MObject* parent, UINT id, CRect rect, int visible);
    ~MPalette() override;
    MPalette(const MPalette&) = delete;
    MPalette& operator=(const MPalette&) = delete;

    const wchar_t* GetClassNameW() const override { return L"MPalette"; }
    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;

    COLORREF GetSelectColor() const;
    // Shows the colour without notifying anyone.
    void SetSelectColor(COLORREF colour);
    // The bar's thumb from the skin folder, four frames across; always 0.
    int SetThumbImage(const wchar_t* file);
    // Field and bar keep their rectangles until the next SetControlRect.
    void SetPalletHeight(int height);
    int GetPalletHeight() const { return m_palletHeight; }

    int GetHue() const { return m_hue; }
    int GetSaturation() const { return m_saturation; }
    int GetLightness() const { return m_lightness; }
    CPoint GetThumbPos() const { return CPoint(m_thumbX, m_thumbY); }
    CRect GetFieldRect() const { return m_fieldRect; }
    CRect GetBarRect() const { return m_barRect; }

private:
    static constexpr int kBitmapWidth = 400;
    static constexpr int kBitmapHeight = 360;
    static constexpr int kRows = 200;
    static constexpr int kHues = 360;
    static constexpr int kBarColumn = 370;

    void UpdatePaletteData();
    void UpdateBarData();
    void WritePixel(int row, int column, COLORREF colour);
    void CopyBufferToBitmap();
    void PlaceRects();
    void PlaceThumb();
    void HueAndLightnessAt(CPoint point);
    void SaturationAt(CPoint point);
    void RenderCache(HDC cache);
    void DrawRingThumb(Gdiplus::Graphics& graphics) const;
    void DrawBarThumb(HDC& hdc);
    void ReleaseBitmap();

    HDC m_bitmapDC = nullptr;
    HBITMAP m_bitmap = nullptr;
    HBITMAP m_previousBitmap = nullptr;
    BITMAP m_bitmapInfo{};
    std::vector<BYTE> m_pixels;
    Gdiplus::Image* m_thumbImage = nullptr;
    int m_thumbWidth = 0;
    int m_thumbHeight = 0;
    COLORREF m_selectColor;
    int m_hue = 180;
    int m_saturation = 200;
    int m_lightness = 120;
    int m_palletHeight = 150;
    int m_barWidth = 16;
    int m_thumbX = 0;
    int m_thumbY = 0;
    CRect m_fieldRect;
    CRect m_barRect;
    CRect m_barThumbRect;
    int m_draggingBar = 0;
    int m_draggingField = 0;
};

} // namespace Pelk
