#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CRect.h"
#include "CString.h"
#include "CoverageMask.h"
#include "KeptImage.h"

namespace Pelk {

// What the keyboard picture keeps between its frames, and the integer
// composing of a frame from it. Each part is drawn once by the routine the
// frame would draw it with: the picture at its placement size (GDI+ image
// drawing), one coverage mask per key outline (MRender::DrawRoundRectange,
// as the modes' outlines are), one per key name, font and layout size
// (GDI+ text) and one image per key icon. A frame then only tints, blends
// and copies those into the cache's pixels with the frame's colours.
//
// An outline is kept per rectangle, not per size: Wine's GDI+ rasterises
// the same rounded path a pixel differently at another place (its arcs are
// computed from the absolute coordinates), so each is drawn where the frame
// draws it, on a scratch canvas of the frame's size. Text and images come
// out the same wherever they are drawn.
//
// What a part was drawn from is its key, so a change of rectangle, name,
// font or layout size finds another part; the picture is dropped with the
// picture file (DropPicture) and the icons with the key records
// (DropKeyImages). Each cache is bounded.
//
// Not thread-safe: the picture keeps it under its item lock.
class KeyboardImages {
public:
    // The surface a frame is composed on: the cache's top-down
    // premultiplied pixels, and the settings its GDI+ drawing would use.
    struct Frame {
        uint32_t* pixels;
        int width;
        int height;
        Gdiplus::TextRenderingHint hint;
        Gdiplus::SmoothingMode smoothing;
    };

    // The picture file was replaced or released.
    void DropPicture();
    // The key records were freed, and with them their icons.
    void DropKeyImages();

    // The picture's (0, 0, width, height) at (x, y), at its own size.
    void Picture(const Frame& frame, Gdiplus::Image* picture, int x, int y, int width, int height);
    // The rounded outline of the modes 101 to 104 over the key rectangle.
    void Outline(const Frame& frame, const CRect& rect, float divisor, float penWidth, Gdiplus::ARGB colour);
    // An opaque fill of the rectangle.
    static void Fill(const Frame& frame, const CRect& rect, Gdiplus::ARGB colour);
    // text drawn in colour in the layout rectangle with format and font
    // (fontKey naming the font: face, size and style).
    void Text(const Frame& frame, const CString& text, Gdiplus::Font& font, const std::wstring& fontKey,
              const Gdiplus::StringFormat& format, const CRect& layout, Gdiplus::ARGB colour);
    // The icon at its own size at (x, y).
    void Icon(const Frame& frame, Gdiplus::Image* icon, int x, int y, int width, int height);

private:
    struct PictureKey {
        Gdiplus::Image* image = nullptr;
        int width = 0;
        int height = 0;
        bool operator==(const PictureKey&) const = default;
    };
    struct OutlineKey {
        int left, top, right, bottom;
        float divisor, penWidth;
        auto operator<=>(const OutlineKey&) const = default;
    };
    struct TextKey {
        std::wstring text;
        std::wstring font;
        int width;
        int height;
        auto operator<=>(const TextKey&) const = default;
    };

    // A mask and where its top-left corner lies in the frame.
    struct PlacedMask {
        CoverageMask mask;
        int x = 0;
        int y = 0;
    };
    PlacedMask DrawOutline(const Frame& frame, const CRect& rect, int margin, float divisor, float penWidth);

    template <class Map>
    static void Bound(Map& map, size_t most) {
        if (map.size() >= most) map.clear();
    }

    PictureKey m_pictureKey;
    KeptImage m_picture;
    std::map<OutlineKey, PlacedMask> m_outlines;
    std::map<TextKey, CoverageMask> m_texts;
    std::map<Gdiplus::Image*, KeptImage> m_icons;
    // Where outlines are drawn before they are kept: the frame's size, and
    // transparent again wherever an outline was taken from it.
    std::vector<uint32_t> m_scratch;
    int m_scratchWidth = 0;
    int m_scratchHeight = 0;
};

} // namespace Pelk
