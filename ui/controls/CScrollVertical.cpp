/*
 * Runs the shared bar logic of MScroll along the vertical axis and paints the result as two layers
 * from one strip. The base helpers handle the mouse and the range; Paint turns m_thumbRect and
 * m_thumbState into pictures when DrawBar calls it back. SetRange and SetRangeEx ask for the same
 * computation and differ only in its second argument.
 */
#include "CScrollVertical.h"

#include "PaintManager.h"

namespace Pelk {
namespace {

constexpr int kColumns = 4;
constexpr int kRows = 1;
constexpr int kTrackFrame = 0;
constexpr int kThumbHotFrame = 1;
constexpr int kThumbFrame = 2;
constexpr wchar_t kSkinFile[] = L"img_scroll_v.png";

} // namespace

CScrollVertical::CScrollVertical(MObject* parent, UINT id, CRect rect, int visible)
    : MScroll(parent, id, rect, visible) {
    // During construction this reaches this class's own SetRange, even if a derived class
    // overrides it.
    SetRange();
}

void CScrollVertical::InitControl(PaintManager* manager) {
    if (!manager) return;
    if (manager->GetScrollVID() > 0) {
        SetImage(manager->GetScrollVID(), L"PNG", 4);
    } else {
        SetImage(kSkinFile, 1);
    }
}

int CScrollVertical::SetImage(UINT resourceId, CString type, int states) {
    return LoadResourceStrip(resourceId, type, states, kColumns, kRows);
}

int CScrollVertical::SetImage(const wchar_t* file, int states) {
    return LoadFileStrip(file, states, kColumns, kRows);
}

int CScrollVertical::MoveRange(int pixels) { return MoveThumb(Axis::Vertical, pixels); }
int CScrollVertical::SetRange() { return ComputeRange(Axis::Vertical, false, true); }
int CScrollVertical::SetRangeEx() { return ComputeRange(Axis::Vertical, true, true); }

int CScrollVertical::OnControlMouseMove(UINT, CPoint point) {
    return HandleMouseMove(Axis::Vertical, point);
}

int CScrollVertical::OnControlLButtonDown(UINT, CPoint point) {
    return HandleLButtonDown(Axis::Vertical, point);
}

int CScrollVertical::OnControlLButtonUp(UINT, CPoint point) {
    return HandleLButtonUp(Axis::Vertical, point);
}

void CScrollVertical::DrawControl(HDC& hdc, CRect) {
    DrawBar(hdc, [this](HDC cache, int, int) { Paint(cache); });
}

void CScrollVertical::Paint(HDC dc) {
    // The track takes its sides from the thumb and its ends from the bar, so both have the same
    // width. It must be drawn first, because the thumb lies on top of it.
    CRect track(m_thumbRect.left, m_rect.top, m_thumbRect.right, m_rect.bottom);
    DrawThreeSlice(dc, Axis::Vertical, kTrackFrame, 0, Relative(track));
    DrawThreeSlice(dc, Axis::Vertical, m_thumbState == 1 ? kThumbHotFrame : kThumbFrame, 0,
                   Relative(m_thumbRect));
}

} // namespace Pelk
