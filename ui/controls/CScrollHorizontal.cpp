/*
 * Ties the shared scrolling logic of MScroll to the horizontal axis and adds the choice of skin
 * and the painting. Mouse input, thumb moves and range changes go to base helpers with
 * Axis::Horizontal, so Paint only reads the thumb's rectangle and state. DrawControl passes Paint
 * to DrawBar as a callback that is given the DC to draw on.
 */
#include "CScrollHorizontal.h"

#include "PaintManager.h"

namespace Pelk {
namespace {

constexpr int kColumns = 3;
constexpr int kRows = 4;
constexpr int kThumbRow = 1;
constexpr int kThumbHotRow = 2;
constexpr int kThumbDraggedRow = 3;
constexpr Gdiplus::ARGB kLineColour = 0xC8141414;
constexpr wchar_t kSkinFile[] = L"img_scroll_h.png";

} // namespace

CScrollHorizontal::CScrollHorizontal(MObject* parent, UINT id, CRect rect, int visible)
    : MScroll(parent, id, rect, visible) {
    SetRange();
}

void CScrollHorizontal::InitControl(PaintManager* manager) {
    if (!manager) return;
    if (manager->GetScrollHID() > 0) {
        SetImage(manager->GetScrollHID(), L"PNG", 4);
    } else {
        SetImage(kSkinFile, 1);
    }
}

int CScrollHorizontal::SetImage(UINT resourceId, CString type, int states) {
    return LoadResourceStrip(resourceId, type, states, kColumns, kRows);
}

int CScrollHorizontal::SetImage(const wchar_t* file, int states) {
    return LoadFileStrip(file, states, kColumns, kRows);
}

int CScrollHorizontal::MoveRange(int pixels) { return MoveThumb(Axis::Horizontal, pixels); }
int CScrollHorizontal::SetRange() { return ComputeRange(Axis::Horizontal, false, false); }

int CScrollHorizontal::OnControlMouseMove(UINT, CPoint point) {
    return HandleMouseMove(Axis::Horizontal, point);
}

int CScrollHorizontal::OnControlLButtonDown(UINT, CPoint point) {
    return HandleLButtonDown(Axis::Horizontal, point);
}

int CScrollHorizontal::OnControlLButtonUp(UINT, CPoint point) {
    return HandleLButtonUp(Axis::Horizontal, point);
}

void CScrollHorizontal::DrawControl(HDC& hdc, CRect) {
    DrawBar(hdc, [this](HDC cache, int, int) { Paint(cache); });
}

void CScrollHorizontal::Paint(HDC dc) {
    {
        // The inner scope destroys the Graphics before DrawThreeSlice gets the same DC: GDI+ may
        // still hold batched output, which would mix with the other drawing.
        Gdiplus::Graphics graphics(dc);
        Gdiplus::Pen line(Gdiplus::Color(kLineColour), 1.0f);
        // Coordinates start at the bar's own corner, so a bar 17 high has its line at y 8 wherever
        // it sits in the window.
        const int middle = m_rect.Height() / 2;
        graphics.DrawLine(&line, 0, middle, m_rect.Width(), middle);
    }
    const int row = m_thumbState == 1 ? kThumbHotRow : m_thumbState == 2 ? kThumbDraggedRow : kThumbRow;
    DrawThreeSlice(dc, Axis::Horizontal, 0, row, Relative(m_thumbRect));
}

} // namespace Pelk
