/*
 * Collects the GDI, GDI+ and shell work behind skins, text, fades and bitmap files into static
 * helpers that keep nothing between calls. The file-local functions hold the shared arithmetic:
 * both nine-grid entry points end in drawNineGrid, both rounded rectangles in addRoundedPath, and
 * the text measurements go through pathBounds. The fades turn percentages into alphas and blend
 * one strip or pixel at a time with constantBlend. Images, icons, DCs and bitmaps that a helper
 * creates and returns pass to the caller, while temporary blocks and DCs are released before it
 * returns.
 */
#include "GdiplusNew.h"
#include "MRender.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "GradientPainter.h"
#include "Manager.h"

namespace Pelk {

namespace {

// One of the nine pieces of a nine-grid: where it goes and where it comes from.
struct GridPiece {
    // Destination values are device pixels; source values are pixels of the image, already moved
    // to the chosen frame.
    int dstX, dstY, dstWidth, dstHeight;
    int srcX, srcY, srcWidth, srcHeight;
    // Selects the mirrored wrap mode for edges and centre; corners are copied without image
    // attributes.
    bool stretched;
};

// sx, sy, sw and sh describe the source frame, and l, t, r and b the widths of its fixed borders.
// With a 30 x 30 frame, borders of 10 and a 100 x 50 destination, the centre takes 10 x 10 source
// pixels to 80 x 30 destination pixels. The borders should fit into both rectangles, since the
// middle sizes are plain subtractions and turn negative otherwise.
void drawNineGrid(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dst, int sx,
                  int sy, int sw, int sh, int l, int t, int r, int b) {
    if (!image) return;
    const int L = dst.left, T = dst.top, R = dst.right, B = dst.bottom;
    const GridPiece pieces[9] = {
        {L, T, l, t, sx, sy, l, t, false},                                               // top-left
        {L, T + t, l, B - T - t - b, sx, sy + t, l, sh - t - b, true},                   // left edge
        {L, B - b, l, b, sx, sy + sh - b, l, b, false},                                  // bottom-left
        {L + l, T, R - L - l - r, t, sx + l, sy, sw - l - r, t, true},                   // top edge
        {R - r, T, r, t, sx + sw - r, sy, r, t, false},                                  // top-right
        {R - r, T + t, r, B - T - t - b, sx + sw - r, sy + t, r, sh - t - b, true},      // right edge
        {R - r, B - b, r, b, sx + sw - r, sy + sh - b, r, b, false},                     // bottom-right
        {L + l, B - b, R - L - l - r, b, sx + l, sy + sh - b, sw - l - r, b, true},      // bottom edge
        {L + l, T + t, R - L - l - r, B - T - t - b, sx + l, sy + t, sw - l - r, sh - t - b, true},
    };
    // Stretching samples around each source pixel; mirroring at the piece's
    // own border keeps the neighbouring frame of a strip from bleeding in.
    Gdiplus::ImageAttributes mirrored;
    // Set once here and shared by the stretched pieces; the attributes have to outlive the
    // DrawImage calls that point to them.
    mirrored.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    for (const GridPiece& p : pieces) {
        // A stretched side reaches a quarter pixel past both ends:
        // Wine's GDI+ rounds the start of many scaled integer rectangles up
        // and leaves their first column or row undrawn, a seam between a
        // corner and its edge. Sides drawn at their own size stay exact.
        // A hundredth is lost to float rounding from x = 600 or so on; a
        // quarter is not and still ends inside the last pixel.
        const float growX = p.dstWidth != p.srcWidth ? 0.25f : 0.0f;
        // The two axes are judged separately: a top edge stretched from 10 to 80 pixels grows in x
        // but keeps its exact height, so it doesn't spill over the centre below it.
        const float growY = p.dstHeight != p.srcHeight ? 0.25f : 0.0f;
        // The start moves back by the growth and the size gains it twice, so both ends move: x =
        // 10 with width 80 becomes 9.75 with width 80.5.
        const Gdiplus::RectF destination(p.dstX - growX, p.dstY - growY, p.dstWidth + 2 * growX,
                                         p.dstHeight + 2 * growY);
        graphics.DrawImage(image, destination, static_cast<Gdiplus::REAL>(p.srcX),
                           static_cast<Gdiplus::REAL>(p.srcY), static_cast<Gdiplus::REAL>(p.srcWidth),
                           static_cast<Gdiplus::REAL>(p.srcHeight), Gdiplus::UnitPixel,
                           p.stretched ? &mirrored : nullptr);
    }
}

// The start and end alphas of a fade given as transparency percentages.
int fadeAlpha(int percent) { return static_cast<int>(255.0 * (100 - percent) / 100.0); }

// The last member, AlphaFormat, is 0, so AlphaBlend ignores any alpha stored in the source pixels
// and uses the constant alone. The cast keeps the low byte, so alpha has to lie within 0 to 255.
BLENDFUNCTION constantBlend(int alpha) {
    return BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
}

// True for a value such as 12.3 and false for 12.0; the rounding helpers below use it to choose
// their extra pixels.
bool hasFraction(float value) { return value != std::floor(value); }

int roundUp(float value) { return static_cast<int>(value) + (hasFraction(value) ? 1 : 0); }

// Bounds of the text laid out as a path (origin 0, 0; width 0: no wrapping).
Gdiplus::RectF pathBounds(const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                          float layoutWidth, const CString& text) {
    // AddString wants the family, style and size separately, so they are taken out of the finished
    // font here.
    Gdiplus::FontFamily family;
    font.GetFamily(&family);
    Gdiplus::GraphicsPath path;
    // The layout height is 0, which sets no lower limit on the text. The em size is the number the
    // font itself reports, so the result is in that font's own unit.
    path.AddString(text, text.GetLength(), &family, font.GetStyle(), font.GetSize(),
                   Gdiplus::RectF(0, 0, layoutWidth, 0), &format);
    Gdiplus::RectF bounds(0, 0, 0, 0);
    // Text without outlines, such as an empty string, leaves the path without points and the
    // bounds at zero.
    if (path.GetPointCount() > 0) path.GetBounds(&bounds, nullptr, nullptr);
    return bounds;
}

// The height of a text line: the font's height for 0 dpi, rounded generously.
int lineHeight(const Gdiplus::Font& font) {
    float height = font.GetHeight(0.0f);
    // A height of 15.0 gives 16 and 15.2 gives 19: a fractional height gets three pixels more than
    // a whole one.
    return static_cast<int>(height + (hasFraction(height) ? 4.0f : 1.0f));
}

// Less generous than lineHeight for fractions: 15.2 gives 17, while 15.0 gives 16 here too.
int paddedHeight(float height) { return static_cast<int>(height + (hasFraction(height) ? 2.0f : 1.0f)); }

// Runs clockwise from the top edge, a line and then the corner that follows it. AddArc takes the
// box of the whole ellipse, hence the sides of 2 * rx and 2 * ry, and its angles count clockwise
// from the positive x axis, so 270 is the topmost point. The radii should not exceed half the
// sides, or the straight parts run backwards.
void addRoundedPath(Gdiplus::GraphicsPath& path, float x, float y, float width, float height, float rx,
                    float ry) {
    path.AddLine(x + rx, y, x + width - rx, y);
    path.AddArc(x + width - 2 * rx, y, 2 * rx, 2 * ry, 270, 90);
    path.AddLine(x + width, y + ry, x + width, y + height - ry);
    path.AddArc(x + width - 2 * rx, y + height - 2 * ry, 2 * rx, 2 * ry, 0, 90);
    path.AddLine(x + width - rx, y + height, x + rx, y + height);
    path.AddArc(x, y + height - 2 * ry, 2 * rx, 2 * ry, 90, 90);
    path.AddLine(x, y + height - ry, x, y + ry);
    path.AddArc(x, y, 2 * rx, 2 * ry, 180, 90);
    // Joins the last arc to the first line, so that an outline pen draws a proper join there and
    // not two loose ends.
    path.CloseFigure();
}

// Releases a GlobalAlloc block unless ownership moved on.
struct GlobalBlock {
    // Setting this to null hands the block on; the destructor then has nothing to free.
    HGLOBAL handle = nullptr;
    ~GlobalBlock() {
        if (handle) GlobalFree(handle);
    }
};

// WriteFile can succeed with fewer bytes than asked for, so the count is compared as well.
bool writeAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

// Reads the bitmap's pixels as bottom-up 24-bit rows through the screen DC.
bool readPixels24(HBITMAP bitmap, BITMAPINFOHEADER header, std::vector<BYTE>& pixels) {
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HPALETTE previous = SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    RealizePalette(screen);
    // The header is a by-value copy, so whatever GetDIBits stores in it stays local. A 24-bit
    // uncompressed format has no colour table, which is why the header alone can stand in for a
    // BITMAPINFO.
    int lines = GetDIBits(screen, bitmap, 0, header.biHeight, pixels.data(),
                          reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    // The shared screen DC gets its former palette back before it is released.
    if (previous) {
        SelectPalette(screen, previous, FALSE);
        RealizePalette(screen);
    }
    ReleaseDC(nullptr, screen);
    // Fewer rows than requested count as failure, because the rest of the buffer would hold no
    // picture data.
    return lines == header.biHeight;
}

} // namespace

// --- Loading --------------------------------------------------------------

Gdiplus::Image* MRender::LoadImageFromFile(CString path) {
    // GDI+ constructors report failure through the object's status and not by a null pointer, so
    // both are tested.
    Gdiplus::Image* image = NewGdiplus<Gdiplus::Image>(path.GetString());
    if (image && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return nullptr;
    }
    return image;
}

Gdiplus::Image* MRender::LoadImageFromIDResource(UINT id, CString type, HINSTANCE module) {
    // Integer resource ids have 16 bits. The mask keeps MAKEINTRESOURCEW within the range that
    // FindResourceW reads as a number and not as a pointer to a name.
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id & 0xFFFF), type.GetString());
    if (!resource) return nullptr;
    DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return nullptr;

    // Guards the copy until the stream takes it over: if the stream can't be created, the early
    // return frees the block through this destructor.
    GlobalBlock block;
    block.handle = GlobalAlloc(GMEM_FIXED, size);
    if (!block.handle) return nullptr;
    // Resource memory belongs to the module and can't be given to a stream that frees its block,
    // so the bytes are copied.
    std::memcpy(block.handle, bytes, size);

    // The stream frees the block when its last reference goes; GDI+ keeps one
    // for as long as the image lives, because it may decode lazily.
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block.handle, TRUE, &stream)) || !stream) return nullptr;
    // From here the stream owns the block; keeping the handle would free it a second time on
    // return.
    block.handle = nullptr;
    Gdiplus::Image* image = NewGdiplus<Gdiplus::Image>(stream);
    stream->Release();
    FreeResource(loaded);
    return image;
}

HICON MRender::LoadIconFromFile(CString path) {
    // The shell may write the path of the icon's source back into the buffer.
    std::vector<wchar_t> buffer(std::max(MAX_PATH, path.GetLength() + 1), L'\0');
    // The buffer was filled with zeros and has at least one element more than the path, so the
    // copied text stays terminated.
    std::copy(path.GetString(), path.GetString() + path.GetLength(), buffer.begin());
    WORD index = 0;
    // Before the manager has an instance handle, the one of the executable is used.
    HINSTANCE instance = Manager::GetInstance() ? Manager::GetInstance() : GetModuleHandleW(nullptr);
    return ExtractAssociatedIconW(instance, buffer.data(), &index);
}

// --- Device contexts ------------------------------------------------------

HDC MRender::CreateCompatibleDC(HDC dc) { return ::CreateCompatibleDC(dc); }

// The leading :: reaches the Win32 function; without it the name would resolve to this member and
// call itself. The other wrappers of the same name depend on it too.
HBITMAP MRender::CreateCompatibleBitmap(HDC dc, int width, int height) {
    return ::CreateCompatibleBitmap(dc, width, height);
}

int MRender::BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY) {
    return ::BitBlt(dst, x, y, width, height, src, srcX, srcY, SRCCOPY);
}

int MRender::BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                    DWORD rop) {
    return ::BitBlt(dst, x, y, width, height, src, srcX, srcY, rop);
}

// The positive height makes the rows run bottom-up, so in a 10-row bitmap the top row is the last
// one in memory. At 32 bits a row is exactly width * 4 bytes, without padding.
HBITMAP MRender::CreateARGB32Bitmap(HDC dc, int width, int height, unsigned char** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = width * height * 4;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // bits may be null when the caller has no use for the pixels. If no bitmap is created, it
    // receives null.
    if (bits) *bits = static_cast<unsigned char*>(pixels);
    return bitmap;
}

// --- Filling --------------------------------------------------------------

void MRender::FillSolidRect(HDC& dc, const RECT* rect, COLORREF color) {
    // ExtTextOutW with ETO_OPAQUE and no characters paints the rectangle in the background colour,
    // so no brush has to be created and deleted.
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, rect, L"", 0, nullptr);
}

void MRender::FillSolidRect(HDC& dc, int x, int y, int width, int height, COLORREF color) {
    // RECT holds edges, not sizes, and the right and bottom edges lie outside the filled area: x =
    // 5 with width 10 fills columns 5 to 14.
    RECT rect = {x, y, x + width, y + height};
    FillSolidRect(dc, &rect, color);
}

void MRender::DrawColor(HDC dc, const RECT& rect, Gdiplus::ARGB color) {
    // The top byte is the alpha; leaving here saves creating a Graphics for a fill that would
    // change nothing.
    if ((color >> 24) == 0) return;
    Gdiplus::Graphics graphics(dc);
    Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    graphics.FillRectangle(&brush, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                           static_cast<INT>(rect.right - rect.left),
                           static_cast<INT>(rect.bottom - rect.top));
}

void MRender::DrawRectangle(HDC&, const CRect&, int, int, int) {}

void MRender::CheckAlphaColor(DWORD& color) {
    // The top byte is left out of the test and stays as it was: 0xFF000000 becomes 0xFF000001.
    if ((color & 0x00FFFFFF) == 0) color += 1;
}

// --- Skin images ----------------------------------------------------------

void MRender::DrawImageFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dst,
                             int srcX, int srcY, int srcWidth, int srcHeight, int corner) {
    // The one corner size serves as all four border widths.
    drawNineGrid(graphics, image, dst, srcX, srcY, srcWidth, srcHeight, corner, corner, corner, corner);
}

void MRender::DrawImageFrameMID(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dst,
                                int srcX, int srcY, int srcWidth, int srcHeight, int left, int top,
                                int right, int bottom) {
    drawNineGrid(graphics, image, dst, srcX, srcY, srcWidth, srcHeight, left, top, right, bottom);
}

// --- Fades ----------------------------------------------------------------

int MRender::DrawVerticalTransition(HDC& dst, HDC& src, const CRect& dstRect, const CRect& srcRect,
                                    int topPercent, int bottomPercent) {
    // Of srcRect the top-left corner alone counts; the strip's size comes from dstRect, so nothing
    // is scaled.
    const int height = dstRect.Height();
    const int width = dstRect.Width();
    const int start = fadeAlpha(topPercent);
    const int end = fadeAlpha(bottomPercent);
    int alpha = 255;
    for (int i = 0; i < height; ++i) {
        // The division is by the number of rows, so the last row stays one step before the end
        // value. From 0 to 100 percent over 5 rows, alpha starts at 255 and the last row has 255 -
        // 255 * 4 / 5 = 51, which is also the result.
        alpha = start + (end - start) * i / height;
        ::AlphaBlend(dst, dstRect.left, dstRect.top + i, width, 1, src, srcRect.left, srcRect.top + i,
                     width, 1, constantBlend(alpha));
    }
    return alpha;
}

int MRender::DrawHorizontalTransition(HDC& dst, HDC& src, const CRect& dstRect,
                                      const CRect& srcRect, int leftPercent, int rightPercent) {
    // The same as the vertical fade with the axes swapped: one-pixel columns, each blended over
    // the full height.
    const int height = dstRect.Height();
    const int width = dstRect.Width();
    const int start = fadeAlpha(leftPercent);
    const int end = fadeAlpha(rightPercent);
    int alpha = 255;
    for (int i = 0; i < width; ++i) {
        // From 100 to 0 percent over 4 columns, alpha goes 0, 63, 127, 191.
        alpha = start + (end - start) * i / width;
        ::AlphaBlend(dst, dstRect.left + i, dstRect.top, 1, height, src, srcRect.left + i, srcRect.top,
                     1, height, constantBlend(alpha));
    }
    return alpha;
}

// Of rect the width and height alone are used, for both DCs; its left and top don't move the
// square. It blends size * size single pixels, so the cost grows with the square of size.
void MRender::DrawRightBottomTransition(HDC& dst, HDC& src, CRect rect, int size, DWORD) {
    // Also keeps the division by size below away from zero.
    if (size <= 0) return;
    const int originX = rect.Width() - size;
    const int originY = rect.Height() - size;
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            // The cap keeps alpha from going below 0 outside the quarter circle. With size 4, the
            // pixel at (3, 3) is 4.24 away, counts as 4 and gets alpha 0, while (2, 0) gets 127.
            double distance = std::min<double>(size, std::sqrt(double(i * i + j * j)));
            int alpha = static_cast<int>(255.0 - distance * 255.0 / size);
            ::AlphaBlend(dst, originX + i, originY + j, 1, 1, src, originX + i, originY + j, 1, 1,
                         constantBlend(alpha));
        }
    }
}

// --- Text and layout ------------------------------------------------------

Gdiplus::Size MRender::GetTextBounds(const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                                     const CString& text) {
    // The path gives the width, but the height comes from the font, so texts with and without
    // descenders get equal heights.
    Gdiplus::RectF bounds = pathBounds(font, format, 0, text);
    return Gdiplus::Size(roundUp(bounds.Width), lineHeight(font));
}

Gdiplus::Size MRender::GetTextBounds(const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                                     int width, const CString& text) {
    Gdiplus::RectF bounds = pathBounds(font, format, static_cast<float>(width), text);
    int fontHeight = paddedHeight(font.GetHeight(0.0f));
    int textHeight = paddedHeight(bounds.Height);
    return Gdiplus::Size(roundUp(bounds.Width), textHeight > fontHeight ? textHeight + 5 : fontHeight + 1);
}

Gdiplus::Size MRender::GetTextBounds(const Gdiplus::Font& font, const CString& text) {
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    return GetTextBounds(font, format, text);
}

// The alignments are compared as whole values, so each argument must hold one flag; a combination
// matches no case and gives offset 0, as do DT_LEFT and DT_TOP. An inner width of 40 in 100 gives
// x = 30 centred and 60 at the right. An inner box larger than the outer one gives negative
// offsets when centred, right or bottom aligned.
CPoint MRender::GetOriginPoint(int outerWidth, int outerHeight, int innerWidth, int innerHeight,
                               UINT hAlign, UINT vAlign) {
    int x = 0;
    if (hAlign == DT_CENTER) x = (outerWidth - innerWidth) / 2;
    else if (hAlign == DT_RIGHT) x = outerWidth - innerWidth;
    int y = 0;
    if (vAlign == DT_VCENTER) y = (outerHeight - innerHeight) / 2;
    else if (vAlign == DT_BOTTOM) y = outerHeight - innerHeight;
    return CPoint(x, y);
}

CPoint MRender::GetOriginPoint(CRect outer, int innerWidth, int innerHeight, UINT hAlign, UINT vAlign) {
    CPoint offset = GetOriginPoint(outer.Width(), outer.Height(), innerWidth, innerHeight, hAlign, vAlign);
    return CPoint(outer.left + offset.x, outer.top + 2 + offset.y);
}

// The -1 passed as length makes GDI read up to the terminator. The rectangle goes on by address,
// so with DT_CALCRECT the caller gets the measured size back in rect. The background mode stays
// TRANSPARENT afterwards.
void MRender::DrawTextW(HDC dc, CRect& rect, const wchar_t* text, COLORREF color, HFONT font,
                        UINT format) {
    if (!text) return;
    SetBkMode(dc, TRANSPARENT);
    COLORREF previousColor = SetTextColor(dc, color);
    // Without a font the text uses the one already selected, and there is nothing to put back.
    HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
    ::DrawTextW(dc, text, -1, &rect, format);
    SetTextColor(dc, previousColor);
    // Deselecting the font also lets the caller delete it, which GDI does not allow for a font
    // still selected.
    if (previousFont) SelectObject(dc, previousFont);
}

// --- Shapes and gradients -------------------------------------------------

void MRender::DrawRoundRectange(Gdiplus::Graphics& graphics, float x, float y, float width,
                                float height, float divisor, Gdiplus::ARGB penColor, float penWidth,
                                bool fill, Gdiplus::ARGB fillColor) {
    // divisor must not be 0; a value of 1 makes the radii half the sides, which gives an ellipse.
    // A 300 x 100 rectangle with divisor 5 gets radii 30 and 10, which differ by 20, so both
    // become 10. At 200 x 100 they are 20 and 10 and stay as they are.
    float rx = width / divisor * 0.5f;
    float ry = height / divisor * 0.5f;
    if (std::fabs(rx - ry) > 10.0f) rx = ry = std::min(rx, ry);
    Gdiplus::GraphicsPath path;
    addRoundedPath(path, x, y, width, height, rx, ry);
    // The fill comes first, because the pen is centred on the outline and its inner half would be
    // painted over.
    if (fill) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(fillColor)};
        graphics.FillPath(&brush, &path);
    }
    Gdiplus::Pen pen(Gdiplus::Color(penColor), penWidth);
    graphics.DrawPath(&pen, &path);
}

void MRender::DrawRoundRectange(Gdiplus::Graphics& graphics, float x, float y, float width,
                                float height, float radius, Gdiplus::ARGB fillColor) {
    Gdiplus::GraphicsPath path;
    // The radius is used as given, without the adjustment made by the overload with an outline.
    addRoundedPath(path, x, y, width, height, radius, radius);
    Gdiplus::SolidBrush brush{Gdiplus::Color(fillColor)};
    graphics.FillPath(&brush, &path);
}

void MRender::DrawGradient(HDC dc, const RECT& rect, Gdiplus::ARGB first, Gdiplus::ARGB second,
                           bool vertical, int steps) {
    GradientPainter::System().Paint(dc, rect, first, second, vertical, steps);
}

// --- Files ----------------------------------------------------------------

int MRender::SaveBitmapToFile(HBITMAP bitmap, CString path) {
    BITMAP described = {};
    // GetObjectW supplies the size for the header and also turns down handles that are not
    // bitmaps.
    if (!bitmap || !GetObjectW(bitmap, sizeof(described), &described)) return 0;

    // 24 bits whatever the display: true colour needs no colour table, and
    // no display this program runs on has fewer bits.
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = described.bmWidth;
    header.biHeight = described.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // BMP rows are padded to whole groups of 4 bytes. A width of 3 needs 72 bits, and (72 + 31) /
    // 32 * 4 gives 12 bytes a row, so 10 rows need 120.
    const DWORD pixelBytes = ((header.biBitCount * header.biWidth + 31) / 32) * 4 * header.biHeight;
    std::vector<BYTE> pixels(pixelBytes);
    // The pixels are read before the file is opened, so a failure here leaves an existing file of
    // that name untouched.
    if (!readPixels24(bitmap, header, pixels)) return 0;

    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42; // "BM"
    // The pixels follow the two headers directly, 14 + 40 = 54 bytes into the file.
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fileHeader.bfSize = fileHeader.bfOffBits + pixelBytes;
    // The order of the calls is the layout of the file, and the first failure skips the remaining
    // writes.
    bool written = writeAll(file, &fileHeader, sizeof(fileHeader)) &&
                   writeAll(file, &header, sizeof(header)) && writeAll(file, pixels.data(), pixelBytes);
    // The file was opened without sharing, so it has to be closed before DeleteFileW can remove an
    // incomplete one.
    CloseHandle(file);
    if (!written) {
        DeleteFileW(path);
        return 0;
    }
    return 1;
}

} // namespace Pelk
