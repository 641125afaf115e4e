#pragma once

#include <windows.h>
#include <ole2.h>
#include <shobjidl.h>

#include "PelkApi.h"

namespace Pelk {

// Gives the shell the picture it shows under the cursor during an OLE drag.
// Without the shell's drag-image object every call fails with E_FAIL and
// the drag runs without a picture.
// Threads: the thread that runs the drag (the window's thread).
class PELK_API CDragSourceHelper {
public:
    CDragSourceHelper();
    virtual ~CDragSourceHelper();
    // A copy would release the shell's object a second time.
    CDragSourceHelper(const CDragSourceHelper&) = delete;
    CDragSourceHelper& operator=(const CDragSourceHelper&) = delete;

    // The cursor sits at point - (rect.left, rect.top) in the picture. On
    // success the shell owns bitmap and deletes it when the drag ends.
    HRESULT InitializeFromBitmap(HBITMAP bitmap, POINT& point, RECT& rect, IDataObject* data,
                                 COLORREF colourKey);
    HRESULT InitializeFromWindow(HWND window, POINT& point, IDataObject* data);

private:
    IDragSourceHelper* m_helper = nullptr;
};

} // namespace Pelk
