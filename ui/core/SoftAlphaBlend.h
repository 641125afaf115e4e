#pragma once

#include <windows.h>

namespace Pelk {

// Stands in for msimg32's AlphaBlend where the system has none: the same
// parameters and the same result (a premultiplied source with AC_SRC_ALPHA,
// else a constant alpha for all four channels). TRUE on success; FALSE
// without drawing when a DC or DIB cannot be made.
BOOL WINAPI SoftAlphaBlend(HDC dst, int dstX, int dstY, int dstWidth, int dstHeight, HDC src,
                           int srcX, int srcY, int srcWidth, int srcHeight, BLENDFUNCTION blend);

} // namespace Pelk
