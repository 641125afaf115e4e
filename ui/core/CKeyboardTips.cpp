/*
 * Shows a small tip of up to three text lines above a point. SetAirBladderMsg stores the texts and
 * the anchor, AutoFit moves the window, and OnPaint draws the whole picture into a LayeredFrame
 * and presents it. The texts are drawn with GDI+ fonts built at each paint from m_font, which
 * OnInitDialog loads. The two GDI fonts are separate: they are made on first request and kept
 * until the destructor.
 */
#include "CKeyboardTips.h"

#include <cwchar>

#include "LayeredFrame.h"
#include "MRender.h"
#include "Manager.h"

namespace Pelk {
namespace {

constexpr int kWidth = 190;
constexpr int kHeight = 100;
constexpr int kCorner = 6;
constexpr Gdiplus::ARGB kTitleColour = 0xFFC8C8C8;
constexpr Gdiplus::ARGB kTextColour = 0xFFFFFFFF;

// Starts from the stock GUI font and replaces face, character set and height. The caller owns the
// font.
HFONT MakeGdiFont(int height) {
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    // LOGFONT holds 31 characters of the face and the terminator.
    const CString face = Manager::GetFontName();
    // wcsncpy writes no terminator when the name fills all 31 places, so the next line sets one.
    std::wcsncpy(font.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    font.lfFaceName[LF_FACESIZE - 1] = L'\0';
    font.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks for the character height, not for the taller cell with its internal
    // leading.
    font.lfHeight = -height;
    return ::CreateFontIndirectW(&font);
}

} // namespace

CKeyboardTips::CKeyboardTips() {
    m_format.SetAlignment(Gdiplus::StringAlignmentCenter);
    m_format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    // Each text stays on one line, and trailing spaces count in its width, so they shift the
    // centred text.
    m_format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

CKeyboardTips::~CKeyboardTips() {
    if (m_smallFont) ::DeleteObject(m_smallFont);
    if (m_largeFont) ::DeleteObject(m_largeFont);
}

int CKeyboardTips::OnInitDialog() {
    LoadTempFont();
    return 1;
}

void CKeyboardTips::LoadTempFont() { m_font.Load(); }

HFONT CKeyboardTips::GetGDIFont11() {
    // A failed creation leaves null here, so the next call tries again.
    if (!m_smallFont) m_smallFont = MakeGdiFont(14);
    return m_smallFont;
}

HFONT CKeyboardTips::GetGDIFont2() {
    if (!m_largeFont) m_largeFont = MakeGdiFont(18);
    return m_largeFont;
}

int CKeyboardTips::SetAirBladderMsg(const wchar_t* title, const wchar_t* text, const wchar_t* secondText,
                                    POINT anchor) {
    // Done before the comparison, so that null and an empty text count as the same message.
    if (!title) title = L"";
    if (!text) text = L"";
    if (!secondText) secondText = L"";
    if (m_title == title && m_text == text && m_secondText == secondText && m_anchorX == anchor.x &&
        m_anchorY == anchor.y)
        return 1;
    m_title = title;
    m_text = text;
    m_secondText = secondText;
    m_anchorX = anchor.x;
    m_anchorY = anchor.y;
    AutoFit();
    return 1;
}

void CKeyboardTips::AutoFit() {
    // The new texts are already stored at this point; the window only keeps its place and its old
    // picture until the next paint.
    if (m_title.IsEmpty()) return;
    // An anchor of (500, 300) gives left 500 - 95 = 405 and top 300 - 100 = 200, so the bottom
    // edge lies at 300.
    Place(m_anchorX - kWidth / 2, m_anchorY - kHeight, kWidth, kHeight);
    OnPaint();
}

int CKeyboardTips::OnKillFocus(MWindow*) {
    ShowWindow(SW_HIDE);
    return 1;
}

int CKeyboardTips::OnPaint() {
    if (!::IsWindow(m_hWnd) || ::IsIconic(m_hWnd)) return 1;
    LayeredFrame frame(m_hWnd);
    if (!frame.IsValid()) return 1;
    Gdiplus::Graphics& graphics = frame.Graphics();
    const int W = frame.Width();
    DrawBackground(graphics, CRect(0, 0, W - 1, frame.Height() - 1), kCorner);
    if (!m_title.IsEmpty()) {
        Gdiplus::Font small(m_font.Family(), 14.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::Font large(m_font.Family(), 18.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        Gdiplus::SolidBrush grey{Gdiplus::Color(kTitleColour)};
        Gdiplus::SolidBrush white{Gdiplus::Color(kTextColour)};
        // 10 pixels stay free on each side: a width of 190 leaves 170 for the text.
        const float width = static_cast<float>(W - 20);
        struct Line {
            const CString& text;
            const Gdiplus::Font& font;
            const Gdiplus::Brush& brush;
            float y;
        };
        // Each line is 20 pixels high, so they cover 8 to 28, 35 to 55 and 63 to 83 without
        // overlapping. The entries hold references, so the fonts and brushes above must outlive
        // the loop.
        const Line lines[] = {{m_title, small, grey, 8.0f}, {m_text, small, white, 35.0f}, {m_secondText, large, white, 63.0f}};
        for (const Line& line : lines) {
            graphics.DrawString(line.text, line.text.GetLength(), &line.font, Gdiplus::RectF(10.0f, line.y, width, 20.0f),
                                &m_format, &line.brush);
        }
    }
    frame.Present();
    return 1;
}

} // namespace Pelk
