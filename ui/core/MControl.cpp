/*
 * Gives windowless controls their shared behaviour: a tree of areas and children, a cached image,
 * repaint requests and input routing. Repaint requests climb to the parent, while drawing, stale
 * marks, ticks and input go down the tree. Mouse moves choose the captured child, and presses may
 * replace it; releases, double clicks, wheel and keys then try that child before this control's
 * own handlers. Most virtual handlers do nothing here and return 0, so a subclass overrides what
 * it needs. A control gets its manager before it joins a list, and it is unlinked under the list's
 * lock but deleted after the lock is released.
 */
#include "MControl.h"

#include <algorithm>
#include <cwchar>

#include "ControlListWalk.h"
#include "PaintManager.h"

namespace Pelk {

MControl::MControl(MObject* parent, UINT id, CRect rect, int visible, int enabled, int respond)
    : m_parent(parent), m_id(id), m_rect(rect), m_visible(visible), m_enabled(enabled),
      m_respond(respond) {}

MControl::~MControl() {
    // Normally the manager forgot the control before deleting it; one that
    // its caller deletes must not stay reachable from the manager either.
    if (m_manager) {
        m_manager->ForgetControl(this);
        m_manager->DetachControl(this);
    }
    // Nothing reaches the children any more: they go with their container.
    RemoveAll(m_areas, m_areaLock, true);
    // The last argument has the children deleted here and now instead of being retired to the
    // manager.
    RemoveAll(m_children, m_childLock, true);
    ReleaseImage(m_memDC, m_memBitmap, m_memPrevBitmap);
    // The pixels belonged to the bitmap just deleted, so the pointer must not outlive it.
    m_memBits = nullptr;
    ReleaseImage(m_animateDC, m_animateBitmap, m_animatePrevBitmap);
}

const wchar_t* MControl::GetClassNameW() const { return L"ZdControl"; }

void MControl::InitControl(PaintManager*) {}

// A hidden control contains no point, so the hit tests in the routing code pass over it without
// asking for its visibility.
int MControl::PtInRect(CPoint point) { return m_visible && m_rect.PtInRect(point) ? 1 : 0; }

int MControl::DrawSubControls(HDC& hdc, CRect clip) {
    WalkControlList(m_children, m_childLock, [&](MControl* child) {
        if (child->IsVisible()) child->Draw(hdc, clip);
        return false;
    });
    return 1;
}

int MControl::IsDraw(CPoint) { return 0; }

// An update of 0 marks the cached image stale, and DrawCachedFrame renders it again at the next
// draw. The mark goes down through the children but not to the areas; the second argument is only
// handed on.
void MControl::SetUpdate(int update, DWORD value) {
    m_update = update;
    // Reached from worker and tick threads through repaint requests, while
    // the window's thread may change the list.
    WalkControlList(m_children, m_childLock, [&](MControl* child) {
        CRect meet;
        // Both rectangles are in window coordinates, so they compare directly. A child wholly
        // outside its parent keeps its present mark.
        if (meet.IntersectRect(&child->m_rect, &m_rect)) child->SetUpdate(update, value);
        return false;
    });
}

// Only the loss of focus goes down the tree, to every child, so that none goes on believing it has
// it. A gain concerns this control alone. m_focused is not touched here; a subclass that uses it
// sets it in its override.
int MControl::SetControlFocus(int focus) {
    if (focus == 0) {
        WalkControlList(m_children, m_childLock, [](MControl* child) {
            child->SetControlFocus(0);
            return false;
        });
    }
    return 0;
}

void MControl::InitUI(CRect) {}

int MControl::OnMousePointChange(CPoint&) { return 0; }

// Accepts every point. An override can return 0 to decline points inside its rectangle, which
// OnMouseMove and OnScroll ask about before they favour the captured child.
int MControl::OnCheckMouseResponse(UINT, CPoint) { return 1; }

LRESULT MControl::OnWindowMessage(UINT, WPARAM, LPARAM) { return 0; }

LRESULT MControl::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

void MControl::SetControlRect(CRect rect) { m_rect = rect; }

void MControl::SetControlVisible(int visible) { m_visible = visible; }

void MControl::SetControlWndVisible(int) {}

void MControl::SetControlEnabled(int enabled) { m_enabled = enabled; }

int MControl::OnControlTimer() { return 0; }

HBITMAP MControl::GetControlDropBitmap() { return nullptr; }

int MControl::OnControlMouseMove(UINT, CPoint) { return 0; }

// Without a cursor from SetCursorEx the present one is left alone and 0 is returned.
int MControl::OnControlSetCursor(UINT, CPoint point) {
    if (m_cursor && m_rect.PtInRect(point)) {
        ::SetCursor(m_cursor);
        return 1;
    }
    return 0;
}

int MControl::OnControlLButtonDown(UINT, CPoint) { return 0; }
int MControl::OnControlLButtonUp(UINT, CPoint) { return 0; }
int MControl::OnControlLButtonDblClk(UINT, CPoint) { return 0; }
int MControl::OnControlScroll(int, UINT, CPoint) { return 0; }
int MControl::OnControlRButtonDown(UINT, CPoint) { return 0; }
int MControl::OnControlRButtonUp(UINT, CPoint) { return 0; }
int MControl::OnControlRButtonDblClk(UINT, CPoint) { return 0; }
int MControl::OnControlKeyDown(UINT, UINT, UINT) { return 0; }
void MControl::OnPositionChange() {}

// The rectangle passed in is ignored: a layered window is invalidated whole, another one over this
// control's entire rectangle.
void MControl::InvalidateRect(const RECT*, int erase) {
    if (!m_manager) return;
    HWND window = m_manager->GetPaintWnd();
    if (!window || !::IsWindow(window)) return;
    if (m_manager->IsLayered()) {
        ::InvalidateRect(window, nullptr, TRUE);
    } else {
        ::InvalidateRect(window, &m_rect, erase);
    }
}

// --- tree ------------------------------------------------------------------

void MControl::SetManager(PaintManager* manager) {
    // The registration moves only when the manager really changes, but InitControl below runs on
    // each call, even for the same manager or for null. Overrides must bear both. Sub-controls
    // already in the lists are not visited.
    if (manager != m_manager) {
        if (m_manager) m_manager->DetachControl(this);
        if (manager) manager->AttachControl(this);
    }
    m_manager = manager;
    InitControl(manager);
}

// A control is tested before its own descendants, and this control's own id is not tested. With
// duplicate ids the first one met wins, so a match deep inside the first child comes before the
// second child itself.
MControl* MControl::GetControl(UINT id) {
    for (std::vector<MControl*>* list : {&m_children, &m_areas}) {
        for (MControl* control : *list) {
            if (!control) continue;
            if (control->m_id == id) return control;
            if (MControl* found = control->GetControl(id)) return found;
        }
    }
    return nullptr;
}

MControl* MControl::AdoptChild(MControl* child) { return Adopt(child, m_children, m_childLock); }

MControl* MControl::AdoptArea(MControl* child) { return Adopt(child, m_areas, m_areaLock); }

MControl* MControl::Adopt(MControl* child, std::vector<MControl*>& list, CriticalSection& lock) {
    if (!child) return nullptr;
    // InitControl runs before the lock is taken: it may make children of
    // its own and register for the tick, whose lock comes before list locks.
    child->SetManager(m_manager);
    // From here other threads can reach the child through the list, so it has to be fully
    // initialised by now.
    CriticalSection::Guard guard(lock);
    list.push_back(child);
    return child;
}

// Compares addresses only and never looks into the child, so it can be asked about one that has
// already been unlinked.
bool MControl::HasChild(const MControl* child) {
    CriticalSection::Guard guard(m_childLock);
    return std::find(m_children.begin(), m_children.end(), child) != m_children.end();
}

int MControl::RemoveControl(MControl* child) {
    if (!child) return 0;
    // The focus is taken away while the child is still in the tree, so that the manager does not
    // keep a pointer to a control about to be deleted.
    if (m_manager && m_manager->GetFocusControl() == child) {
        child->SetControlFocus(0);
        m_manager->ResetFocusControl();
    }
    {
        CriticalSection::Guard guard(m_childLock);
        auto found = std::find(m_children.begin(), m_children.end(), child);
        // A control that is no direct child is not deleted; its owner still holds it.
        if (found == m_children.end()) return 0;
        m_children.erase(found);
        // The next mouse or key message would otherwise be routed to a deleted control.
        if (m_capturedChild == child) m_capturedChild = nullptr;
    }
    // Deleted after the lock is released, and by the manager once no
    // dispatch or tick can be inside it: deleting takes the tick lock,
    // which comes before every list lock.
    if (m_manager) {
        m_manager->RetireControl(child);
    } else {
        delete child;
    }
    return 0;
}

void MControl::RemoveAllControl() {
    RemoveAll(m_areas, m_areaLock, false);
    RemoveAll(m_children, m_childLock, false);
}

// Swapping the list into a local one keeps the lock short and leaves the deletions outside it.
// Other threads see either the full list or an empty one.
void MControl::RemoveAll(std::vector<MControl*>& list, CriticalSection& lock, bool deleteNow) {
    std::vector<MControl*> removed;
    {
        CriticalSection::Guard guard(lock);
        removed.swap(list);
        m_capturedChild = nullptr;
    }
    for (MControl* control : removed) {
        if (!control) continue;
        // Retiring needs a manager. Without one, or when the destructor calls, the control is
        // deleted at once.
        if (m_manager && !deleteNow) {
            m_manager->RetireControl(control);
        } else {
            delete control;
        }
    }
}

// --- state -------------------------------------------------------------------

void MControl::AskParentToRepaint(CRect rect, int flag) {
    if (m_parent) m_parent->OnControlUpdate(rect, flag, this);
}

void MControl::SetRect(CRect rect) {
    CRect joined;
    // Joined before the rectangle changes, so that the place left behind is repainted too. Moving
    // from x 0..50 to x 100..150 on the same rows asks for x 0..150.
    joined.UnionRect(&m_rect, &rect);
    SetControlRect(rect);
    if (m_visible) AskParentToRepaint(joined, 1);
}

void MControl::SetRect(int x, int y, int width, int height) {
    SetRect(CRect(x, y, x + width, y + height));
}

void MControl::SetVisible(int visible) { SetVisible(visible, 1); }

void MControl::SetVisible(int visible, int repaint) {
    if (m_visible == visible) return;
    SetControlVisible(visible);
    // Asked for even when the control has just been hidden, since what lies beneath must be
    // painted again. UpdateControl without force would drop the request in that case.
    if (repaint) AskParentToRepaint(m_rect, 1);
}

void MControl::SetEnabled(int enabled) {
    if (m_enabled == enabled) return;
    SetControlEnabled(enabled);
    if (m_visible) AskParentToRepaint(m_rect, 1);
}

// Climbs the parents until a window ends the chain. One hidden ancestor is enough for 0, and so is
// having no parent; this control's own visible flag is not part of the answer.
int MControl::IsParentVisible() {
    if (!m_parent) return 0;
    const wchar_t* parentClass = m_parent->GetClassNameW();
    if (parentClass && std::wcscmp(parentClass, L"MDialog") == 0) return 1;
    // A chain that ends at another kind of window (a popup or a menu) ends
    // there as visible, as it does at a dialog.
    auto* parentControl = dynamic_cast<MControl*>(m_parent);
    if (!parentControl) return 1;
    return parentControl->IsVisible() && parentControl->IsParentVisible() ? 1 : 0;
}

// Asks the manager which control has the focus. This is separate from the m_focused flag that
// IsFocused returns and OnKeyDown searches by.
int MControl::IsFocusControl() {
    return m_manager && m_manager->GetFocusControl() == this ? 1 : 0;
}

int MControl::OnFocus(int focus) { return SetControlFocus(focus); }

MControl* MControl::GetFocusControl(MControl*) { return nullptr; }
MControl* MControl::GetNextFocusableControl(MControl*) { return nullptr; }
MControl* MControl::GetPrevFocusableControl(MControl*) { return nullptr; }

// --- repaint requests ----------------------------------------------------------

void MControl::UpdateControl(int flag, int force) {
    if (m_visible || force) AskParentToRepaint(m_rect, flag);
}

// Mind the order: force comes before flag here, while the overload without a rectangle takes flag
// first. Both are int, so swapped arguments still compile.
void MControl::UpdateControl(CRect rect, int force, int flag) {
    if (m_visible || force) AskParentToRepaint(rect, flag);
}

void MControl::UpdateAControl(int flag, int force) {
    if (!m_visible && !force) return;
    // The flag works inverted: 0 turns the animate state on, anything else turns it off. The
    // parent gets 0 in both cases.
    m_animate = flag == 0 ? 1 : 0;
    AskParentToRepaint(m_rect, 0);
}

// --- drawing -------------------------------------------------------------------

void MControl::Draw(HDC& hdc, CRect clip) {
    CRect meet;
    if (!m_visible || !meet.IntersectRect(&m_rect, &clip)) return;
    // Drawn from back to front, so later calls paint over earlier ones. An area outside this
    // control is skipped here, and each area or child tests the clip again in its own Draw.
    WalkControlList(m_areas, m_areaLock, [&](MControl* area) {
        if (meet.IntersectRect(&area->m_rect, &m_rect)) area->Draw(hdc, clip);
        return false;
    });
    DrawControl(hdc, clip);
    DrawSubControls(hdc, clip);
}

void MControl::ReleaseImage(HDC& dc, HBITMAP& bitmap, HBITMAP& previous) {
    if (dc) {
        // GDI does not delete a bitmap properly while it is selected into a DC, so the DC gets its
        // first bitmap back beforehand.
        if (previous) ::SelectObject(dc, previous);
        ::DeleteDC(dc);
    }
    if (bitmap) ::DeleteObject(bitmap);
    // Cleared handles make a second release harmless and tell UpdateMemDC that there is no image
    // to reuse.
    dc = nullptr;
    bitmap = nullptr;
    previous = nullptr;
}

void MControl::CreateImage(HDC& hdc, int width, int height, HDC& dc, HBITMAP& bitmap,
                           HBITMAP& previous, DWORD** bits) {
    // 32 bits with alpha whatever the target is, so that skins with
    // transparent parts keep them in the cache.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory. With 32 bits a pixel the rows have no
    // padding, so pixel (x, y) is at index y * width + x and the image can be walked as one array.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    dc = ::CreateCompatibleDC(hdc);
    // An empty size makes no bitmap. The DC may still exist then, so callers that write pixels
    // test the bits and not the DC.
    bitmap = width > 0 && height > 0
                 ? ::CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0)
                 : nullptr;
    previous = dc && bitmap ? static_cast<HBITMAP>(::SelectObject(dc, bitmap)) : nullptr;
    if (bits) *bits = bitmap ? static_cast<DWORD*>(pixels) : nullptr;
}

void MControl::UpdateMemDC(HDC& hdc, int width, int height) {
    // The image counts as fresh from here on, although nothing is drawn yet; the caller has to
    // draw it right away.
    m_update = 1;
    // An image of the same size is reused with its old pixels, so the caller clears what it does
    // not paint over. The width is that of the whole image, with all frames.
    if (m_memDC && width == m_memWidth && height == m_memHeight) return;
    ReleaseImage(m_memDC, m_memBitmap, m_memPrevBitmap);
    CreateImage(hdc, width, height, m_memDC, m_memBitmap, m_memPrevBitmap, &m_memBits);
    m_memWidth = width;
    m_memHeight = height;
}

// Unlike UpdateMemDC this makes a new image on every call, even at the same size, so what was
// drawn before is lost. The pixel pointer is not kept.
void MControl::UpdateAnimateDC(HDC& hdc, int width, int height) {
    m_animate = 1;
    m_animateWidth = width;
    m_animateHeight = height;
    ReleaseImage(m_animateDC, m_animateBitmap, m_animatePrevBitmap);
    CreateImage(hdc, width, height, m_animateDC, m_animateBitmap, m_animatePrevBitmap, nullptr);
}

void MControl::DrawCachedFrame(HDC& hdc, int frame, int frames, const CacheRenderer& render) {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (width <= 0 || height <= 0) return;
    frames = std::max(frames, 1);
    // An index out of range shows the nearest frame: with 4 frames, 7 becomes 3 and -1 becomes 0.
    frame = std::clamp(frame, 0, frames - 1);
    // Only the mark and the DC decide whether the image is stale. A new size or frame count
    // therefore takes effect once m_update is 0 again.
    if (!m_update || !m_memDC) {
        // A control 80 wide with 4 frames gets an image 320 wide, and frame 2 is later copied from
        // x = 160.
        UpdateMemDC(hdc, width * frames, height);
        if (!m_memBits) return;
        const std::size_t count = static_cast<std::size_t>(m_memWidth) * m_memHeight;
        std::fill(m_memBits, m_memBits + count, 0u);
        if (render) render(m_memDC, width, height);
        ::GdiFlush();
        // GDI may hold drawing calls back, hence the flush before the pixels are read directly. A
        // pixel with colour but no alpha, such as 0x00336699, becomes 0xFF336699; one with alpha,
        // such as 0x80102030, stays, and so does 0x00000000, the cleared value.
        for (DWORD* pixel = m_memBits; pixel != m_memBits + count; ++pixel) {
            if ((*pixel & 0xFF000000u) == 0 && (*pixel & 0x00FFFFFFu) != 0) *pixel |= 0xFF000000u;
        }
    }
    // A constant alpha of 255 leaves the blending to the pixels' own alpha. AlphaBlend expects
    // colours already multiplied by it, which holds unchanged for pixels made opaque above.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(hdc, m_rect.left, m_rect.top, width, height, m_memDC, frame * width, 0, width,
                 height, blend);
}

HBITMAP MControl::GetDropBitmap() { return GetControlDropBitmap(); }

// --- input routing ---------------------------------------------------------------

CPoint MControl::PointForChild(const MControl* child, CPoint raw, CPoint converted) {
    return child->m_id == 1 || child->m_id == 2 ? raw : converted;
}

int MControl::OnMouseMove(UINT flags, CPoint point) {
    if (!m_visible || !m_respond) return 0;
    const CPoint raw = point;
    CPoint converted = point;
    OnMousePointChange(converted);

    if (MControl* captured = m_capturedChild) {
        const CPoint childPoint = PointForChild(captured, raw, converted);
        // The captured child keeps the moves while the pointer is over it and, with a button
        // pressed, even outside it, so that a drag does not lose its target.
        if ((captured->PtInRect(childPoint) && captured->OnCheckMouseResponse(flags, childPoint)) ||
            m_pressed) {
            return captured->OnMouseMove(flags, childPoint) ? 1 : 0;
        }
    }
    MControl* previous = m_capturedChild;
    m_capturedChild = nullptr;

    // The manager remembers whose tooltip is set, so it is set once on entering and not again with
    // every move over the same control.
    if (!m_tooltip.IsEmpty() && PtInRect(converted) && OnCheckMouseResponse(flags, converted) &&
        m_manager && m_manager->GetTooltipCtrlID() != static_cast<int>(m_id)) {
        SetTooltip(m_tooltip, m_rect);
    }

    OnControlSetCursor(flags, converted);
    int result = OnControlMouseMove(flags, converted);
    // During a press that no child has captured, moves stay with this control and no child is
    // picked up on the way.
    if (m_pressed) return result;

    // Every child gets the move, also those not under the pointer, so that the one just left can
    // drop its hover state.
    WalkControlList(m_children, m_childLock, [&](MControl* child) {
        const CPoint childPoint = PointForChild(child, raw, converted);
        if (child->OnMouseMove(flags, childPoint)) {
            result = 1;
            // Its handler may have removed it (the lock is this thread's).
            if (child->PtInRect(childPoint) && HasChild(child)) m_capturedChild = child;
        }
        return false;
    });
    // Leaving or entering a child counts as 1 even if no handler reported anything.
    return previous || m_capturedChild ? 1 : result;
}

void MControl::TakeFocusOnPress() {
    if (!m_manager || m_manager->GetFocusControl() == this) return;
    m_manager->SetFocusControl(this);
}

int MControl::RouteButtonDown(UINT flags, CPoint point, bool left) {
    if (!m_visible || !m_respond) return 0;
    const CPoint raw = point;
    CPoint converted = point;
    OnMousePointChange(converted);
    m_pressed = m_rect.PtInRect(converted) ? 1 : 0;
    // The walk does not stop at the first hit, so the last matching child wins. It is also the one
    // drawn last, hence on top where children overlap.
    WalkControlList(m_children, m_childLock, [&](MControl* child) {
        if (child->PtInRect(PointForChild(child, raw, converted)) && child->IsVisible() &&
            child->IsEnabled() && child->GetRresponse()) {
            m_capturedChild = child;
        }
        return false;
    });
    if (MControl* captured = m_capturedChild) {
        const CPoint childPoint = PointForChild(captured, raw, converted);
        int handled = left ? captured->OnLButtonDown(flags, childPoint)
                           : captured->OnRButtonDown(flags, childPoint);
        return handled ? 1 : 0;
    }
    // Reached only where no child took the press, so the innermost control gets the focus and not
    // its containers. It comes before the handler, which can then rely on it.
    TakeFocusOnPress();
    return left ? OnControlLButtonDown(flags, converted) : OnControlRButtonDown(flags, converted);
}

int MControl::RouteButtonUp(UINT flags, CPoint point, bool left) {
    if (!m_visible || !m_respond) return 0;
    const CPoint raw = point;
    CPoint converted = point;
    OnMousePointChange(converted);
    m_pressed = 0;
    // The release goes to the captured child without a hit test, so a child pressed and then left
    // still learns that the button is up.
    if (MControl* captured = m_capturedChild) {
        const CPoint childPoint = PointForChild(captured, raw, converted);
        int handled = left ? captured->OnLButtonUp(flags, childPoint)
                           : captured->OnRButtonUp(flags, childPoint);
        return handled ? 1 : 0;
    }
    return left ? OnControlLButtonUp(flags, converted) : OnControlRButtonUp(flags, converted);
}

int MControl::RouteDoubleClick(UINT flags, CPoint point, bool left) {
    if (!m_visible || !m_respond) return 0;
    const CPoint raw = point;
    CPoint converted = point;
    OnMousePointChange(converted);
    m_pressed = 0;
    if (MControl* captured = m_capturedChild) {
        const CPoint childPoint = PointForChild(captured, raw, converted);
        int handled = left ? captured->OnLButtonDblClk(flags, childPoint)
                           : captured->OnRButtonDblClk(flags, childPoint);
        if (handled) return 1;
        // A child that takes double clicks has had its say, and its 0 is final.
        if (captured->GetDblClk()) return 0;
        // Without double clicks of its own, the child takes a second press.
        handled = left ? captured->OnLButtonDown(flags, childPoint)
                       : captured->OnRButtonDown(flags, childPoint);
        return handled ? 1 : 0;
    }
    // The same rule for this control itself. Windows sends the double click in place of the second
    // button-down, so fast clicking would otherwise lose presses.
    if (!m_doubleClick) {
        return left ? OnControlLButtonDown(flags, converted) : OnControlRButtonDown(flags, converted);
    }
    return left ? OnControlLButtonDblClk(flags, converted) : OnControlRButtonDblClk(flags, converted);
}

int MControl::OnLButtonDown(UINT flags, CPoint point) { return RouteButtonDown(flags, point, true); }
int MControl::OnRButtonDown(UINT flags, CPoint point) { return RouteButtonDown(flags, point, false); }
int MControl::OnLButtonUp(UINT flags, CPoint point) { return RouteButtonUp(flags, point, true); }
int MControl::OnRButtonUp(UINT flags, CPoint point) { return RouteButtonUp(flags, point, false); }
int MControl::OnLButtonDblClk(UINT flags, CPoint point) { return RouteDoubleClick(flags, point, true); }
int MControl::OnRButtonDblClk(UINT flags, CPoint point) { return RouteDoubleClick(flags, point, false); }

int MControl::OnScroll(int amount, UINT direction, CPoint point) {
    if (!m_visible || !m_respond || !m_enabled) return 0;
    if (MControl* captured = m_capturedChild) {
        // When the captured child is under the pointer its answer is final: neither this control
        // nor the other children are asked after it.
        if (captured->PtInRect(point) && captured->OnCheckMouseResponse(direction, point)) {
            return captured->OnScroll(amount, direction, point) ? 1 : 0;
        }
    }
    if (!PtInRect(point)) return 0;
    // This control's own handler comes before its children, so a container that scrolls itself
    // keeps the wheel from them.
    if (OnControlScroll(amount, direction, point)) return 1;
    return WalkControlList(m_children, m_childLock, [&](MControl* child) {
               return child->PtInRect(point) && child->OnScroll(amount, direction, point);
           })
               ? 1
               : 0;
}

int MControl::OnKeyDown(UINT vk, UINT repeat, UINT modifiers) {
    if (!m_visible || !m_respond) return 0;
    MControl* focusedChild = nullptr;
    {
        // The lock covers only the search; the key handler runs after its release.
        CriticalSection::Guard guard(m_childLock);
        for (MControl* child : m_children) {
            if (child && child->IsFocused()) {
                focusedChild = child;
                break;
            }
        }
    }
    // A focused child owns the key alone.
    if (focusedChild) {
        // A focused but hidden child still blocks the key: 0 is returned and nobody else is asked.
        return focusedChild->IsVisible() ? focusedChild->OnKeyDown(vk, repeat, modifiers) : 0;
    }
    // With no focused child the key is offered to the captured child, then to this control, then
    // to the children.
    if (m_capturedChild && m_capturedChild->OnKeyDown(vk, repeat, modifiers)) return 1;
    if (OnControlKeyDown(vk, repeat, modifiers)) return 1;
    return WalkControlList(m_children, m_childLock, [&](MControl* child) {
               return child->OnKeyDown(vk, repeat, modifiers) != 0;
           })
               ? 1
               : 0;
}

int MControl::OnKeyUp(UINT, UINT, UINT) { return 0; }

int MControl::OnTimer() {
    int result = OnControlTimer() ? 1 : 0;
    WalkControlList(m_children, m_childLock, [&](MControl* child) {
        // The run flag is needed on each level: a child without it, or a hidden one, keeps the
        // tick from its whole subtree. Returning false lets the remaining children tick after one
        // has reported 1.
        if (child->IsRunTimer() && child->IsVisible() && child->OnTimer()) result = 1;
        return false;
    });
    return result;
}

// --- notification, tooltip, cursor, timers ------------------------------------------

LRESULT MControl::SendMessageW(UINT code, WPARAM wParam, LPARAM lParam) {
    return m_parent ? m_parent->OnBaseMessage(m_id, code, wParam, lParam) : 0;
}

// Only stores the text; OnMouseMove hands it to the manager once the pointer is over the control.
// Null and an empty text both mean no tooltip.
void MControl::SetTooltip(const wchar_t* text) { m_tooltip = text ? text : L""; }

void MControl::SetTooltip(CString text, CRect rect) {
    if (!m_manager) return;
    m_manager->SetTooltip(text, rect);
    // This id is what OnMouseMove compares with to avoid setting the same tooltip again.
    m_manager->SetTooltipCtrlID(static_cast<int>(m_id));
}

void MControl::ClearTooltip() {
    if (!m_manager) return;
    m_manager->ClearTooltip();
    m_manager->SetTooltipCtrlID(0);
}

void MControl::SetTooltipCtrlID(int) {}

int MControl::GetTooltipCtrlID() { return 0; }

// Names are matched exactly, case included. An unknown name or null keeps the earlier cursor, and
// the result is 0 either way, so a caller cannot tell. The new cursor shows with the next mouse
// move.
LRESULT MControl::SetCursorEx(const wchar_t* name) {
    static const struct {
        const wchar_t* name;
        const wchar_t* cursor;
    } cursors[] = {
        {L"arrow", IDC_ARROW}, {L"wait", IDC_WAIT},     {L"cross", IDC_CROSS}, {L"sizewe", IDC_SIZEWE},
        {L"sizens", IDC_SIZENS}, {L"hand", IDC_HAND}, {L"help", IDC_HELP},
    };
    if (!name) return 0;
    for (const auto& entry : cursors) {
        if (std::wcscmp(entry.name, name) == 0) {
            // A system cursor loaded without a module is shared, so nothing has to destroy it.
            m_cursor = ::LoadCursorW(nullptr, entry.cursor);
            break;
        }
    }
    return 0;
}

void MControl::AddMTimer() {
    if (m_manager) m_manager->AddMTimer(this);
}

// Mode 0 measures from an edge, mode 1 from the middle. Between 100 and 300 a value of 20 gives
// 120 or, from the far side, 280 in mode 0, and 220 or 180 in mode 1. Fractions are cut off first,
// and the result may lie outside the edges.
int MControl::PositionItem2Value(const ZD_POSITION_ITEM& item, int low, int high) {
    const int offset = static_cast<int>(item.value);
    switch (item.mode) {
    case 0:
        return item.fromFar ? high - offset : low + offset;
    case 1:
        return low + (high - low) / 2 + (item.fromFar ? -offset : offset);
    // Mode 2 is a percentage of the span and ignores fromFar: between 100 and 300, 25 gives 150.
    // Only the upper edge limits it, so 120 gives 300 instead of 340.
    case 2: {
        const float placed = static_cast<float>(low) +
                             static_cast<float>(high - low) * item.value / 100.0f;
        const int value = static_cast<int>(placed);
        return value > high ? high : value;
    }
    default:
        return 0;
    }
}

} // namespace Pelk
