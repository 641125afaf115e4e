/*
 * Each drawing call looks its part up in a cache, lets GDI+ render it only on a miss, and then
 * blends the stored result straight into frame.pixels. Outlines and texts are stored as coverage
 * without colour, so recolouring a key needs no new rendering, while the picture and icons keep
 * their own colours. Those two are recognised by the address of their Gdiplus::Image, so the owner
 * has to drop them when the images are freed, because a later image may get the same address.
 * Calls paint in order, later ones over earlier ones.
 */
#include "KeyboardImages.h"

#include <algorithm>

#include "MRender.h"

namespace Pelk {
namespace {

// Far more than a keyboard has shapes and names; past it a cache starts over.
constexpr size_t kMostOutlines = 256;
// A name takes a separate entry for each font and layout size it is drawn with, so old sizes pile
// up until the cap clears them.
constexpr size_t kMostTexts = 1024;
constexpr size_t kMostIcons = 256;
// Room around a key's outline for the pen's half width, its smoothing and
// the short spurs Wine's GDI+ leaves where a line meets an arc.
constexpr int kOutlineMargin = 16;

} // namespace

void KeyboardImages::DropPicture() {
    // The reset key holds a null image, which Picture turns away, so the next picture always
    // misses, even at the old one's address.
    m_pictureKey = PictureKey{};
    m_picture = KeptImage();
}

// Outlines and texts stay, as their keys hold copied values and no pointers into the key records.
void KeyboardImages::DropKeyImages() { m_icons.clear(); }

void KeyboardImages::Picture(const Frame& frame, Gdiplus::Image* picture, int x, int y, int width,
                             int height) {
    if (!picture || width <= 0 || height <= 0) return;
    const PictureKey key{picture, width, height};
    if (!(key == m_pictureKey)) {
        m_picture = KeptImage::Draw(width, height, frame.hint, frame.smoothing, [&](Gdiplus::Graphics& graphics) {
            graphics.DrawImage(picture, Gdiplus::Rect(0, 0, width, height), 0, 0, width, height, Gdiplus::UnitPixel);
        });
        m_pictureKey = key;
    }
    m_picture.Over(frame.pixels, frame.width, frame.height, x, y);
}

void KeyboardImages::Outline(const Frame& frame, const CRect& rect, float divisor, float penWidth,
                             Gdiplus::ARGB colour) {
    const OutlineKey key{rect.left, rect.top, rect.right, rect.bottom, divisor, penWidth};
    // The cast drops the fraction: a pen of 2.5 gives 16 + 2 = 18.
    const int margin = kOutlineMargin + static_cast<int>(penWidth);
    auto found = m_outlines.find(key);
    if (found == m_outlines.end()) {
        // Must come before the emplace, since clearing afterwards would destroy the new entry and
        // leave found dangling.
        Bound(m_outlines, kMostOutlines);
        found = m_outlines.emplace(key, DrawOutline(frame, rect, margin, divisor, penWidth)).first;
    }
    const PlacedMask& outline = found->second;
    outline.mask.Blend(frame.pixels, frame.width, frame.height, outline.x, outline.y, colour);
}

KeyboardImages::PlacedMask KeyboardImages::DrawOutline(const Frame& frame, const CRect& rect, int margin, float divisor,
                                         float penWidth) {
    // Only a new frame size wipes the whole canvas; otherwise it is already transparent from the
    // clearing at the end of the previous call.
    if (m_scratchWidth != frame.width || m_scratchHeight != frame.height) {
        m_scratch.assign(static_cast<size_t>(frame.width) * frame.height, 0u);
        m_scratchWidth = frame.width;
        m_scratchHeight = frame.height;
    }
    if (m_scratch.empty()) return PlacedMask{};
    {
        // The bitmap draws directly into m_scratch without copying, so it has to be gone before
        // the pixels are read below.
        Gdiplus::Bitmap canvas(frame.width, frame.height, frame.width * 4, PixelFormat32bppPARGB,
                               reinterpret_cast<BYTE*>(m_scratch.data()));
        Gdiplus::Graphics graphics(&canvas);
        graphics.SetTextRenderingHint(frame.hint);
        graphics.SetSmoothingMode(frame.smoothing);
        MRender::DrawRoundRectange(graphics, static_cast<float>(rect.left), static_cast<float>(rect.top),
                                   static_cast<float>(rect.Width()), static_cast<float>(rect.Height()), divisor,
                                   0xFFFFFFFF, penWidth, false, 0);
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    // The box the pen can reach, within the canvas; what the pen drew
    // outside the canvas never shows in a frame either.
    const int left = std::max<int>(rect.left - margin, 0);
    const int top = std::max<int>(rect.top - margin, 0);
    const int right = std::min<int>(rect.right + margin, frame.width);
    const int bottom = std::min<int>(rect.bottom + margin, frame.height);
    if (left >= right || top >= bottom) return PlacedMask{};
    PlacedMask outline{CoverageMask::FromPixels(m_scratch.data(), frame.width, left, top, right - left, bottom - top),
                       left, top};
    // Boxes of neighbouring keys overlap through their margins, so an outline left here would end
    // up in the next key's mask. This must follow FromPixels, which reads the same pixels.
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = m_scratch.data() + static_cast<size_t>(y) * frame.width;
        std::fill(row + left, row + right, 0u);
    }
    return outline;
}

// Overwrites without blending or premultiplying, which is right only for alpha 255, where straight
// and premultiplied values are equal.
void KeyboardImages::Fill(const Frame& frame, const CRect& rect, Gdiplus::ARGB colour) {
    const int left = std::max<int>(rect.left, 0);
    const int right = std::min<int>(rect.right, frame.width);
    const int top = std::max<int>(rect.top, 0);
    const int bottom = std::min<int>(rect.bottom, frame.height);
    if (left >= right || top >= bottom || !frame.pixels) return;
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = frame.pixels + static_cast<size_t>(y) * frame.width;
        std::fill(row + left, row + right, colour);
    }
}

void KeyboardImages::Text(const Frame& frame, const CString& text, Gdiplus::Font& font, const std::wstring& fontKey,
                          const Gdiplus::StringFormat& format, const CRect& layout, Gdiplus::ARGB colour) {
    const int width = layout.Width();
    const int height = layout.Height();
    if (text.IsEmpty() || width <= 0 || height <= 0) return;
    // Position and colour are left out of the key, so equal names in equal boxes share one mask.
    TextKey key{std::wstring(text.GetString()), fontKey, width, height};
    auto found = m_texts.find(key);
    if (found == m_texts.end()) {
        Bound(m_texts, kMostTexts);
        CoverageMask mask =
            CoverageMask::Draw(width, height, frame.hint, frame.smoothing, [&](Gdiplus::Graphics& graphics) {
                Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
                graphics.DrawString(text, text.GetLength(), &font,
                                    Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(width),
                                                   static_cast<Gdiplus::REAL>(height)),
                                    &format, &white);
            });
        found = m_texts.emplace(std::move(key), std::move(mask)).first;
    }
    found->second.Blend(frame.pixels, frame.width, frame.height, layout.left, layout.top, colour);
}

void KeyboardImages::Icon(const Frame& frame, Gdiplus::Image* icon, int x, int y, int width, int height) {
    if (!icon || width <= 0 || height <= 0) return;
    auto found = m_icons.find(icon);
    // One size is kept per icon, so another size renders it again.
    if (found == m_icons.end() || found->second.Width() != width || found->second.Height() != height) {
        Bound(m_icons, kMostIcons);
        KeptImage image = KeptImage::Draw(width, height, frame.hint, frame.smoothing, [&](Gdiplus::Graphics& graphics) {
            graphics.DrawImage(icon, 0, 0, width, height);
        });
        // A plain emplace would keep an existing entry of the old size.
        found = m_icons.insert_or_assign(icon, std::move(image)).first;
    }
    found->second.Over(frame.pixels, frame.width, frame.height, x, y);
}

} // namespace Pelk
