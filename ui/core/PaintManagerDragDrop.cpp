// The paint manager as its window's OLE drop target, the OLE drag of a
// control's picture, and the pictures of controls for drags.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include "CDragSourceHelper.h"
#include "CIDataObject.h"
#include "CIDropSource.h"
#include "DroppedBitmap.h"
#include "MControl.h"
#include "MRender.h"
#include "PaintManager.h"

namespace Pelk {
namespace {

FORMATETC ContentFormat(CLIPFORMAT format, DWORD medium) {
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, medium};
}

// Keeps the cursor inside the window while a drag runs.
class CursorClip {
public:
    explicit CursorClip(const RECT& area) { ::ClipCursor(&area); }
    ~CursorClip() { ::ClipCursor(nullptr); }
    CursorClip(const CursorClip&) = delete;
    CursorClip& operator=(const CursorClip&) = delete;
};

// A picture of bitmap drawn into an enhanced metafile made on reference.
HENHMETAFILE MetafileOfBitmap(HDC reference, HBITMAP bitmap, int width, int height) {
    HDC recorder = ::CreateEnhMetaFileW(reference, nullptr, nullptr, nullptr);
    if (!recorder) return nullptr;
    HDC source = ::CreateCompatibleDC(reference);
    if (source) {
        HGDIOBJ previous = ::SelectObject(source, bitmap);
        ::BitBlt(recorder, 0, 0, width, height, source, 0, 0, SRCCOPY);
        ::SelectObject(source, previous);
        ::DeleteDC(source);
    }
    return ::CloseEnhMetaFile(recorder);
}

// The picture of a drag as the data offers it: as a bitmap (the data keeps
// a copy) and as an enhanced metafile (handed over).
void PutPicture(CIDataObject& data, HDC reference, HBITMAP picture, const BITMAP& size) {
    FORMATETC bitmapFormat = ContentFormat(CF_BITMAP, TYMED_GDI);
    STGMEDIUM bitmapMedium{};
    bitmapMedium.tymed = TYMED_GDI;
    bitmapMedium.hBitmap = picture;
    data.SetData(&bitmapFormat, &bitmapMedium, FALSE);

    FORMATETC metafileFormat = ContentFormat(CF_ENHMETAFILE, TYMED_ENHMF);
    STGMEDIUM metafileMedium{};
    metafileMedium.tymed = TYMED_ENHMF;
    metafileMedium.hEnhMetaFile = MetafileOfBitmap(reference, picture, size.bmWidth, size.bmHeight);
    if (metafileMedium.hEnhMetaFile && FAILED(data.SetData(&metafileFormat, &metafileMedium, TRUE))) {
        ::DeleteEnhMetaFile(metafileMedium.hEnhMetaFile);
    }
}

// Lets the shell show the picture under the cursor, centred on it. The
// shell owns the picture once it took it; otherwise it goes here.
void GiveDragImage(CIDataObject& data, HBITMAP picture, const BITMAP& size) {
    CDragSourceHelper image;
    POINT offset{size.bmWidth / 2, size.bmHeight / 2};
    RECT pictureRect{0, 0, size.bmWidth, size.bmHeight};
    if (FAILED(image.InitializeFromBitmap(picture, offset, pictureRect, &data, ::GetSysColor(COLOR_WINDOW)))) {
        ::DeleteObject(picture);
    }
}

} // namespace

int PaintManager::InitDragDrop() {
    if (!HasWindow()) return 0;
    if (m_dropWindow && m_dropWindow != m_paintWnd) RevokeDropTarget();
    if (m_dropWindow != m_paintWnd) {
        // The registration's own references keep the count above 0 until
        // the window is revoked; this one covers the call.
        AddRef();
        const HRESULT registered = ::RegisterDragDrop(m_paintWnd, static_cast<IDropTarget*>(this));
        Release();
        if (FAILED(registered)) return 0;
        m_dropWindow = m_paintWnd;
    }
    if (!m_dropFormatsAdded) {
        for (FORMATETC format : {ContentFormat(CF_BITMAP, TYMED_GDI), ContentFormat(CF_DIB, TYMED_HGLOBAL),
                                 ContentFormat(CF_HDROP, TYMED_HGLOBAL),
                                 ContentFormat(CF_ENHMETAFILE, TYMED_ENHMF)}) {
            AddSuportedFormat(format);
        }
        m_dropFormatsAdded = true;
    }
    return 1;
}

void PaintManager::RevokeDropTarget() {
    if (!m_dropWindow) return;
    // Revoking gives back the registration's references; a window that is
    // already gone has taken its registration with it.
    if (::IsWindow(m_dropWindow)) ::RevokeDragDrop(m_dropWindow);
    m_dropWindow = nullptr;
}

bool PaintManager::OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD*) {
    // The drag loop swallowed the real release of the button.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (HasWindow()) ::ScreenToClient(m_paintWnd, &cursor);
    SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(cursor.x, cursor.y));
    if (!format) return true;

    switch (format->cfFormat) {
    case CF_DIB:
        if (medium.tymed == TYMED_HGLOBAL) SendDroppedBitmap(DroppedBitmap::FromPackedDib(medium.hGlobal));
        return true;
    case CF_BITMAP: {
        if (medium.tymed != TYMED_GDI || !HasWindow()) return true;
        BITMAP size{};
        if (!medium.hBitmap || ::GetObjectW(medium.hBitmap, sizeof(size), &size) != sizeof(size)) return true;
        if (medium.pUnkForRelease) {
            // The source still owns this bitmap: the window gets a copy.
            SendDroppedBitmap(static_cast<HBITMAP>(::CopyImage(medium.hBitmap, IMAGE_BITMAP, 0, 0, 0)));
            return true;
        }
        // The window keeps the medium's own bitmap.
        SendDroppedBitmap(medium.hBitmap);
        return false;
    }
    case CF_ENHMETAFILE:
        if (medium.tymed == TYMED_ENHMF) {
            SendDroppedBitmap(DroppedBitmap::FromMetafile(medium.hEnhMetaFile, m_paintDC));
        }
        return true;
    case CF_HDROP:
        if (medium.tymed == TYMED_HGLOBAL) SendDroppedBitmap(DroppedBitmap::FromFileList(medium.hGlobal));
        return true;
    default:
        return true;
    }
}

void PaintManager::SendDroppedBitmap(HBITMAP bitmap) {
    if (!bitmap) return;
    if (!HasWindow()) {
        ::DeleteObject(bitmap);
        return;
    }
    const LRESULT replaced = SendMessageW(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    auto* previous = reinterpret_cast<HGDIOBJ>(replaced);
    if (previous && previous != bitmap && ::GetObjectType(previous) == OBJ_BITMAP) ::DeleteObject(previous);
}

bool PaintManager::PastDragDistance(CPoint point) const {
    const int dx = point.x - m_lastMouse.x;
    const int dy = point.y - m_lastMouse.y;
    return (dx < 0 ? -dx : dx) > ::GetSystemMetrics(SM_CXDRAG) ||
           (dy < 0 ? -dy : dy) > ::GetSystemMetrics(SM_CYDRAG);
}

void PaintManager::RunControlDrag() {
    CRect windowRect;
    GetWindowRect(windowRect);
    {
        CursorClip clip(windowRect);
        // The drag loop takes the capture; this manager no longer holds it.
        ReleaseCapture();
        m_captured = 0;

        auto* source = new CIDropSource();
        source->AddRef();
        auto* data = new CIDataObject(source);
        data->AddRef();
        HBITMAP picture = static_cast<HBITMAP>(::OleDuplicateData(m_dragBitmap, CF_BITMAP, 0));
        BITMAP size{};
        if (picture && ::GetObjectW(picture, sizeof(size), &size) == sizeof(size)) {
            PutPicture(*data, m_paintDC, picture, size);
            GiveDragImage(*data, picture, size);
        } else if (picture) {
            ::DeleteObject(picture);
        }
        DWORD effect = DROPEFFECT_NONE;
        ::DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
        source->Release();
        data->Release();
    }
    m_dragArmed = 0;
    // The drag loop's capture ended the window's mouse tracking.
    m_mouseTracking = 0;
    if (m_leftPressed) {
        // No drop on this window routed the release: the drag was cancelled
        // or ended elsewhere. The pressed control is released outside itself.
        m_leftPressed = 0;
        if (MControl* hover = m_hoverControl) {
            m_hoverControl = nullptr;
            hover->OnLButtonUp(0, CPoint(-1, -1));
        }
    }
}

HBITMAP PaintManager::CopyDrawnControl(MControl* control, const CRect& sourceRect) {
    if (!control || !m_paintDC) return nullptr;
    const CRect controlRect = control->GetRect();
    const int width = sourceRect.Width();
    const int height = sourceRect.Height();
    if (controlRect.right <= 0 || controlRect.bottom <= 0 || width <= 0 || height <= 0) return nullptr;

    HDC canvas = ::CreateCompatibleDC(m_paintDC);
    HBITMAP canvasBitmap = ::CreateCompatibleBitmap(m_paintDC, controlRect.right, controlRect.bottom);
    HBITMAP picture = MRender::CreateARGB32Bitmap(m_paintDC, width, height, nullptr);
    HDC pictureDC = ::CreateCompatibleDC(m_paintDC);
    if (canvas && canvasBitmap && picture && pictureDC) {
        HGDIOBJ canvasPrevious = ::SelectObject(canvas, canvasBitmap);
        control->Draw(canvas, controlRect);
        HGDIOBJ picturePrevious = ::SelectObject(pictureDC, picture);
        ::BitBlt(pictureDC, 0, 0, width, height, canvas, sourceRect.left, sourceRect.top, SRCCOPY);
        ::GdiFlush();
        ::SelectObject(pictureDC, picturePrevious);
        ::SelectObject(canvas, canvasPrevious);
    } else if (picture) {
        ::DeleteObject(picture);
        picture = nullptr;
    }
    if (pictureDC) ::DeleteDC(pictureDC);
    if (canvasBitmap) ::DeleteObject(canvasBitmap);
    if (canvas) ::DeleteDC(canvas);
    return picture;
}

HBITMAP PaintManager::GetDropBitmap(MControl* control, const CRect& rect, DWORD) {
    if (!control) return nullptr;
    CRect source = rect;
    const CRect controlRect = control->GetRect();
    source.OffsetRect(controlRect.left, controlRect.top);
    return CopyDrawnControl(control, source);
}

HBITMAP PaintManager::GenerateBitmap(MControl* control, const CRect& rect, DWORD colour) {
    HBITMAP picture = CopyDrawnControl(control, rect);
    if (picture && colour > 0xFFFFFF) {
        HDC pictureDC = ::CreateCompatibleDC(m_paintDC);
        HGDIOBJ previous = ::SelectObject(pictureDC, picture);
        MRender::DrawColor(pictureDC, RECT{0, 0, rect.Width(), rect.Height()}, colour);
        ::SelectObject(pictureDC, previous);
        ::DeleteDC(pictureDC);
    }
    return picture;
}

} // namespace Pelk
