/*
 * Reuses a control's memory image while it is current and otherwise restarts it from the pixels
 * under the control.
 */
#include "PictureBackdrop.h"

#include "MControl.h"

namespace Pelk {

HDC PictureBackdrop(MControl& control, HDC& hdc, int width, int height) {
    if (control.GetUpdate() && control.GetMemDC()) return nullptr;
    control.UpdateMemDC(hdc, width, height);
    const HDC memDC = control.GetMemDC();
    if (!memDC) return nullptr;
    const CRect rect = control.GetRect();
    ::BitBlt(memDC, 0, 0, width, height, hdc, rect.left, rect.top, SRCCOPY);
    return memDC;
}

} // namespace Pelk
