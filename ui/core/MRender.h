#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CPoint.h"
#include "CRect.h"
#include "CString.h"
#include "PelkApi.h"

namespace Pelk {

// The library's shared drawing and loading routines: nine-grid skin strips,
// fades, text measurement, alignment, rounded rectangles, gradients, image
// and icon loading and BMP saving. Stateless and never instantiated; every
// routine works on the caller's own DCs and GDI+ objects, so any thread may
// use them.
//
// Colours named COLORREF are 0x00BBGGRR; colours named ARGB are 0xAARRGGBB.
class PELK_API MRender {
public:
    MRender() = delete;
    MRender& operator=(const MRender&) { return *this; }
    MRender& operator=(MRender&&) { return *this; }

    // --- Loading ----------------------------------------------------------
    // The caller owns the returned image; null when GDI+ cannot read the file.
    static Gdiplus::Image* LoadImageFromFile(CString path);
    // A resource of the module (integer id, type name such as "PNG") as a GDI+
    // image. Null when the resource or its stream is missing; otherwise the
    // image, whose own status tells whether the bytes decoded.
    static Gdiplus::Image* LoadImageFromIDResource(UINT id, CString type, HINSTANCE module);
    // The icon the shell associates with the file; null when there is none.
    static HICON LoadIconFromFile(CString path);

    // --- Device contexts --------------------------------------------------
    static HDC CreateCompatibleDC(HDC dc);
    static HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
    static int BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY);
    static int BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                      DWORD rop);
    // A bottom-up 32-bit DIB section; bits receives its pixel memory.
    static HBITMAP CreateARGB32Bitmap(HDC dc, int width, int height, unsigned char** bits);

    // --- Filling ----------------------------------------------------------
    // Leave the colour as the DC's background colour.
    static void FillSolidRect(HDC& dc, const RECT* rect, COLORREF color);
    static void FillSolidRect(HDC& dc, int x, int y, int width, int height, COLORREF color);
    // GDI+ fill that keeps the colour's alpha; a fully transparent colour draws nothing.
    static void DrawColor(HDC dc, const RECT& rect, Gdiplus::ARGB color);
    // Part of the interface; draws nothing.
    static void DrawRectangle(HDC& dc, const CRect& rect, int, int, int);
    // Keeps colours off pure black, which layered windows would treat as a key colour.
    static void CheckAlphaColor(DWORD& color);

    // --- Skin images ------------------------------------------------------
    // Nine-grid: the source rectangle's corners of corner × corner pixels are
    // drawn unscaled, its edges and centre stretched into dst. A frame of a
    // horizontal state strip is chosen with srcX = frame × frame width.
    static void DrawImageFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dst,
                               int srcX, int srcY, int srcWidth, int srcHeight, int corner);
    static void DrawImageFrameMID(Gdiplus::Graphics& graphics, Gdiplus::Image* image,
                                  const CRect& dst, int srcX, int srcY, int srcWidth, int srcHeight,
                                  int left, int top, int right, int bottom);

    // --- Fades ------------------------------------------------------------
    // Blend src over dst row by row with a constant alpha per row, the
    // transparency going from topPercent (0 opaque, 100 invisible) at the first
    // row to bottomPercent; return the last row's alpha (255 for no rows).
    static int DrawVerticalTransition(HDC& dst, HDC& src, const CRect& dstRect, const CRect& srcRect,
                                      int topPercent, int bottomPercent);
    static int DrawHorizontalTransition(HDC& dst, HDC& src, const CRect& dstRect,
                                        const CRect& srcRect, int leftPercent, int rightPercent);
    // Fades the size × size square at the bottom-right of rect's extent (in the
    // DC's own coordinates) from src at its inner corner to dst at distance size.
    static void DrawRightBottomTransition(HDC& dst, HDC& src, CRect rect, int size, DWORD);

    // --- Text and layout --------------------------------------------------
    static Gdiplus::Size GetTextBounds(const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                                       const CString& text);
    // Wrapped to width: the height grows with the lines the text needs.
    static Gdiplus::Size GetTextBounds(const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                                       int width, const CString& text);
    // With a format of its own: near alignment, no wrapping, trailing spaces measured.
    static Gdiplus::Size GetTextBounds(const Gdiplus::Font& font, const CString& text);
    // Offsets of an inner box inside an outer one for DrawText alignment flags
    // (DT_CENTER, DT_RIGHT; DT_VCENTER, DT_BOTTOM).
    static CPoint GetOriginPoint(int outerWidth, int outerHeight, int innerWidth, int innerHeight,
                                 UINT hAlign, UINT vAlign);
    // The inner box's origin inside outer, two pixels lower to sit on text baselines.
    static CPoint GetOriginPoint(CRect outer, int innerWidth, int innerHeight, UINT hAlign,
                                 UINT vAlign);
    // GDI text on a transparent background; restores the DC's text colour and font.
    static void DrawTextW(HDC dc, CRect& rect, const wchar_t* text, COLORREF color, HFONT font,
                          UINT format);

    // --- Shapes and gradients ---------------------------------------------
    // Corner radii are width / divisor / 2 and height / divisor / 2 (the
    // smaller of the two when they differ by more than 10).
    static void DrawRoundRectange(Gdiplus::Graphics& graphics, float x, float y, float width,
                                  float height, float divisor, Gdiplus::ARGB penColor,
                                  float penWidth, bool fill, Gdiplus::ARGB fillColor);
    static void DrawRoundRectange(Gdiplus::Graphics& graphics, float x, float y, float width,
                                  float height, float radius, Gdiplus::ARGB fillColor);
    // Two-colour linear gradient, first colour at the top (vertical) or left,
    // blended at the mean of the two alphas. steps is the band count used
    // where the system has no GradientFill.
    static void DrawGradient(HDC dc, const RECT& rect, Gdiplus::ARGB first, Gdiplus::ARGB second,
                             bool vertical, int steps);

    // --- Files ------------------------------------------------------------
    // Writes an uncompressed 24-bit BMP file; 1 when the whole file was written.
    static int SaveBitmapToFile(HBITMAP bitmap, CString path);
};

} // namespace Pelk
