/*
 * Fits a balloon tip to its text, places it by a given point and draws it. SetAirBladderMsg stores
 * the request and calls AutoFit, which measures the text, picks a box for the mode, moves the
 * window and draws at once through OnPaint. AutoFit leaves the line count and alignment in
 * m_lineCount and m_format, and OnPaint relies on them to lay the text out in that box. A timer or
 * the loss of focus hides the balloon again.
 */
#include "MAirBladder.h"

#include <algorithm>

#include "LayeredFrame.h"
#include "MRender.h"
#include "Manager.h"

namespace Pelk {
namespace {

constexpr UINT kHideTimer = 10;
constexpr UINT kHideAfterMs = 5000;
constexpr float kTextSize = 14.0f;
constexpr Gdiplus::ARGB kTextColour = 0xFE141414;
constexpr int kCorner = 6;

// Counts line feeds plus one, so an empty text has 1 line and a trailing line feed adds another.
int LinesOf(const CString& text) {
    int lines = 1;
    for (int i = 0; i < text.GetLength(); ++i) lines += text[i] == L'\n' ? 1 : 0;
    return lines;
}

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

} // namespace

MAirBladder::MAirBladder() {
    m_format.SetAlignment(Gdiplus::StringAlignmentNear);
    m_format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    m_format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

MAirBladder::~MAirBladder() = default;

int MAirBladder::OnInitDialog() {
    // The result is not needed: when the font does not load, Family() falls back to the generic
    // sans-serif.
    LoadTempFont();
    return 1;
}

void MAirBladder::LoadTempFont() { m_font.Load(); }

int MAirBladder::LoadArrowLImage(CString file) { return m_arrowLeft.LoadFile(GetSkinPath() + file) ? 1 : 0; }
int MAirBladder::LoadArrowRImage(CString file) { return m_arrowRight.LoadFile(GetSkinPath() + file) ? 1 : 0; }
int MAirBladder::LoadArrowTImage(CString file) { return m_arrowTop.LoadFile(GetSkinPath() + file) ? 1 : 0; }

int MAirBladder::LoadArrowLImage(UINT resourceId, CString type) {
    return m_arrowLeft.LoadResource(resourceId, type, Manager::m_hInstance) ? 1 : 0;
}
int MAirBladder::LoadArrowRImage(UINT resourceId, CString type) {
    return m_arrowRight.LoadResource(resourceId, type, Manager::m_hInstance) ? 1 : 0;
}
int MAirBladder::LoadArrowTImage(UINT resourceId, CString type) {
    return m_arrowTop.LoadResource(resourceId, type, Manager::m_hInstance) ? 1 : 0;
}

int MAirBladder::SetAirBladderMsg(const wchar_t* text, POINT point, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode) {
    if (!text) text = L"";
    // The same request again keeps the picture and the running timer.
    if (m_text == text && SamePoint(m_point, point) && m_type == type && m_mode == mode) return 1;
    // AutoFit only ever switches to centred, so the alignment goes back to near first; otherwise a
    // centred request would leave its mark on the next one.
    m_format.SetAlignment(Gdiplus::StringAlignmentNear);
    m_format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    m_text = text;
    m_point = point;
    m_type = type;
    m_mode = mode;
    AutoFit();
    // Before the window exists the request is stored and measured, but no timer starts. Later,
    // setting the timer again under the same id restarts the full 5 seconds.
    if (!::IsWindow(m_hWnd)) return 1;
    // A balloon told to stay must not be hidden by the timer of the request before.
    if (type == AIRBLADDER_TYPE_STAY)
        ::KillTimer(m_hWnd, kHideTimer);
    else
        ::SetTimer(m_hWnd, kHideTimer, kHideAfterMs, nullptr);
    return 1;
}

void MAirBladder::AutoFit() {
    if (m_text.IsEmpty()) return;
    Gdiplus::Font font(m_font.Family(), kTextSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const Gdiplus::Size bounds = MRender::GetTextBounds(font, m_format, m_text);
    const int w = bounds.Width;
    const int h = bounds.Height;
    const int lines = LinesOf(m_text);
    if (lines == 1 || m_mode == AIRBLADDER_MODE_ABOVE) {
        m_format.SetAlignment(Gdiplus::StringAlignmentCenter);
        m_format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    }
    m_lineCount = lines;
    // h is taken as the height of one line: three lines of 18 make H = 54.
    const int H = lines * h;
    const int x = m_point.x;
    const int y = m_point.y;
    RECT r{0, 0, 0, 0};
    switch (m_mode) {
    case AIRBLADDER_MODE_RIGHT:
        // Centred on the point's height: for (100, 200), w = 60 and one line of 18, the box runs
        // from (100, 181) to (200, 219).
        r = RECT{x, y - H / 2 - 10, x + w + 40, 0};
        r.bottom = r.top + H + 20;
        break;
    case AIRBLADDER_MODE_LEFT:
        r = RECT{x - w - 40, y - 27, x, y + H - 7};
        break;
    case AIRBLADDER_MODE_BELOW:
        r = RECT{x - 25, y, x + w + 15, y + H + 30};
        break;
    case AIRBLADDER_MODE_ABOVE:
        // The right edge is derived from the left so that halving an odd width loses no pixel: a
        // width of 91 gives x - 45 to x + 46.
        r = RECT{x - (w + 30) / 2, y - H - 20, 0, y};
        r.right = r.left + w + 30;
        break;
    case AIRBLADDER_MODE_RIGHT_SHORT:
        // The short box is 35 pixels less than the lines need, but never
        // less than one line; the text is laid out two lines shorter.
        r = RECT{x, y - 10, x + w + 40, 0};
        // Three lines of 18 give max(19, 20) = 20 and one line laid out; five lines give 55 and
        // three.
        r.bottom = r.top + std::max(H - 35, h + 2);
        m_lineCount = std::max(lines - 2, 1);
        break;
    default:
        break;
    }
    // The move comes before the drawing because the frame takes its size from the window's client
    // area.
    Place(r.left, r.top, r.right - r.left, r.bottom - r.top);
    OnPaint();
}

int MAirBladder::OnPaint() {
    if (!::IsWindow(m_hWnd) || ::IsIconic(m_hWnd)) return 1;
    LayeredFrame frame(m_hWnd);
    if (!frame.IsValid()) return 1;
    Gdiplus::Graphics& graphics = frame.Graphics();
    const int cw = frame.Width();
    const int ch = frame.Height();
    DrawBackground(graphics, CRect(0, 0, cw - 1, ch - 1), kCorner);
    if (!m_text.IsEmpty()) {
        Gdiplus::Font font(m_font.Family(), kTextSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        const float h = static_cast<float>(MRender::GetTextBounds(font, m_format, m_text).Height);
        const float n = static_cast<float>(m_lineCount);
        // Leaves 8 pixels on each side and centres the lines in height. In a box 38 high, one line
        // of 18 starts at 10 and gets a height of 20.
        const Gdiplus::RectF layout(8.0f, (ch - n * h) * 0.5f + n - 1.0f, static_cast<float>(cw - 16), n * h + 2.0f);
        Gdiplus::SolidBrush brush{Gdiplus::Color(kTextColour)};
        graphics.DrawString(m_text, m_text.GetLength(), &font, layout, &m_format, &brush);
    }
    frame.Present();
    return 1;
}

void MAirBladder::OnTimer(UINT id) {
    if (id != kHideTimer) return;
    // A window timer repeats, so it is stopped here to fire once for each request.
    KillTimer(kHideTimer);
    if (IsWindowVisible()) ShowWindow(SW_HIDE);
}

int MAirBladder::OnKillFocus(MWindow*) {
    // The short balloon outlives the loss of focus, but its timer is stopped like the others', so
    // it then stays until something else hides it.
    if (m_mode != AIRBLADDER_MODE_RIGHT_SHORT) ShowWindow(SW_HIDE);
    KillTimer(kHideTimer);
    return 1;
}

} // namespace Pelk
