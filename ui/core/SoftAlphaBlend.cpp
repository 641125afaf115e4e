/*
 * Blends a source rectangle over a destination rectangle on the CPU. The stretched source and the
 * current destination pixels go into two memory canvases of equal size, so one index addresses the
 * same spot in both. The second is blended in place and copied back in one blit.
 */
#include "SoftAlphaBlend.h"

#include "MemoryCanvas.h"

namespace Pelk {

namespace {

// x × y / 255, rounded, for bytes.
inline DWORD scale(DWORD x, DWORD y) { return (x * y + 127) / 255; }

inline DWORD channel(DWORD pixel, int shift) { return (pixel >> shift) & 0xFF; }

// The source colour already carries its own alpha, so only constantAlpha scales it. The
// destination keeps 255 - srcAlpha: alpha 128 with constantAlpha 128 gives 64, leaving 191.
DWORD blendPremultiplied(DWORD src, DWORD dst, DWORD constantAlpha) {
    DWORD srcAlpha = scale(channel(src, 24), constantAlpha);
    DWORD result = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        DWORD value = scale(channel(src, shift), constantAlpha) + scale(channel(dst, shift), 255 - srcAlpha);
        // A channel larger than its alpha can pass 255 and, unclamped, would spill into the next
        // channel: 200 with alpha 0 over 255 sums to 455.
        result |= (value > 255 ? 255 : value) << shift;
    }
    return result;
}

// Ignores the source's alpha as a weight: 200 over 100 at constantAlpha 128 gives 100 + 50 = 150.
DWORD blendConstant(DWORD src, DWORD dst, DWORD constantAlpha) {
    DWORD result = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        DWORD value = scale(channel(src, shift), constantAlpha) + scale(channel(dst, shift), 255 - constantAlpha);
        result |= (value > 255 ? 255 : value) << shift;
    }
    return result;
}

} // namespace

BOOL WINAPI SoftAlphaBlend(HDC dst, int dstX, int dstY, int dstWidth, int dstHeight, HDC src,
                           int srcX, int srcY, int srcWidth, int srcHeight, BLENDFUNCTION blend) {
    MemoryCanvas source(dst, dstWidth, dstHeight);
    MemoryCanvas target(dst, dstWidth, dstHeight);
    if (!source.IsValid() || !target.IsValid()) return FALSE;

    SetStretchBltMode(source.Dc(), COLORONCOLOR);
    StretchBlt(source.Dc(), 0, 0, dstWidth, dstHeight, src, srcX, srcY, srcWidth, srcHeight, SRCCOPY);
    ::BitBlt(target.Dc(), 0, 0, dstWidth, dstHeight, dst, dstX, dstY, SRCCOPY);

    const DWORD* from = source.Pixels();
    DWORD* to = target.Pixels();
    const DWORD constantAlpha = blend.SourceConstantAlpha;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    for (int i = 0, count = target.PixelCount(); i < count; ++i)
        to[i] = perPixel ? blendPremultiplied(from[i], to[i], constantAlpha)
                         : blendConstant(from[i], to[i], constantAlpha);

    ::BitBlt(dst, dstX, dstY, dstWidth, dstHeight, target.Dc(), 0, 0, SRCCOPY);
    return TRUE;
}

} // namespace Pelk
