#pragma once

#include <cstdint>

// One music light frame: 256 columns by 64 rows of 0x00BBGGRR colours (red in
// the low byte), row-major, row 0 at the top. Bars grow from row 63 upward.
struct SpectrumCanvas {
    static constexpr int Columns = 256;
    static constexpr int Rows = 64;
    static constexpr int PixelCount = Columns * Rows;

    uint32_t pixels[PixelCount] = {};

    uint32_t Pixel(int row, int column) const { return pixels[row * Columns + column]; }
    uint32_t* Row(int row) { return pixels + row * Columns; }
    const uint32_t* Row(int row) const { return pixels + row * Columns; }
};
