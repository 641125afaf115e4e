/*
 * Turns a control's skin strip, font and title into GDI+ calls on the Graphics it is given. Both
 * frame methods rely on frames lying side by side in one row, so a frame's number times its width
 * is its left edge in the picture. DrawCentredTitle builds its font through CreateFont for each
 * call and keeps nothing afterwards.
 */
#include "ButtonDrawing.h"

#include <memory>

#include "MControlFont.h"
#include "MRender.h"

namespace Pelk {

void ButtonDrawing::DrawFrameNineGrid(Gdiplus::Graphics& graphics, MControlFont& control, int frame,
                                      const CRect& target, int corner) {
    Gdiplus::Image* image = control.GetImage();
    const CSize size = control.GetImageSize();
    // Without a picture or with an empty frame size nothing is drawn, so a control whose skin has
    // not loaded can still call this.
    if (!image || size.cx <= 0 || size.cy <= 0) return;
    // With frames 30 pixels wide, frame 2 is read from x = 60.
    MRender::DrawImageFrame(graphics, image, target, size.cx * frame, 0, size.cx, size.cy, corner);
}

void ButtonDrawing::DrawFrameAtOwnSize(Gdiplus::Graphics& graphics, Gdiplus::Image* image,
                                       int frame, int frameWidth, int frameHeight, int x, int y) {
    if (!image || frameWidth <= 0 || frameHeight <= 0) return;
    graphics.DrawImage(image, Gdiplus::Rect(x, y, frameWidth, frameHeight), frameWidth * frame, 0,
                       frameWidth, frameHeight, Gdiplus::UnitPixel);
}

// The caller owns the returned font and must delete it, as DrawCentredTitle does through a
// unique_ptr. The family belongs to the control's lookup and is not released here. GetFontWidth
// supplies the em size, in pixels.
Gdiplus::Font* ButtonDrawing::CreateFont(MControlFont& control) {
    Gdiplus::FontFamily* family = control.GetFontFamily(control.GetTextFont().GetString());
    const Gdiplus::REAL size = static_cast<Gdiplus::REAL>(control.GetFontWidth());
    const INT style = control.GetFontStyle();
    auto* font = family ? new Gdiplus::Font(family, size, style, Gdiplus::UnitPixel)
                        : new Gdiplus::Font(Gdiplus::FontFamily::GenericSansSerif(), size, style,
                                            Gdiplus::UnitPixel);
    return font;
}

void ButtonDrawing::DrawCentredTitle(Gdiplus::Graphics& graphics, MControlFont& control,
                                     const CString& text, CRect layout, int slice) {
    if (text.IsEmpty()) return;
    std::unique_ptr<Gdiplus::Font> font(CreateFont(control));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(kTextFlags);
    graphics.SetTextRenderingHint(control.GetTextRenderingHint());
    Gdiplus::SolidBrush brush(slice == kDisabled ? Gdiplus::Color(kDisabledText)
                                                 : control.GetTextColor());
    // layout is a by-value copy, so the shift does not reach the caller. Both corners move, which
    // keeps the size: (0, 0, 80, 24) becomes (1, 1, 81, 25), still 80 by 24.
    if (slice == kPressed) layout.OffsetRect(1, 1);
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(layout.left),
                             static_cast<Gdiplus::REAL>(layout.top),
                             static_cast<Gdiplus::REAL>(layout.Width()),
                             static_cast<Gdiplus::REAL>(layout.Height()));
    graphics.DrawString(text.GetString(), text.GetLength(), font.get(), box, &format, &brush);
}

} // namespace Pelk
