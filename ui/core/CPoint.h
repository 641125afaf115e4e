/*
 * Adds construction, comparison and arithmetic to POINT but no data of its own, so the layout
 * stays that of POINT. The operators take a POINT, which lets both types be mixed.
 */
#pragma once

#include <windows.h>

#include "PelkApi.h"

namespace Pelk {

// A point by value, interchangeable with the system's POINT.
class PELK_API CPoint : public POINT {
public:
    CPoint() noexcept { x = 0; y = 0; }
    CPoint(int initX, int initY) noexcept { x = initX; y = initY; }
    CPoint(POINT point) noexcept { x = point.x; y = point.y; }
    // Unpacks the coordinates of a mouse message. The cast to short keeps the sign: a low word of
    // 0xFFF6 becomes -10, not 65526, as happens on a monitor left of the primary one.
    explicit CPoint(LPARAM packed) noexcept {
        x = static_cast<short>(LOWORD(packed));
        y = static_cast<short>(HIWORD(packed));
    }

    void SetPoint(int newX, int newY) noexcept { x = newX; y = newY; }
    void Offset(int dx, int dy) noexcept { x += dx; y += dy; }
    void Offset(POINT by) noexcept { Offset(by.x, by.y); }

    bool operator==(POINT other) const noexcept { return x == other.x && y == other.y; }
    bool operator!=(POINT other) const noexcept { return !(*this == other); }
    CPoint operator+(POINT other) const noexcept { return CPoint(x + other.x, y + other.y); }
    CPoint operator-(POINT other) const noexcept { return CPoint(x - other.x, y - other.y); }
    CPoint operator-() const noexcept { return CPoint(-x, -y); }
    CPoint& operator+=(POINT other) noexcept { Offset(other); return *this; }
    CPoint& operator-=(POINT other) noexcept { Offset(-other.x, -other.y); return *this; }
};

} // namespace Pelk

using Pelk::CPoint;
