/*
 * Keeps a menu entry's looks side by side in a cached bitmap and picks one by m_state, which
 * doubles as the frame index. Mouse, check and enable calls change m_state; DrawControl then asks
 * DrawCachedFrame for that frame and supplies RenderFrames to fill the cache. A frame of an
 * ordinary entry is a copy of the background with highlight, icon and title laid over it in that
 * order. A release inside the entry that changes its look is reported to the parent.
 */
#include "MenuItem.h"

#include <memory>

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "MenuWnd.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kEntryFrames = 4;
constexpr int kHighlightFrame = 1;
constexpr int kCheckedFrame = 2;
constexpr int kDisabledFrame = 3;
constexpr Gdiplus::ARGB kTitleColour = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kDisabledTitleColour = 0xFE808080;

} // namespace

MenuItem::MenuItem(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
    m_vAlignment = 4;
    m_imageStates = 3;
}

MenuItem::~MenuItem() {
    // The menu object is not owned: its window is closed here but the object is not deleted, so
    // the pointer must still be valid at this point.
    if (m_popupMenu && m_popupMenu->GetSafeHwnd() && ::IsWindow(m_popupMenu->GetSafeHwnd())) {
        m_popupMenu->CloseWindow();
    }
}

const wchar_t* MenuItem::GetClassNameW() const { return L"MenuItem"; }

void MenuItem::SetHighlightImage(Gdiplus::Image* image) {
    // Only the pointer is kept, so the image has to outlive its use here; null brings back the
    // plain colour fill.
    m_highlightImage = image;
    m_highlightWidth = image ? static_cast<int>(image->GetWidth()) : 0;
    m_highlightHeight = image ? static_cast<int>(image->GetHeight()) : 0;
}

void MenuItem::Repaint(int flag) {
    if (m_visible && m_parent) m_parent->OnControlUpdate(m_rect, flag, this);
}

void MenuItem::SetControlCheck(int check) {
    m_check = check;
    m_state = check ? kCheckedFrame : 0;
    Repaint(0);
}

// --- drawing --------------------------------------------------------------------------

void MenuItem::DrawControl(HDC& hdc, CRect) {
    // A separator has one look, whatever state the pointer put it in.
    const int frames = m_separator ? 1 : kEntryFrames;
    // The count and index must agree with RenderFrames, which lays out one frame for a separator
    // and four otherwise.
    const int shown = m_separator ? 0 : m_state;
    HDC target = hdc;
    DrawCachedFrame(hdc, shown, frames, [this, target](HDC cache, int width, int height) {
        RenderFrames(cache, target, width, height);
    });
}

void MenuItem::RenderFrames(HDC cache, HDC target, int width, int height) {
    const int frames = m_separator ? 1 : kEntryFrames;
    // Every frame starts from what is already on the target under the entry, as the looks cover it
    // only partly. At width 200 the copies land at x 0, 200, 400 and 600.
    for (int j = 0; j < frames; ++j) {
        ::BitBlt(cache, j * width, 0, width, height, target, m_rect.left, m_rect.top, SRCCOPY);
    }
    Gdiplus::Graphics graphics(cache);
    if (m_separator) {
        DrawSeparatorLine(graphics, width, height);
        return;
    }
    for (int j = 0; j < frames; ++j) {
        const int x = j * width;
        // An icon wider than its column must not spill into the next look.
        graphics.SetClip(Gdiplus::Rect(x, 0, width, height));
        if (j == kHighlightFrame) {
            // The highlight is inset at both sides: width 200 and m_frameWidth 3 give x 203 and
            // 194 pixels.
            const Gdiplus::Rect area(x + m_frameWidth, 0, width - 2 * m_frameWidth, height);
            if (m_highlightImage) {
                graphics.DrawImage(m_highlightImage, area, 0, 0, m_highlightWidth, m_highlightHeight,
                                   Gdiplus::UnitPixel);
            } else {
                Gdiplus::SolidBrush fill{Gdiplus::Color(m_highlightColour)};
                graphics.FillRectangle(&fill, area);
            }
        }
        DrawIcon(graphics, j, x, width, height);
        DrawTitle(graphics, j, x, width, height);
    }
}

void MenuItem::DrawSeparatorLine(Gdiplus::Graphics& graphics, int width, int height) {
    // Without an image the separator shows just the copied background.
    if (!m_image) return;
    const int imageHeight = static_cast<int>(m_image->GetHeight());
    Gdiplus::TextureBrush texture(m_image);
    graphics.FillRectangle(&texture, 0, (height - imageHeight) / 2, width - 2 * m_frameWidth, imageHeight);
}

void MenuItem::DrawIcon(Gdiplus::Graphics& graphics, int frame, int x, int, int height) {
    if (!m_image || m_imageWidth <= 0 || m_imageHeight <= 0) return;
    // An icon strip with fewer looks than the entry shows its first one.
    const int available = static_cast<int>(m_image->GetWidth()) / m_imageWidth;
    // A 48-pixel strip of 16-pixel icons has 3 looks, so the disabled frame 3 uses icon 0.
    const int iconFrame = frame < available ? frame : 0;
    // Centred within the text indent: 30 with a 16-pixel icon leaves 7 pixels on each side.
    const int left = x + (m_textIndent - m_imageWidth) / 2;
    const int top = (height - m_imageHeight) / 2;
    graphics.DrawImage(m_image, Gdiplus::Rect(left, top, m_imageWidth, m_imageHeight), iconFrame * m_imageWidth, 0,
                       m_imageWidth, m_imageHeight, Gdiplus::UnitPixel);
}

void MenuItem::DrawTitle(Gdiplus::Graphics& graphics, int frame, int x, int width, int height) {
    if (m_title.IsEmpty()) return;
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    if (!font) return;
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(m_vAlignment == 8   ? Gdiplus::StringAlignmentFar
                            : m_vAlignment == 4 ? Gdiplus::StringAlignmentCenter
                                                : Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::SolidBrush brush{Gdiplus::Color(frame == kDisabledFrame ? kDisabledTitleColour : kTitleColour)};
    // x is the frame's offset in the cache, so the disabled title of a 200-pixel entry with indent
    // 30 starts at 630 and has 170 pixels.
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(x + m_textIndent), 0.0f,
                             static_cast<Gdiplus::REAL>(width - m_textIndent), static_cast<Gdiplus::REAL>(height));
    graphics.DrawString(m_title.GetString(), m_title.GetLength(), font.get(), box, &format, &brush);
}

// --- mouse and state ----------------------------------------------------------------------

void MenuItem::SetControlEnabled(int enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // Enabling returns to the checked or normal look; the highlight comes back with the next mouse
    // move inside.
    m_state = !enabled ? kDisabledFrame : m_check ? kCheckedFrame : 0;
    Repaint(1);
}

int MenuItem::OnControlMouseMove(UINT, CPoint point) {
    // A held press keeps its look wherever the pointer goes, until the release clears m_pressed.
    if (!m_enabled || m_pressed) return 0;
    const int state = m_rect.PtInRect(point) ? kHighlightFrame : 0;
    if (state == m_state) return 0;
    m_state = state;
    Repaint(0);
    return 1;
}

int MenuItem::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    m_pressed = 1;
    if (m_state == kCheckedFrame) return 0;
    m_state = kCheckedFrame;
    return 1;
}

int MenuItem::OnControlLButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const bool inside = m_rect.PtInRect(point) != 0;
    const int state = inside ? kHighlightFrame : m_check ? kCheckedFrame : 0;
    m_pressed = 0;
    // An entry already highlighted ends here without a click, as when the button went down
    // elsewhere and was released over it.
    if (state == m_state) return 0;
    m_state = state;
    Repaint(0);
    // Sent last, so the handler meets the entry with m_pressed cleared and its final look set.
    if (inside && m_parent) m_parent->OnBaseMessage(m_id, NOTIFY_CLICKED, 0, 0);
    return 1;
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MenuItem, TitleVisibleEnabled)
