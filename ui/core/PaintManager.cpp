// The paint manager's set-up and teardown, its control lists with the
// create-by-class-name factory, and painting.
#include "PaintManager.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MCaretObject.h"
#include "MControl.h"
#include "MRender.h"
#include "Manager.h"

namespace Pelk {
namespace {

constexpr wchar_t kPrivateFontName[] = L"SourceHanSansCN-Regular";
constexpr wchar_t kPrivateFontFile[] = L"SourceHanSansCN-Regular.otf";
constexpr UINT kLibraryFontResource = 106;
constexpr BYTE kOpaqueFillAlpha = 0xFE;

Gdiplus::Color ArgbFromColorref(BYTE alpha, COLORREF colour) {
    return Gdiplus::Color(alpha, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

bool RectsMeet(const RECT& a, const RECT& b) {
    RECT meet;
    return ::IntersectRect(&meet, &a, &b) != FALSE;
}

// Collects a control and everything below it, children and areas.
void CollectTree(MControl* root, std::vector<MControl*>& out) {
    out.push_back(root);
    for (auto [list, lock] : {std::pair{root->GetAreas(), &root->GetAreaLock()},
                              std::pair{root->GetControls(), &root->GetChildLock()}}) {
        CriticalSection::Guard guard(*lock);
        for (MControl* entry : *list) {
            if (entry) CollectTree(entry, out);
        }
    }
}

} // namespace

PaintManager::PaintManager() : CIDropTarget(nullptr), m_fontFace(Manager::GetFontName()) {
    // The drop target is a part of this manager and goes with it.
    KeepAliveAtZero();
}

PaintManager::~PaintManager() {
    RevokeDropTarget();
    if (m_tooltipWnd && ::IsWindow(m_tooltipWnd)) ::DestroyWindow(m_tooltipWnd);
    m_tooltipWnd = nullptr;
    DestroyAirBladder();
    if (m_dragBitmap) ::DeleteObject(m_dragBitmap);
    m_dragBitmap = nullptr;
    DestroyData();
    // Controls and caches of a manager that was never initialised.
    TqTimer::KillTimer();
    ClearTimers();
    ClearAllControls();
    ClearImgResInfo();
    ClearTempFont();
    delete m_backImage;
    m_backImage = nullptr;
}

// --- set-up and teardown -------------------------------------------------------

void PaintManager::Init(HWND hwnd, MWindow* owner) {
    if (!hwnd || !::IsWindow(hwnd)) return;
    if (hwnd != m_paintWnd) {
        if (m_paintDC && m_paintWnd) ::ReleaseDC(m_paintWnd, m_paintDC);
        m_paintWnd = hwnd;
        m_paintDC = ::GetDC(hwnd);
    }
    m_owner = owner;
    InitDragDrop();
    SetTargetWnd(hwnd);

    CString fontFile;
    fontFile.Format(L"%s\\font\\%s", GetModulePath().GetString(), kPrivateFontFile);
    if (::GetFileAttributesW(fontFile) != INVALID_FILE_ATTRIBUTES) {
        AddTempFont(kPrivateFontName, fontFile);
    }
    m_initialised = 1;
    m_scrollVerticalId = 102;
    m_scrollHorizontalId = 101;
    AddGDITempFont(kLibraryFontResource);
}

void PaintManager::DestroyData() {
    RevokeDropTarget();
    if (!m_initialised) return;
    delete m_backImage;
    m_backImage = nullptr;
    m_backWidth = m_backHeight = 0;
    if (m_paintDC) ::ReleaseDC(m_paintWnd, m_paintDC);
    m_paintDC = nullptr;
    // Stopping the multimedia timers first means no tick runs while the
    // controls are deleted.
    TqTimer::KillTimer();
    ClearTimers();
    ClearAreaControls();
    ClearControls();
    ClearImgResInfo();
    ClearTempFont();
    {
        CriticalSection::Guard guard(m_pendingLock);
        m_pendingUpdates.clear();
    }
    m_initialised = 0;
}

void PaintManager::OnDestroyMessage(HWND hwnd) {
    if (hwnd && hwnd == m_paintWnd) DestroyData();
}

int PaintManager::PostNcDestroy() {
    DestroyData();
    return 1;
}

// --- control lists ----------------------------------------------------------------

MControl* PaintManager::CreateControl(unsigned int kind, MObject* parent,
                                      const wchar_t* className, unsigned int id, CRect rect,
                                      const wchar_t* title, int visible, int enabled) {
    std::size_t count = 0;
    const ControlFactoryRow* table = ControlFactory::PaintManagerTable(count);
    MControl* control = ControlFactory::Construct(table, count, className, parent, id, rect,
                                                  title, visible, enabled);
    return control ? AddControl(kind, control) : nullptr;
}

MControl* PaintManager::AddControl(unsigned int kind, MControl* control) {
    if (!control) return nullptr;
    // InitControl runs before a list lock is taken: it may create children
    // and ask this manager for images, fonts and ticks.
    control->SetManager(this);
    if (kind == 0) {
        CriticalSection::Guard guard(m_areaLock);
        m_areas.push_back(control);
    } else if (kind == 1) {
        CriticalSection::Guard guard(m_controlLock);
        m_controls.push_back(control);
    }
    return control;
}

MControl* PaintManager::CreateArea(MObject* parent, const wchar_t* className, unsigned int id,
                                   CRect rect, const wchar_t* title, int visible, int enabled) {
    return CreateControl(0, parent, className, id, rect, title, visible, enabled);
}

MControl* PaintManager::CreateControl(MObject* parent, const wchar_t* className,
                                      unsigned int id, CRect rect, const wchar_t* title,
                                      int visible, int enabled) {
    return CreateControl(1, parent, className, id, rect, title, visible, enabled);
}

MControl* PaintManager::GetControl(unsigned int id) {
    for (std::vector<MControl*>* list : {&m_controls, &m_areas}) {
        for (MControl* control : *list) {
            if (!control) continue;
            if (control->GetControlID() == id) return control;
            if (MControl* found = control->GetControl(id)) return found;
        }
    }
    return nullptr;
}

void PaintManager::RemoveControl(MControl* control) {
    if (!control) return;
    CriticalSection::Guard guard(m_controlLock);
    auto found = std::find(m_controls.begin(), m_controls.end(), control);
    if (found == m_controls.end()) return;
    ForgetControl(control);
    m_controls.erase(found);
    delete control;
}

void PaintManager::ClearList(std::vector<MControl*>& list, CriticalSection& lock) {
    CriticalSection::Guard guard(lock);
    for (MControl* control : list) {
        if (control) ForgetControl(control);
    }
    for (MControl* control : list) delete control;
    list.clear();
}

void PaintManager::ClearAreaControls() { ClearList(m_areas, m_areaLock); }

void PaintManager::ClearControls() { ClearList(m_controls, m_controlLock); }

void PaintManager::ClearAllControls() {
    ClearAreaControls();
    ClearControls();
}

void PaintManager::ForgetControl(MControl* control) {
    if (!control) return;
    std::vector<MControl*> tree;
    CollectTree(control, tree);
    auto inTree = [&tree](const void* pointer) {
        return pointer && std::find(tree.begin(), tree.end(), pointer) != tree.end();
    };

    {
        // Once the tick lock is ours no tick is running, and none that
        // starts later finds these controls.
        CriticalSection::Guard guard(m_tickLock);
        std::erase_if(m_ticked, inTree);
    }
    {
        CriticalSection::Guard guard(m_timerLock);
        std::erase_if(m_timers, [&](ControlTimer* timer) {
            if (!inTree(timer->control)) return false;
            if (!timer->stopped && timer->window && ::IsWindow(timer->window)) {
                ::KillTimer(timer->window, timer->id);
            }
            delete timer;
            return true;
        });
    }
    {
        CriticalSection::Guard guard(m_pendingLock);
        std::erase_if(m_pendingUpdates,
                      [&](const PendingUpdate& update) { return inTree(update.control); });
    }
    {
        CriticalSection::Guard guard(m_notifyLock);
        std::erase_if(m_postedNotifies,
                      [&](const PostedNotify& notify) { return inTree(notify.control); });
    }
    if (inTree(m_hoverControl)) {
        m_hoverControl = nullptr;
        m_leftPressed = 0;
        if (m_captured) {
            ::ReleaseCapture();
            m_captured = 0;
        }
    }
    if (inTree(m_focusControl)) m_focusControl = nullptr;
    // The caret's edit is a control that also is a caret object.
    if (m_caretObject && inTree(dynamic_cast<MControl*>(m_caretObject))) m_caretObject = nullptr;
    if (m_tooltipOwner != 0) {
        for (MControl* entry : tree) {
            if (static_cast<int>(entry->GetControlID()) == m_tooltipOwner) {
                ClearTooltip();
                break;
            }
        }
    }
    // A container above the control may have it as its captured child.
    for (MObject* parent = control->GetParantObject(); parent;) {
        auto* parentControl = dynamic_cast<MControl*>(parent);
        if (!parentControl) break;
        parentControl->ForgetChild(control);
        parent = parentControl->GetParantObject();
    }
}

// --- window operations --------------------------------------------------------------

bool PaintManager::HasWindow() const { return m_paintWnd && ::IsWindow(m_paintWnd); }

bool PaintManager::OnWindowThread() const {
    return ::GetWindowThreadProcessId(m_paintWnd, nullptr) == ::GetCurrentThreadId();
}

void PaintManager::Invalidate() {
    if (HasWindow()) ::InvalidateRect(m_paintWnd, nullptr, FALSE);
}

void PaintManager::InvalidateRect(CRect rect, int erase) {
    if (!HasWindow()) return;
    if (m_layered) {
        ::InvalidateRect(m_paintWnd, nullptr, TRUE);
    } else {
        ::InvalidateRect(m_paintWnd, &rect, erase);
    }
}

void PaintManager::InvalidateArea(CRect rect) {
    if (!HasWindow()) return;
    if (m_layered) {
        ::InvalidateRect(m_paintWnd, nullptr, TRUE);
    } else {
        ::InvalidateRect(m_paintWnd, &rect, FALSE);
    }
}

LRESULT PaintManager::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    return HasWindow() ? ::SendMessageW(m_paintWnd, message, wParam, lParam) : 0;
}

LRESULT PaintManager::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    // Posted, not sent: a caller on another thread must never wait for the
    // window's thread, which may be waiting for one of the caller's locks.
    return HasWindow() ? ::PostMessageW(m_paintWnd, message, wParam, lParam) : 0;
}

HWND PaintManager::SetCapture() { return HasWindow() ? ::SetCapture(m_paintWnd) : nullptr; }

int PaintManager::ReleaseCapture() { return HasWindow() ? ::ReleaseCapture() : 0; }

void PaintManager::GetClientRect(CRect& rect) { ::GetClientRect(m_paintWnd, &rect); }

void PaintManager::GetWindowRect(CRect& rect) { ::GetWindowRect(m_paintWnd, &rect); }

void PaintManager::GetClientSize(int& width, int& height) {
    CRect client;
    ::GetClientRect(m_paintWnd, &client);
    width = client.Width();
    height = client.Height();
}

void PaintManager::SetWindowMaxSize(int width, int height) {
    m_maxWidth = width;
    m_maxHeight = height;
}

void PaintManager::SetWindowMixSize(int width, int height) {
    m_minWidth = width;
    m_minHeight = height;
}

void PaintManager::GetWindowMinSize(int& width, int& height) const {
    width = m_minWidth;
    height = m_minHeight;
}

void PaintManager::GetWindowManSize(int& width, int& height) const {
    width = m_minWidth;
    height = m_minHeight;
}

void PaintManager::SetScrollResID(UINT vertical, UINT horizontal) {
    m_scrollVerticalId = vertical;
    m_scrollHorizontalId = horizontal;
}

int PaintManager::OnGetMinMaxInfo(MINMAXINFO* info) {
    if (!info) return 1;
    if (m_minWidth > 0) info->ptMinTrackSize.x = m_minWidth;
    if (m_minHeight > 0) info->ptMinTrackSize.y = m_minHeight;
    if (m_maxWidth > 0) info->ptMaxTrackSize.x = info->ptMaxSize.x = m_maxWidth;
    if (m_maxHeight > 0) info->ptMaxTrackSize.y = info->ptMaxSize.y = m_maxHeight;
    return 1;
}

// --- background ------------------------------------------------------------------------

void PaintManager::SetBackColor(COLORREF back, COLORREF border) {
    m_backColor = back;
    m_borderColor = border;
}

void PaintManager::SetBackMode(enumBackMode mode, int value) {
    m_backMode = mode;
    m_backValue = value;
}

int PaintManager::LoadBKImage(CString file) {
    delete m_backImage;
    m_backImage = MRender::LoadImageFromFile(GetSkinPath() + file);
    if (m_backImage && m_backImage->GetLastStatus() != Gdiplus::Ok) {
        delete m_backImage;
        m_backImage = nullptr;
    }
    m_backWidth = m_backImage ? static_cast<int>(m_backImage->GetWidth()) : 0;
    m_backHeight = m_backImage ? static_cast<int>(m_backImage->GetHeight()) : 0;
    return m_backImage ? 1 : 0;
}

int PaintManager::LoadBKImage(UINT id, CString type) {
    delete m_backImage;
    m_backImage = MRender::LoadImageFromIDResource(id, type, Manager::m_hInstance);
    if (m_backImage && m_backImage->GetLastStatus() != Gdiplus::Ok) {
        delete m_backImage;
        m_backImage = nullptr;
    }
    m_backWidth = m_backImage ? static_cast<int>(m_backImage->GetWidth()) : 0;
    m_backHeight = m_backImage ? static_cast<int>(m_backImage->GetHeight()) : 0;
    return m_backImage ? 1 : 0;
}

// --- painting ------------------------------------------------------------------------------

CRect PaintManager::MarkOverlapping(CRect rect, MControl* control) {
    CRect area = rect;
    bool passed = false;
    auto walk = [&](std::vector<MControl*>& list, CriticalSection& lock) {
        CriticalSection::Guard guard(lock);
        for (MControl* entry : list) {
            if (!entry) continue;
            if (!passed) {
                passed = entry == control;
                continue;
            }
            const CRect entryRect = entry->GetRect();
            if (entry->IsVisible() && RectsMeet(entryRect, rect)) {
                entry->SetUpdate(0, m_backColor);
                area.UnionRect(&area, &entryRect);
            }
        }
    };
    // One sequence, areas first; the two locks are never held together.
    walk(m_areas, m_areaLock);
    walk(m_controls, m_controlLock);
    return area;
}

LRESULT PaintManager::OnControlUpdate(CRect rect, int flag, MControl* control) {
    if (!control) return 0;
    if (flag) control->SetUpdate(0, m_backColor);
    if (!m_initialised) return 0;
    if (!OnWindowThread()) {
        // Worker, audio and timer threads only mark and invalidate: the
        // lists are walked by the window's thread when it paints, so these
        // threads never wait for a lock that painting holds.
        {
            CriticalSection::Guard guard(m_pendingLock);
            m_pendingUpdates.push_back({rect, control});
        }
        InvalidateArea(rect);
        return 0;
    }
    InvalidateArea(MarkOverlapping(rect, control));
    return 0;
}

void PaintManager::ApplyPendingUpdates() {
    std::vector<PendingUpdate> pending;
    {
        CriticalSection::Guard guard(m_pendingLock);
        pending.swap(m_pendingUpdates);
    }
    for (const PendingUpdate& update : pending) {
        InvalidateArea(MarkOverlapping(update.rect, update.control));
    }
}

int PaintManager::OnPaint() {
    if (!HasWindow()) return 0;
    if (::IsIconic(m_paintWnd)) return 1;
    ApplyPendingUpdates();
    RECT updateRect;
    if (!::GetUpdateRect(m_paintWnd, &updateRect, FALSE)) return 0;

    CRect client;
    ::GetClientRect(m_paintWnd, &client);
    const int width = client.Width();
    const int height = client.Height();
    PAINTSTRUCT paint;
    HDC windowDC = ::BeginPaint(m_paintWnd, &paint);
    CRect update = paint.rcPaint;
    if (update.IsRectEmpty()) update = updateRect;

    HDC memoryDC = ::CreateCompatibleDC(windowDC);
    unsigned char* bits = nullptr;
    HBITMAP buffer = width > 0 && height > 0
                         ? MRender::CreateARGB32Bitmap(windowDC, width, height, &bits)
                         : nullptr;
    if (!memoryDC || !buffer || !bits) {
        if (buffer) ::DeleteObject(buffer);
        if (memoryDC) ::DeleteDC(memoryDC);
        ::EndPaint(m_paintWnd, &paint);
        return 1;
    }
    HGDIOBJ previous = ::SelectObject(memoryDC, buffer);
    const int saved = ::SaveDC(memoryDC);

    CRect paintArea;
    paintArea.IntersectRect(&update, &client);
    auto* pixels = reinterpret_cast<DWORD*>(bits);
    auto forEachUpdatePixel = [&](auto&& action) {
        for (int y = paintArea.top; y < paintArea.bottom; ++y) {
            DWORD* row = pixels + static_cast<size_t>(height - 1 - y) * width;
            for (int x = paintArea.left; x < paintArea.right; ++x) action(row[x]);
        }
    };
    if (m_layered) forEachUpdatePixel([](DWORD& pixel) { pixel = 0; });

    {
        Gdiplus::Graphics graphics(memoryDC);
        if (m_backImage) {
            DrawBackImage(graphics, client);
        } else {
            Gdiplus::SolidBrush border(ArgbFromColorref(kOpaqueFillAlpha, m_borderColor));
            Gdiplus::SolidBrush back(ArgbFromColorref(kOpaqueFillAlpha, m_backColor));
            graphics.FillRectangle(&border, 0, 0, width, height);
            graphics.FillRectangle(&back, 1, 1, width - 2, height - 2);
        }
    }
    DrawControl(memoryDC, m_layered ? client : update);
    DrawCaret(memoryDC, m_layered ? client : update);

    if (m_layered) {
        // GDI leaves alpha 0 where it drew text and lines: make those opaque.
        forEachUpdatePixel([](DWORD& pixel) {
            if ((pixel & 0xFF000000u) == 0 && (pixel & 0x00FFFFFFu) != 0) pixel |= 0xFF000000u;
        });
    }
    DrawOverlay(memoryDC);
    ::RestoreDC(memoryDC, saved);

    if (m_layered) {
        const LONG_PTR style = ::GetWindowLongPtrW(m_paintWnd, GWL_EXSTYLE);
        if (!(style & WS_EX_LAYERED)) ::SetWindowLongPtrW(m_paintWnd, GWL_EXSTYLE, style | WS_EX_LAYERED);
        SIZE size{width, height};
        POINT source{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        HDC screenDC = ::GetDC(m_paintWnd);
        ::UpdateLayeredWindow(m_paintWnd, screenDC, nullptr, &size, memoryDC, &source, 0, &blend,
                              ULW_ALPHA);
        ::ReleaseDC(m_paintWnd, screenDC);
    } else {
        ::BitBlt(windowDC, update.left, update.top, update.Width(), update.Height(), memoryDC,
                 update.left, update.top, SRCCOPY);
    }

    ::SelectObject(memoryDC, previous);
    ::DeleteObject(buffer);
    ::DeleteDC(memoryDC);
    ::EndPaint(m_paintWnd, &paint);
    // Bounds the paint rate of windows whose controls animate.
    ::Sleep(15);
    return 1;
}

void PaintManager::DrawControl(HDC& hdc, CRect clip) {
    {
        CriticalSection::Guard guard(m_areaLock);
        for (MControl* area : m_areas) {
            if (area) area->Draw(hdc, clip);
        }
    }
    CriticalSection::Guard guard(m_controlLock);
    for (MControl* control : m_controls) {
        if (control) control->Draw(hdc, clip);
    }
}

void PaintManager::DrawBackImage(Gdiplus::Graphics& graphics, CRect rect) {
    if (!m_backImage) return;
    if (m_backMode == BACK_MODE_NORMAL) {
        graphics.DrawImage(m_backImage, 0, 0, m_backWidth, m_backHeight);
    } else if (m_backMode == BACK_MODE_FRAME) {
        MRender::DrawImageFrame(graphics, m_backImage, rect, 0, 0, m_backWidth, m_backHeight,
                                m_backValue);
    }
}

} // namespace Pelk
