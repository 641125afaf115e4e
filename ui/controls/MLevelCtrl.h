#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"
#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// A row of equal cells, one per level from the minimum to the maximum (0 to
// 15 unless set), those up to the current level filled, with an optional
// text under them (the title and the level). A release on a cell chooses
// that level and reports NOTIFY_CLICKED with it in wParam. A range without
// cells (maximum below the minimum) draws none and is never hit.
//
// UI thread only.
class PELK_API MLevelCtrl : public MControlFont {
public:
    MLevelCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~MLevelCtrl() override;
    MLevelCtrl(const MLevelCtrl&) = delete;
    MLevelCtrl& operator=(const MLevelCtrl&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;

    // Clamped to the range; a changed level re-renders.
    void SetLevelValue(int level);
    int GetLevelValue() const { return m_level; }
    // Stores both; the level is not clamped and nothing repaints.
    void SetRangeValue(int minimum, int maximum);
    void EnableShowText(int show) { m_showText = show; }

    // The number of cells (maximum - minimum + 1), at most 0 for none.
    long long CellCount() const;
    // Cell k (0 for the minimum) in the control's own coordinates.
    CRect CellRect(int k) const;
    // The text under the cells.
    CString LevelText() const;

private:
    void Render(Gdiplus::Graphics& graphics, const CRect& rect);
    int CellWidth() const;

    int m_level = 0;
    int m_minimum = 0;
    int m_maximum = 15;
    int m_cellHeight = 12;
    int m_showText = 1;
    StateStrip m_strip{*this};
};

} // namespace Pelk
