#pragma once

#include <windows.h>

#include "MScroll.h"
#include "PelkApi.h"

namespace Pelk {

// The horizontal bar: a thin line across its middle and a thumb drawn from
// the left column of a strip of three columns by four rows (unused, thumb,
// thumb under the pointer, thumb dragged). A position past the maximum is
// kept; the thumb may then reach past the bar's end.
//
// UI thread only.
class PELK_API CScrollHorizontal : public MScroll {
public:
    CScrollHorizontal(MObject* parent, UINT id, CRect rect, int visible);
    CScrollHorizontal(const CScrollHorizontal&) = delete;
    CScrollHorizontal& operator=(const CScrollHorizontal&) = delete;

    // The library's bar image when the window names one, else the skin's.
    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int SetImage(UINT resourceId, CString type, int states) override;
    int SetImage(const wchar_t* file, int states) override;
    int MoveRange(int pixels) override;
    int SetRange() override;

private:
    void Paint(HDC dc);
};

} // namespace Pelk
