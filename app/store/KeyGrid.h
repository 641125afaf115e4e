#pragma once

#include <cstdint>

// The keyboard's light grid from its layout: the low byte of the key code at
// each place, 0xFF where there is no key.
struct KeyGrid {
    static constexpr int kRows = 8;
    static constexpr int kColumns = 32;
    static constexpr uint8_t kNoKey = 0xFF;

    uint8_t cells[kRows][kColumns] = {};
    int rows = 0;
    int columns = 0;

    void Clear();
    // Places outside the grid have no cell: such a key is left out of the
    // grid alone. False for those.
    bool Set(int row, int column, uint8_t code);
};
