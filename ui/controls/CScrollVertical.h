#pragma once

#include <windows.h>

#include "MScroll.h"
#include "PelkApi.h"

namespace Pelk {

// The vertical bar: a track and a thumb drawn from a strip of four frames
// side by side (track, thumb under the pointer, thumb, unused). A position
// past the maximum pulls the thumb back to the bar's end and the position
// to what the thumb then shows.
//
// UI thread only.
class PELK_API CScrollVertical : public MScroll {
public:
    CScrollVertical(MObject* parent, UINT id, CRect rect, int visible);
    CScrollVertical(const CScrollVertical&) = delete;
    CScrollVertical& operator=(const CScrollVertical&) = delete;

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
    int SetRangeEx() override;

private:
    void Paint(HDC dc);
};

} // namespace Pelk
