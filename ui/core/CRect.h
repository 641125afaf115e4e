/*
 * Wraps RECT with value operations and adds no data, so a CRect can be handed to system calls
 * directly. Most of the geometry is left to the system functions of the same names, called with a
 * leading :: because the members hide them. Nothing keeps the edges in order: a rectangle may have
 * its left edge beyond its right one until NormalizeRect is called.
 */
#pragma once

#include <windows.h>

#include "CPoint.h"
#include "CSize.h"
#include "PelkApi.h"

namespace Pelk {

// A rectangle by value, interchangeable with the system's RECT. Right and
// bottom edges are outside the rectangle, as everywhere in Windows.
class PELK_API CRect : public RECT {
public:
    CRect() noexcept { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& rect) noexcept { ::CopyRect(this, &rect); }
    // A null pointer gives a zero rectangle here, whereas the member CopyRect leaves the old value
    // in place.
    CRect(const RECT* rect) noexcept { if (rect) ::CopyRect(this, rect); else left = top = right = bottom = 0; }
    CRect(POINT topLeft, SIZE size) noexcept {
        left = topLeft.x; top = topLeft.y; right = left + size.cx; bottom = top + size.cy;
    }
    CRect(POINT topLeft, POINT bottomRight) noexcept {
        left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y;
    }

    operator RECT*() noexcept { return this; }
    operator const RECT*() const noexcept { return this; }

    // Negative when the edges are reversed: left 30 and right 10 give -20.
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    CPoint TopLeft() const noexcept { return CPoint(left, top); }
    CPoint BottomRight() const noexcept { return CPoint(right, bottom); }
    // The division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Empty means no width or no height, null means all four edges are 0: (5, 5, 5, 9) is empty
    // but not null.
    bool IsRectEmpty() const noexcept { return ::IsRectEmpty(this) != FALSE; }
    bool IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // (0, 0, 10, 10) contains (0, 0) and (9, 9) but not (10, 10). A rectangle with reversed edges
    // contains no point.
    bool PtInRect(POINT point) const noexcept { return ::PtInRect(this, point) != FALSE; }
    bool EqualRect(const RECT* other) const noexcept { return other && ::EqualRect(this, other) != FALSE; }

    void SetRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* source) noexcept { if (source) ::CopyRect(this, source); }

    void OffsetRect(int dx, int dy) noexcept { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT by) noexcept { OffsetRect(by.x, by.y); }
    // Moves without resizing: (10, 10, 30, 20) moved to (0, 5) becomes (0, 5, 20, 15).
    void MoveToXY(int x, int y) noexcept { OffsetRect(x - left, y - top); }
    void MoveToX(int x) noexcept { OffsetRect(x - left, 0); }
    void MoveToY(int y) noexcept { OffsetRect(0, y - top); }
    // Each amount is applied on both sides, so a dx of 2 makes the rectangle 4 wider.
    void InflateRect(int dx, int dy) noexcept { ::InflateRect(this, dx, dy); }
    void InflateRect(int l, int t, int r, int b) noexcept { left -= l; top -= t; right += r; bottom += b; }
    void DeflateRect(int dx, int dy) noexcept { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) noexcept { left += l; top += t; right -= r; bottom -= b; }
    // Swaps reversed edges: (30, 5, 10, 20) becomes (10, 5, 30, 20).
    void NormalizeRect() noexcept {
        if (left > right) { LONG swap = left; left = right; right = swap; }
        if (top > bottom) { LONG swap = top; top = bottom; bottom = swap; }
    }
    // Without an overlap the result is false and this rectangle becomes empty.
    bool IntersectRect(const RECT* a, const RECT* b) noexcept { return ::IntersectRect(this, a, b) != FALSE; }
    // An empty rectangle is ignored: (0, 0, 0, 0) with (10, 10, 20, 20) gives (10, 10, 20, 20),
    // not a union that reaches to the origin.
    bool UnionRect(const RECT* a, const RECT* b) noexcept { return ::UnionRect(this, a, b) != FALSE; }
    // The result must be a rectangle, so something is cut off only where minus spans the full
    // width or height: (0, 0, 10, 10) less (5, 0, 10, 10) gives (0, 0, 5, 10), while less a mere
    // corner it stays whole.
    bool SubtractRect(const RECT* from, const RECT* minus) noexcept { return ::SubtractRect(this, from, minus) != FALSE; }

    bool operator==(const RECT& other) const noexcept { return ::EqualRect(this, &other) != FALSE; }
    bool operator!=(const RECT& other) const noexcept { return !(*this == other); }
    CRect& operator=(const RECT& other) noexcept { ::CopyRect(this, &other); return *this; }
    CRect& operator&=(const RECT& other) noexcept { ::IntersectRect(this, this, &other); return *this; }
    CRect& operator|=(const RECT& other) noexcept { ::UnionRect(this, this, &other); return *this; }
    CRect operator&(const RECT& other) const noexcept { CRect result; ::IntersectRect(&result, this, &other); return result; }
    CRect operator|(const RECT& other) const noexcept { CRect result; ::UnionRect(&result, this, &other); return result; }
};

} // namespace Pelk

using Pelk::CRect;
