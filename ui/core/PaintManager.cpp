// The paint manager's set-up and teardown, its control lists with the
// create-by-class-name factory, and painting.
#include "PaintManager.h"

#include <algorithm>

#include "ControlFactory.h"
#include "ControlListWalk.h"
#include "MCaretObject.h"
#include "MControl.h"
#include "MRender.h"
#include "Manager.h"
#include "UiThreadDispatch.h"

namespace Pelk {
namespace {

constexpr wchar_t kPrivateFontName[] = L"SourceHanSansCN-Regular";
constexpr wchar_t kPrivateFontFile[] = L"SourceHanSansCN-Regular.otf";
constexpr UINT kLibraryFontResource = 106;
constexpr BYTE kOpaqueFillAlpha = 0xFE;

DWORD PremultipliedPixel(BYTE alpha, COLORREF colour) {
    auto scaled = [alpha](BYTE channel) { return static_cast<DWORD>((channel * alpha + 127) / 255); };
    return static_cast<DWORD>(alpha) << 24 | scaled(GetRValue(colour)) << 16 |
           scaled(GetGValue(colour)) << 8 | scaled(GetBValue(colour));
}

bool RectsMeet(const RECT& a, const RECT& b) {
    RECT meet;
    return ::IntersectRect(&meet, &a, &b) != FALSE;
}

} // namespace

PaintManager::PaintManager()
    : CIDropTarget(nullptr), m_fontFace(Manager::GetFontName()), m_uiThread(::GetCurrentThreadId()) {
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
    m_ticksStopped = true;
    TqTimer::KillTimer();
    m_killTicksAfterDispatch = false;
    ClearTimers();
    ClearAllControls();
    DeleteRetired();
    ClearImgResInfo();
    ClearTempFont();
    delete m_backImage;
    m_backImage = nullptr;
    // Controls that belong to their callers outlive this manager: they must
    // not reach it any more.
    CriticalSection::Guard guard(m_lifetimeLock);
    for (MControl* control : m_attached) control->m_manager = nullptr;
    m_attached.clear();
    // Last: clearing the lists above may have asked to wait for the
    // thread's dispatch, and everything retired is deleted already.
    UiThreadDispatch::Forget(this);
}

// --- set-up and teardown -------------------------------------------------------

void PaintManager::Init(HWND hwnd, MWindow* owner) {
    if (!hwnd || !::IsWindow(hwnd)) return;
    if (hwnd != m_paintWnd) {
        if (m_paintDC && m_paintWnd) ::ReleaseDC(m_paintWnd, m_paintDC);
        m_paintWnd = hwnd;
        m_paintDC = ::GetDC(hwnd);
    }
    m_uiThread = ::GetWindowThreadProcessId(hwnd, nullptr);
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
    StopTicks();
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
    {
        CriticalSection::Guard guard(m_controlLock);
        auto found = std::find(m_controls.begin(), m_controls.end(), control);
        if (found == m_controls.end()) return;
        m_controls.erase(found);
    }
    RetireControl(control);
}

void PaintManager::ClearList(std::vector<MControl*>& list, CriticalSection& lock) {
    // Unlinked under the list's lock, deleted after it is released: a
    // deletion takes the tick lock, which is always taken before list locks.
    std::vector<MControl*> removed;
    {
        CriticalSection::Guard guard(lock);
        removed.swap(list);
    }
    for (MControl* control : removed) {
        if (control) RetireControl(control);
    }
}

void PaintManager::ClearAreaControls() { ClearList(m_areas, m_areaLock); }

void PaintManager::ClearControls() { ClearList(m_controls, m_controlLock); }

void PaintManager::ClearAllControls() {
    ClearAreaControls();
    ClearControls();
}

// --- control lifetime ------------------------------------------------------------

void PaintManager::CollectTree(MControl* root, std::vector<MControl*>& out) {
    out.push_back(root);
    for (auto [list, lock] : {std::pair{&root->m_areas, &root->m_areaLock},
                              std::pair{&root->m_children, &root->m_childLock}}) {
        CriticalSection::Guard guard(*lock);
        for (MControl* entry : *list) {
            if (entry) CollectTree(entry, out);
        }
    }
}

UINT PaintManager::ReapMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"Pelk.DeleteRetiredControls");
    return message;
}

bool PaintManager::OnUiThread() const {
    const DWORD windowThread =
        m_paintWnd && ::IsWindow(m_paintWnd) ? ::GetWindowThreadProcessId(m_paintWnd, nullptr) : 0;
    return (windowThread ? windowThread : m_uiThread) == ::GetCurrentThreadId();
}

bool PaintManager::CanDeleteNow() const { return UiThreadDispatch::Depth() == 0 && OnUiThread(); }

void PaintManager::RetireControl(MControl* control) {
    if (!control) return;
    const bool now = CanDeleteNow();
    {
        CriticalSection::Guard guard(m_lifetimeLock);
        m_retired.push_back(control);
    }
    if (now) {
        DeleteRetired();
    } else if (OnUiThread()) {
        UiThreadDispatch::DeferUntilOutermost(this);
    } else if (!m_deletionPosted.exchange(true)) {
        // Wakes the window's thread, which deletes outside any dispatch;
        // one wake-up at a time, however many controls go meanwhile.
        if (!PostMessageW(ReapMessage(), 0, 0)) m_deletionPosted = false;
    }
}

bool PaintManager::IsRetired(MControl* control) {
    CriticalSection::Guard guard(m_lifetimeLock);
    return std::find(m_retired.begin(), m_retired.end(), control) != m_retired.end();
}

void PaintManager::DeleteRetired() {
    m_deletionPosted = false;
    if (m_killTicksAfterDispatch) {
        m_killTicksAfterDispatch = false;
        TqTimer::KillTimer();
    }
    for (;;) {
        std::vector<MControl*> retired;
        {
            CriticalSection::Guard guard(m_lifetimeLock);
            retired.swap(m_retired);
        }
        if (retired.empty()) return;
        // In the order they were retired: a container retired after a child
        // of its own outlives that child.
        for (MControl* control : retired) {
            ForgetControl(control);
            delete control;
        }
    }
}

void PaintManager::AttachControl(MControl* control) {
    CriticalSection::Guard guard(m_lifetimeLock);
    m_attached.insert(control);
}

void PaintManager::DetachControl(MControl* control) {
    CriticalSection::Guard guard(m_lifetimeLock);
    m_attached.erase(control);
}

void PaintManager::StopTicks() {
    m_ticksStopped = true;
    if (UiThreadDispatch::Depth() > 0 && OnUiThread()) {
        m_killTicksAfterDispatch = true;
        UiThreadDispatch::DeferUntilOutermost(this);
    } else {
        TqTimer::KillTimer();
    }
}

void PaintManager::ForgetControl(MControl* control) {
    if (!control) return;
    std::vector<MControl*> tree;
    CollectTree(control, tree);
    auto inTree = [&tree](const void* pointer) {
        return pointer && std::find(tree.begin(), tree.end(), pointer) != tree.end();
    };

    {
        // Registrations still waiting go first: a tick that starts between
        // the two steps would otherwise move one of them into the ticked
        // list after that list was cleaned, and tick it once it is deleted.
        CriticalSection::Guard guard(m_tickAddLock);
        std::erase_if(m_tickAdds, inTree);
    }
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
}

// --- window operations --------------------------------------------------------------

bool PaintManager::HasWindow() const { return m_paintWnd && ::IsWindow(m_paintWnd); }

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
    return TakeBackImage(MRender::LoadImageFromFile(GetSkinPath() + file));
}

int PaintManager::LoadBKImage(UINT id, CString type) {
    return TakeBackImage(MRender::LoadImageFromIDResource(id, type, Manager::m_hInstance));
}

int PaintManager::TakeBackImage(Gdiplus::Image* image) {
    delete m_backImage;
    if (image && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        image = nullptr;
    }
    m_backImage = image;
    m_backWidth = image ? static_cast<int>(image->GetWidth()) : 0;
    m_backHeight = image ? static_cast<int>(image->GetHeight()) : 0;
    return image ? 1 : 0;
}

// --- painting ------------------------------------------------------------------------------

CRect PaintManager::MarkOverlapping(CRect rect, MControl* control) {
    CRect area = rect;
    bool passed = false;
    auto mark = [&](MControl* entry) {
        if (!passed) {
            passed = entry == control;
            return false;
        }
        const CRect entryRect = entry->GetRect();
        if (entry->IsVisible() && RectsMeet(entryRect, rect)) {
            entry->SetUpdate(0, m_backColor);
            area.UnionRect(&area, &entryRect);
        }
        return false;
    };
    // One sequence, areas first; the two locks are never held together.
    WalkControlList(m_areas, m_areaLock, mark);
    WalkControlList(m_controls, m_controlLock, mark);
    return area;
}

LRESULT PaintManager::OnControlUpdate(CRect rect, int flag, MControl* control) {
    if (!control) return 0;
    if (flag) control->SetUpdate(0, m_backColor);
    if (!m_initialised) return 0;
    if (!OnUiThread()) {
        // Worker, audio and timer threads only mark and invalidate: the
        // lists are walked by the window's thread when it paints, so these
        // threads never wait for a lock that painting holds.
        QueueUpdate(rect, control);
        return 0;
    }
    InvalidateRect(MarkOverlapping(rect, control), 0);
    return 0;
}

void PaintManager::QueueUpdate(CRect rect, MControl* control) {
    // The requests of a control are merged into one, which bounds the queue
    // while a hidden or minimised window does not paint. None is dropped:
    // applying it marks the controls drawn over the requester, whose caches
    // hold a copy of what lay beneath them. A window that is not shown is
    // not invalidated (showing it invalidates it whole).
    if (!HasWindow()) return;
    {
        CriticalSection::Guard guard(m_pendingLock);
        auto same = std::find_if(m_pendingUpdates.begin(), m_pendingUpdates.end(),
                                 [control](const PendingUpdate& update) {
                                     return update.control == control;
                                 });
        if (same != m_pendingUpdates.end()) {
            same->rect.UnionRect(&same->rect, &rect);
        } else {
            m_pendingUpdates.push_back({rect, control});
        }
    }
    if (::IsWindowVisible(m_paintWnd) && !::IsIconic(m_paintWnd)) InvalidateRect(rect, 0);
}

std::size_t PaintManager::GetPendingUpdateCount() {
    CriticalSection::Guard guard(m_pendingLock);
    return m_pendingUpdates.size();
}

void PaintManager::ApplyPendingUpdates() {
    std::vector<PendingUpdate> pending;
    {
        CriticalSection::Guard guard(m_pendingLock);
        pending.swap(m_pendingUpdates);
    }
    for (const PendingUpdate& update : pending) {
        InvalidateRect(MarkOverlapping(update.rect, update.control), 0);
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

    // Only the update rect reaches the screen of a normal window; a layered
    // one presents its whole buffer.
    const CRect backArea = m_layered ? client : paintArea;
    if (m_backImage) {
        Gdiplus::Graphics graphics(memoryDC);
        graphics.SetClip(Gdiplus::Rect(backArea.left, backArea.top, backArea.Width(), backArea.Height()));
        DrawBackImage(graphics, client);
    } else {
        // The frame and the fill written straight into the buffer, as a
        // premultiplied fill at alpha 254 gives them.
        const DWORD border = PremultipliedPixel(kOpaqueFillAlpha, m_borderColor);
        const DWORD back = PremultipliedPixel(kOpaqueFillAlpha, m_backColor);
        for (int y = backArea.top; y < backArea.bottom; ++y) {
            DWORD* row = pixels + static_cast<size_t>(height - 1 - y) * width;
            const bool edgeRow = y == 0 || y == height - 1;
            for (int x = backArea.left; x < backArea.right; ++x) {
                row[x] = edgeRow || x == 0 || x == width - 1 ? border : back;
            }
        }
    }
    DrawControl(memoryDC, m_layered ? client : update);
    DrawCaret(memoryDC, m_layered ? client : update);

    if (m_layered) {
        // GDI leaves alpha 0 where it drew text and lines: make those opaque,
        // over the whole buffer, since a layered window presents all of it
        // however small the update was (a caret blink, say).
        for (int y = 0; y < height; ++y) {
            DWORD* row = pixels + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                if ((row[x] & 0xFF000000u) == 0 && (row[x] & 0x00FFFFFFu) != 0) row[x] |= 0xFF000000u;
            }
        }
    }
    DrawOverlay(memoryDC);
    ::RestoreDC(memoryDC, saved);
    if (m_layered) KeepPresentedFrame(pixels, width, height);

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

void PaintManager::KeepPresentedFrame(const DWORD* bottomUp, int width, int height) {
    ::GdiFlush();
    m_presentedFrame.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const DWORD* row = bottomUp + static_cast<size_t>(height - 1 - y) * width;
        std::copy(row, row + width, m_presentedFrame.begin() + static_cast<ptrdiff_t>(y) * width);
    }
    m_presentedWidth = width;
    m_presentedHeight = height;
}

bool PaintManager::GetPresentedColor(CPoint point, COLORREF& colour) const {
    if (!m_layered || point.x < 0 || point.y < 0 || point.x >= m_presentedWidth ||
        point.y >= m_presentedHeight) {
        return false;
    }
    const DWORD pixel = m_presentedFrame[static_cast<size_t>(point.y) * m_presentedWidth + point.x];
    const DWORD alpha = pixel >> 24;
    auto channel = [&](int shift) -> BYTE {
        const DWORD value = (pixel >> shift) & 0xFF;
        return static_cast<BYTE>(alpha == 0 ? 0 : std::min<DWORD>(255, value * 255 / alpha));
    };
    colour = RGB(channel(16), channel(8), channel(0));
    return true;
}

void PaintManager::DrawControl(HDC& hdc, CRect clip) {
    auto draw = [&](MControl* control) {
        control->Draw(hdc, clip);
        return false;
    };
    WalkControlList(m_areas, m_areaLock, draw);
    WalkControlList(m_controls, m_controlLock, draw);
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
