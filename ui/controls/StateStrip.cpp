/*
 * Keeps all state pictures of a control side by side in its memory image and copies one of them to
 * the window. Paint decides whether the strip must be drawn anew, has Render do so, and then
 * copies the slice asked for.
 */
#include "StateStrip.h"

#include "MControl.h"

namespace Pelk {

void StateStrip::Paint(HDC& target, int slices, int shown, const SliceRenderer& render) {
    const CRect rect = m_owner.GetRect();
    const int width = rect.Width();
    const int height = rect.Height();
    if (width <= 0 || height <= 0 || slices < 1) return;
    if (!m_owner.GetUpdate() || !m_owner.GetMemDC() || m_renderedSlices != slices) {
        Render(target, slices, width, height, render);
    }
    HDC cache = m_owner.GetMemDC();
    if (!cache) return;
    if (shown < 0) shown = 0;
    // With four slices 50 wide, a request for 7 becomes 3 and copies from x = 150.
    if (shown >= slices) shown = slices - 1;
    ::BitBlt(target, rect.left, rect.top, width, height, cache, shown * width, 0, SRCCOPY);
}

void StateStrip::Render(HDC& target, int slices, int width, int height,
                        const SliceRenderer& render) {
    m_owner.UpdateMemDC(target, slices * width, height);
    HDC cache = m_owner.GetMemDC();
    // Cleared before the check: if there is no memory image, 0 matches no valid slice count and
    // the next Paint renders again.
    m_renderedSlices = 0;
    if (!cache) return;
    const CRect rect = m_owner.GetRect();
    // Every slice starts from what the parent drew beneath the control, so
    // transparent parts of a skin show the window behind in every state.
    for (int slice = 0; slice < slices; ++slice) {
        ::BitBlt(cache, slice * width, 0, width, height, target, rect.left, rect.top, SRCCOPY);
    }
    // Set even without a renderer; the strip then holds just the background.
    m_renderedSlices = slices;
    if (!render) return;
    Gdiplus::Graphics graphics(cache);
    for (int slice = 0; slice < slices; ++slice) {
        render(graphics, slice, CRect(slice * width, 0, (slice + 1) * width, height));
    }
}

} // namespace Pelk
