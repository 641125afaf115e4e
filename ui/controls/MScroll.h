#pragma once

#include <windows.h>

#include "MControlFont.h"
#include "PelkApi.h"

namespace Pelk {

// The scroll-bar base: an abstract range 0 .. maximum with a position in it,
// the visible part of it (the page) and a thumb that shows both on the bar.
// The owner turns the position into a pixel offset of its content and
// repaints; the bar itself reports a move of its thumb by the user as
// notification 8 with the new position. The two concrete bars do the work
// for their direction; this base keeps the state and the arithmetic.
//
// UI thread only.
class PELK_API MScroll : public MControlFont {
public:
    MScroll(MObject* parent, UINT id, CRect rect, int visible);
    MScroll(const MScroll&) = delete;
    MScroll& operator=(const MScroll&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;

    // Moves the thumb by pixels; returns the pixels actually moved.
    virtual int MoveRange(int pixels);
    // Recomputes page and thumb from the position; returns the position.
    virtual int SetRange();
    // The same with the position counted so that maximum - length puts the
    // thumb at the end.
    virtual int SetRangeEx();

    int SetScrollMaxRange(int range);
    int SetScrollSize(int page, int step);
    int SetScrollInfo(int range, int position, int page, int step);
    int SetScrollCurrentPos(int position);
    int SetScrollCurrentPosEx(int position);
    int SetScrollFinalPos();
    // Moves by rows steps, within 0 .. maximum; 1 when the position changed.
    int ScrollRow(int rows);
    int GetScrollMaxRange() const { return m_maxRange; }
    int GetScrollCurrentPos() const { return m_position; }
    int IsChangeing() const { return m_changing; }

    int GetScrollPage() const { return m_page; }
    int GetScrollStep() const { return m_step; }
    int IsScrollable() const { return m_scrollable; }
    // 0 normal, 1 under the pointer, 2 dragged.
    int GetThumbState() const { return m_thumbState; }
    CRect GetThumbRect() const { return m_thumbRect; }

protected:
    // The direction a concrete bar works in.
    enum class Axis { Vertical, Horizontal };

    // The range computation of both bars; fromEnd counts the position as
    // SetRangeEx does, pullBack moves a thumb past the end back (vertical).
    int ComputeRange(Axis axis, bool fromEnd, bool pullBack);
    int MoveThumb(Axis axis, int pixels);
    int HandleMouseMove(Axis axis, CPoint point);
    int HandleLButtonDown(Axis axis, CPoint point);
    int HandleLButtonUp(Axis axis, CPoint point);
    // A strip from the window's image cache, its frame size by the bar's
    // own divisors: columns across the image, rows down it.
    int TakeStrip(const ImgResInfo* record, int states, int columns, int rows);
    int LoadResourceStrip(UINT resourceId, CString type, int states, int columns, int rows);
    int LoadFileStrip(const wchar_t* file, int states, int columns, int rows);
    // Draws the bar from its cached image, rendered by paint while the bar
    // can scroll (else the cache stays clear and what lies beneath shows).
    void DrawBar(HDC& hdc, const CacheRenderer& paint);
    // Draws frame (column, row) of the strip as three slices along the
    // axis into target (relative to the cached image).
    void DrawThreeSlice(HDC dc, Axis axis, int column, int row, const CRect& target);
    CRect Relative(const CRect& rect) const;

    int m_thumbState = 0;
    int m_overBar = 0;
    int m_scrollable = 0;
    int m_maxRange = 1000;
    int m_position = 0;
    int m_page = 0;
    int m_step = 10;
    CRect m_thumbRect;
    int m_autoPage = 0;
    int m_changing = 0;
    int m_lastDrag = -1;

private:
    int Length(Axis axis) const;
    int Start(Axis axis) const;
    // The thumb length for the present page, range and length, never
    // outside 1 .. length; 0 when the bar has no length.
    int ThumbLength(Axis axis) const;
    int ThumbStart(Axis axis) const;
    int ThumbEnd(Axis axis) const;
    static int Along(Axis axis, CPoint point) { return axis == Axis::Vertical ? point.y : point.x; }
    // (thumb start - bar start) x range / (length - thumb), 0 when the
    // thumb fills the bar.
    int PositionOfThumb(Axis axis, int thumbLength) const;
    void PlaceThumb(Axis axis, int start, int length);
    bool TakesInput() const;
    void RepaintBar(int flag);
};

} // namespace Pelk
