/*
 * Renders a label as a fill, an icon and text, and repaints it when its title or mark changes.
 * DrawControl hands Render to m_strip as a callback; Render sets up the font and format, then
 * either draws the title in one piece or, when FindMark gives a position, lets DrawMarked lay
 * three parts side by side. Both routes end in DrawPart. The title and mark setters store their
 * values before they call UpdateControl, so the new rendering reads the new state.
 */
#include "MText.h"

#include <memory>

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "MRender.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kIconGap = 5;
constexpr int kMarkGap = 2;
constexpr UINT kScrollBarId = 1;

bool SameColour(const Gdiplus::Color& a, const Gdiplus::Color& b) {
    return a.GetValue() == b.GetValue();
}

// Maps one alignment value to GDI+; a value that is neither centre nor farEnd, 0 included, falls
// back to near (left or top).
Gdiplus::StringAlignment AlignmentOf(UINT value, UINT centre, UINT farEnd) {
    if (value == centre) return Gdiplus::StringAlignmentCenter;
    if (value == farEnd) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

} // namespace

MText::MText(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible)
    : MControlFont(parent, id, rect, title, visible, 0, 1) {}

MText::~MText() = default;

LRESULT MText::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    OnMessage(id, code, wParam, lParam);
    return 0;
}

LRESULT MText::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
    if (id == kScrollBarId && code == NOTIFY_SCROLLED) UpdateControl(1, 0);
    return 0;
}

void MText::SetControlRect(CRect rect) { m_rect = rect; }

int MText::OnControlScroll(int, UINT, CPoint) { return 1; }

void MText::SetMarkText(const wchar_t* mark) {
    const wchar_t* text = mark ? mark : L"";
    // Null has become an empty string here, which FindMark treats as no mark. Colour and start
    // keep their earlier values.
    if (m_markText == text) return;
    m_markText = text;
    UpdateControl(1, 0);
}

void MText::SetMarkText(const wchar_t* mark, Gdiplus::Color colour, int start) {
    const wchar_t* text = mark ? mark : L"";
    if (m_markText == text && SameColour(m_markColour, colour) && m_markStart == start) return;
    m_markText = text;
    m_markColour = colour;
    m_markStart = start;
    UpdateControl(1, 0);
}

void MText::SetMarkText(const wchar_t* title, const wchar_t* mark, Gdiplus::Color colour,
                        int start) {
    const wchar_t* newTitle = title ? title : L"";
    const wchar_t* text = mark ? mark : L"";
    if (m_title == newTitle && m_markText == text && SameColour(m_markColour, colour) &&
        m_markStart == start) {
        return;
    }
    m_title = newTitle;
    m_markText = text;
    m_markColour = colour;
    m_markStart = start;
    UpdateControl(1, 0);
}

void MText::SetTitleMarkText(const wchar_t* title, const wchar_t* mark, int) {
    const wchar_t* newTitle = title ? title : L"";
    const wchar_t* text = mark ? mark : L"";
    if (m_title == newTitle && m_markText == text) return;
    m_title = newTitle;
    m_markText = text;
    UpdateControl(1, 0);
}

void MText::EnableTextBack(int enable, Gdiplus::Color colour) {
    if (enable != m_back) {
        m_back = enable;
        m_backColour = colour;
    }
    UpdateControl(1, 0);
}

int MText::FindMark() const {
    if (m_markText.IsEmpty()) return -1;
    // The start is checked on every search because the title can become shorter after it was set:
    // start 8 with a 5-character title gives no mark.
    if (m_markStart < 0 || m_markStart > m_title.GetLength()) return -1;
    return m_title.Find(m_markText.GetString(), m_markStart);
}

void MText::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, 1, 0, [this](Gdiplus::Graphics& graphics, int, const CRect& rect) {
        Render(graphics, rect);
    });
}

// rect must begin at (0, 0): the fill uses only its size, while DrawPart takes its right and
// bottom as label coordinates.
void MText::Render(Gdiplus::Graphics& graphics, const CRect& rect) {
    const int width = rect.Width();
    const int height = rect.Height();
    if (m_back) {
        // Replaces what the parent drew, alpha included.
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        Gdiplus::SolidBrush back(m_backColour);
        graphics.FillRectangle(&back, 0, 0, width, height);
        // Blending must be back on before the icon and text, or their partly transparent pixels
        // would replace the fill instead of mixing with it.
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    }
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::StringFormat format;
    format.SetAlignment(AlignmentOf(m_alignment, 1, 2));
    format.SetLineAlignment(AlignmentOf(m_vAlignment, 4, 8));
    if (m_multiLine) {
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip |
                              Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        // Only the multi-line form looks at m_vCenter, which then overrides the vertical alignment
        // set above.
        if (m_vCenter) format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    } else {
        format.SetFormatFlags(ButtonDrawing::kTextFlags);
    }

    int offset = 0;
    if (m_image && m_imageWidth > 0 && m_imageHeight > 0) {
        ButtonDrawing::DrawFrameAtOwnSize(graphics, m_image, 0, m_imageWidth, m_imageHeight, 0,
                                          (height - m_imageHeight) / 2);
        // Text starts after the icon and its gap: a 16-pixel icon gives offset 21. Without an icon
        // it stays 0.
        offset = m_imageWidth + kIconGap;
    }
    if (m_title.IsEmpty()) return;

    const int position = FindMark();
    if (position >= 0) {
        DrawMarked(graphics, *font, format, offset, position, rect);
        return;
    }
    const int layoutWidth = width - offset;
    if (m_shadow) {
        // Moving x and the right edge together keeps the shadow's box the size of the text's, so
        // both are cut or wrapped alike. With width 100 and offset 21 the text spans 21 to 100 and
        // the shadow 22 to 101, each 79 wide.
        DrawPart(graphics, m_title, *font, format, m_shadowColour, offset + 1, 1,
                 CRect(0, 0, offset + 1 + layoutWidth, height + 1));
    }
    DrawPart(graphics, m_title, *font, format, m_textColor, offset, 0,
             CRect(0, 0, offset + layoutWidth, height));
}

void MText::DrawMarked(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                       const Gdiplus::StringFormat& format, int offset, int position,
                       const CRect& rect) {
    const int markLength = m_markText.GetLength();
    const CString left = m_title.Left(position);
    // The match lies inside the title, so this count is never negative: 10 characters with a
    // 2-character mark at 3 leave 5.
    const CString right = m_title.Right(m_title.GetLength() - markLength - position);
    const int leftWidth = MRender::GetTextBounds(font, format, left).Width;
    const int markWidth = MRender::GetTextBounds(font, format, m_markText).Width;
    // The parts follow one another from the measured offsets, so each is
    // laid out from the left whatever the label's alignment.
    std::unique_ptr<Gdiplus::StringFormat> parts(format.Clone());
    parts->SetAlignment(Gdiplus::StringAlignmentNear);
    // With offset 21, left width 40 and mark width 30, the mark starts at 63 and the right part at
    // 95, which leaves 2 pixels on either side of the mark.
    const int markX = offset + leftWidth + kMarkGap;
    const int rightX = offset + leftWidth + markWidth + 2 * kMarkGap;
    const CRect shadowRect(0, 0, rect.Width() + 1, rect.Height() + 1);
    if (m_shadow) {
        DrawPart(graphics, left, font, *parts, m_shadowColour, offset + 1, 1, shadowRect);
        DrawPart(graphics, m_markText, font, *parts, m_shadowColour, markX + 1, 1, shadowRect);
    }
    DrawPart(graphics, left, font, *parts, m_textColor, offset, 0, rect);
    DrawPart(graphics, m_markText, font, *parts, m_markColour, markX, 0, rect);
    if (m_shadow) {
        DrawPart(graphics, right, font, *parts, m_shadowColour, rightX + 1, 1, shadowRect);
    }
    DrawPart(graphics, right, font, *parts, m_textColor, rightX, 0, rect);
}

// text laid out from (x, y) to the right and bottom edges of rect (in the
// label's own coordinates).
void MText::DrawPart(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::Font& font,
                     const Gdiplus::StringFormat& format, Gdiplus::Color colour, int x, int y,
                     const CRect& rect) {
    // The left part is empty when the mark opens the title, the right part when the mark closes
    // it.
    if (text.IsEmpty()) return;
    const int width = rect.right - x;
    const int height = rect.bottom - y;
    // A part pushed past the edge has no room and is skipped. GDI+ reads a zero width or height as
    // no limit, so passing one on would let the text run out of the label.
    if (width <= 0 || height <= 0) return;
    Gdiplus::SolidBrush brush(colour);
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                                static_cast<Gdiplus::REAL>(width),
                                static_cast<Gdiplus::REAL>(height));
    graphics.DrawString(text.GetString(), text.GetLength(), &font, layout, &format, &brush);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MText, TitleVisible)
