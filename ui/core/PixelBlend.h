#pragma once

#include <windows.h>

#include <cstdint>

namespace Pelk {

// Integer blending on premultiplied ARGB pixels (0xAARRGGBB, each colour
// channel already multiplied by alpha), the format of the controls' cached
// images and of the window's back buffer.
namespace PixelBlend {

// value / 255, rounded, for value in [0, 255 * 255].
inline uint32_t Div255(uint32_t value) {
    value += 128;
    return (value + (value >> 8)) >> 8;
}

// A premultiplied pixel laid over another (source over).
inline uint32_t Over(uint32_t destination, uint32_t source) {
    const uint32_t alpha = source >> 24;
    if (alpha == 255) return source;
    if (alpha == 0) return destination;
    const uint32_t keep = 255 - alpha;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t channel = ((source >> shift) & 0xFF) + Div255(((destination >> shift) & 0xFF) * keep);
        result |= (channel > 255 ? 255 : channel) << shift;
    }
    return result;
}

// A straight (not premultiplied) ARGB colour at coverage 0..255, as a
// premultiplied pixel.
inline uint32_t Tinted(uint32_t colour, uint32_t coverage) {
    const uint32_t alpha = Div255((colour >> 24) * coverage);
    if (alpha == 255) return colour | 0xFF000000u;
    return (alpha << 24) | (Div255(((colour >> 16) & 0xFF) * alpha) << 16) |
           (Div255(((colour >> 8) & 0xFF) * alpha) << 8) | Div255((colour & 0xFF) * alpha);
}

} // namespace PixelBlend
} // namespace Pelk
