/*
 * Draws a row of equal cells and turns a mouse release on one of them into the new level. Painting
 * and hit testing take their geometry from the same CellCount, CellWidth and CellRect, so a click
 * lands on the cell that was drawn. A click and SetLevelValue both store the level before asking
 * for an update, but only the click sends NOTIFY_CLICKED.
 */
#include "MLevelCtrl.h"

#include <memory>

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kGap = 5;
constexpr Gdiplus::ARGB kCellColour = 0xFEA0A0A0;
constexpr Gdiplus::ARGB kLitColour = 0xFEFFE100;
constexpr int kPercentMaximum = 100;

} // namespace

MLevelCtrl::MLevelCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {}

MLevelCtrl::~MLevelCtrl() = default;

void MLevelCtrl::SetLevelValue(int level) {
    if (level < m_minimum) level = m_minimum;
    // Tested last, so in a range whose minimum is above its maximum the maximum wins: with 5 to 3,
    // a level of 4 becomes 5 and then 3.
    if (level > m_maximum) level = m_maximum;
    if (level == m_level) return;
    m_level = level;
    UpdateControl(1, 0);
}

void MLevelCtrl::SetRangeValue(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

long long MLevelCtrl::CellCount() const {
    // Widened before the subtraction, so a range near the limits of int cannot overflow; 0 to 15
    // gives 16.
    const long long count = static_cast<long long>(m_maximum) - m_minimum + 1;
    return count > 0 ? count : 0;
}

int MLevelCtrl::CellWidth() const {
    const long long count = CellCount();
    if (count <= 0) return 0;
    // Each cell pays for one gap, the last one too: a width of 200 with 16 cells gives (200 - 80)
    // / 16 = 7. A narrow control can give zero or less, which callers must test for.
    return static_cast<int>((m_rect.Width() - kGap * count) / count);
}

CRect MLevelCtrl::CellRect(int k) const {
    const int width = CellWidth();
    const int left = k * (width + kGap);
    return CRect(left, 0, left + width, m_cellHeight);
}

CString MLevelCtrl::LevelText() const {
    CString text;
    // The level already counts from the minimum; the text adds it again.
    text.Format(L"%s%d%s", m_title.GetString(), m_level + m_minimum,
                m_maximum == kPercentMaximum ? L"%" : L"");
    return text;
}

void MLevelCtrl::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, 1, 0, [this](Gdiplus::Graphics& graphics, int, const CRect& rect) {
        Render(graphics, rect);
    });
}

void MLevelCtrl::Render(Gdiplus::Graphics& graphics, const CRect& rect) {
    const long long count = CellCount();
    // No cells, nothing to divide the width among: nothing is drawn.
    if (count <= 0) return;
    const int width = CellWidth();
    if (width > 0) {
        Gdiplus::SolidBrush cell{Gdiplus::Color(kCellColour)};
        Gdiplus::SolidBrush lit{Gdiplus::Color(kLitColour)};
        for (long long k = 0; k < count; ++k) {
            const CRect box = CellRect(static_cast<int>(k));
            graphics.FillRectangle(&cell, box.left, box.top, box.Width(), box.Height());
            // Level 3 with minimum 0 lights cells 0 to 3. A level left below the minimum by
            // SetRangeValue lights none.
            if (m_level >= m_minimum + k) {
                // Inset by one pixel on every side, so the grey cell stays visible as a border.
                graphics.FillRectangle(&lit, box.left + 1, 1, width - 2, m_cellHeight - 2);
            }
        }
    }
    if (!m_showText) return;
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(ButtonDrawing::kTextFlags);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::SolidBrush brush(m_textColor);
    const CString text = LevelText();
    const Gdiplus::RectF layout(0.0f, static_cast<Gdiplus::REAL>(m_cellHeight),
                                static_cast<Gdiplus::REAL>(rect.Width()),
                                static_cast<Gdiplus::REAL>(rect.Height() - m_cellHeight));
    graphics.DrawString(text.GetString(), text.GetLength(), font.get(), layout, &format, &brush);
}

int MLevelCtrl::OnControlLButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const long long count = CellCount();
    // Cells of no width (too many for the control) are never hit either.
    if (!m_rect.PtInRect(point) || count <= 0 || CellWidth() <= 0) return 1;
    // CellRect counts from the control's corner, so the point must too.
    const CPoint local(point.x - m_rect.left, point.y - m_rect.top);
    for (long long k = 0; k < count; ++k) {
        const CRect box = CellRect(static_cast<int>(k));
        // A release in a gap or on the text below matches no cell and changes nothing.
        if (box.IsRectEmpty() || !box.PtInRect(local)) continue;
        const int level = static_cast<int>(m_minimum + k);
        if (level != m_level) {
            // Stored before the message goes out, so a handler that asks for the level gets the
            // new one.
            m_level = level;
            SendMessageW(NOTIFY_CLICKED, static_cast<WPARAM>(level), 0);
            UpdateControl(1, 0);
        }
        break;
    }
    return 1;
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MLevelCtrl, VisibleEnabled)
