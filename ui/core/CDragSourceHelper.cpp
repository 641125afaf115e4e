/*
 * Holds the shell's drag image helper for the life of the object and hands it a bitmap or a window
 * as the picture of a drag. COM must be initialised on the thread before construction; without the
 * helper both calls return E_FAIL.
 */
#include "CDragSourceHelper.h"

#include <shlguid.h>

namespace Pelk {

CDragSourceHelper::CDragSourceHelper() {
    void* helper = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IDragSourceHelper, &helper))) {
        m_helper = static_cast<IDragSourceHelper*>(helper);
    }
}

CDragSourceHelper::~CDragSourceHelper() {
    if (m_helper) m_helper->Release();
}

HRESULT CDragSourceHelper::InitializeFromBitmap(HBITMAP bitmap, POINT& point, RECT& rect,
                                                IDataObject* data, COLORREF colourKey) {
    if (!m_helper) return E_FAIL;
    BITMAP size{};
    // Also rejects a handle that is not a bitmap, for which GetObjectW does not return this size.
    if (!bitmap || ::GetObjectW(bitmap, sizeof(size), &size) != sizeof(size)) return E_INVALIDARG;
    SHDRAGIMAGE image{};
    image.sizeDragImage.cx = size.bmWidth;
    image.sizeDragImage.cy = size.bmHeight;
    // The pointer's place within the picture: point (110, 45) in a rectangle starting at (100, 40)
    // gives (10, 5).
    image.ptOffset.x = point.x - rect.left;
    image.ptOffset.y = point.y - rect.top;
    image.hbmpDragImage = bitmap;
    image.crColorKey = colourKey;
    return m_helper->InitializeFromBitmap(&image, data);
}

HRESULT CDragSourceHelper::InitializeFromWindow(HWND window, POINT& point, IDataObject* data) {
    if (!m_helper) return E_FAIL;
    return m_helper->InitializeFromWindow(window, &point, data);
}

} // namespace Pelk
