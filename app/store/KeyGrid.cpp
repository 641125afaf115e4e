/*
 * Empties the grid or places one key; Set leaves rows and columns as they are.
 */
#include "KeyGrid.h"

#include <cstring>

void KeyGrid::Clear() {
    std::memset(cells, kNoKey, sizeof(cells));
    rows = 0;
    columns = 0;
}

bool KeyGrid::Set(int row, int column, uint8_t code) {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return false;
    cells[row][column] = code;
    return true;
}
