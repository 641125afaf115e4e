/*
 * Adds whole-pair assignment, comparison and arithmetic to SIZE but no data of its own, so either
 * type can be built from or passed as the other.
 */
#pragma once

#include <windows.h>

#include "PelkApi.h"

namespace Pelk {

// A size by value, interchangeable with the system's SIZE.
class PELK_API CSize : public SIZE {
public:
    CSize() noexcept { cx = 0; cy = 0; }
    CSize(int width, int height) noexcept { cx = width; cy = height; }
    CSize(SIZE size) noexcept { cx = size.cx; cy = size.cy; }

    void SetSize(int width, int height) noexcept { cx = width; cy = height; }

    bool operator==(SIZE other) const noexcept { return cx == other.cx && cy == other.cy; }
    bool operator!=(SIZE other) const noexcept { return !(*this == other); }
    CSize operator+(SIZE other) const noexcept { return CSize(cx + other.cx, cy + other.cy); }
    // Nothing is clamped, so (3, 2) minus (5, 1) gives (-2, 1).
    CSize operator-(SIZE other) const noexcept { return CSize(cx - other.cx, cy - other.cy); }
};

} // namespace Pelk

using Pelk::CSize;
