#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "CPoint.h"
#include "CRect.h"
#include "CString.h"
#include "CriticalSection.h"
#include "MObject.h"
#include "PelkApi.h"

namespace Pelk {

class PaintManager;

// Places a value between two edges (see MControl::PositionItem2Value).
struct ZD_POSITION_ITEM {
    int mode;
    int fromFar;
    float value;
};

// The base of every control: a windowless object drawn by its window's paint
// manager. It owns two lists of sub-controls (background areas and children),
// each under its own lock, keeps its appearance in a cached memory image, and
// routes mouse, wheel, key and timer input down its tree.
//
// Threads: a control lives on its window's thread. Off that thread only
// these are allowed: the repaint requests (UpdateControl, UpdateAControl,
// SetUpdate, and so the parent's OnControlUpdate), OnTimer and what it calls
// on the multimedia timer thread, and adding (AdoptChild) or removing
// (RemoveControl) children; a removed child is deleted on the window's
// thread once no dispatch or tick can be inside it.
class PELK_API MControl : public MObject {
public:
    MControl(MObject* parent, UINT id, CRect rect, int visible, int enabled, int respond);
    ~MControl() override;
    // A copy would share the children, the images and the locks of its
    // source; controls are never copied.
    MControl(const MControl&) = delete;
    MControl& operator=(const MControl&) = delete;

    const wchar_t* GetClassNameW() const override;

    virtual void InitControl(PaintManager* manager);
    virtual int PtInRect(CPoint point);
    virtual void DrawControl(HDC& hdc, CRect clip) = 0;
    virtual int DrawSubControls(HDC& hdc, CRect clip);
    virtual int IsDraw(CPoint point);
    virtual void SetUpdate(int update, DWORD value);
    virtual int SetControlFocus(int focus);
    virtual void InitUI(CRect rect);
    virtual int OnMousePointChange(CPoint& point);
    virtual int OnCheckMouseResponse(UINT flags, CPoint point);
    virtual LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
    virtual void SetControlRect(CRect rect);
    virtual void SetControlVisible(int visible);
    virtual void SetControlWndVisible(int visible);
    virtual void SetControlEnabled(int enabled);
    virtual int OnControlTimer();
    virtual HBITMAP GetControlDropBitmap();
    virtual int OnControlMouseMove(UINT flags, CPoint point);
    virtual int OnControlSetCursor(UINT flags, CPoint point);
    virtual int OnControlLButtonDown(UINT flags, CPoint point);
    virtual int OnControlLButtonUp(UINT flags, CPoint point);
    virtual int OnControlLButtonDblClk(UINT flags, CPoint point);
    virtual int OnControlScroll(int amount, UINT direction, CPoint point);
    virtual int OnControlRButtonDown(UINT flags, CPoint point);
    virtual int OnControlRButtonUp(UINT flags, CPoint point);
    virtual int OnControlRButtonDblClk(UINT flags, CPoint point);
    virtual int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers);
    virtual void OnPositionChange();
    virtual void InvalidateRect(const RECT* rect, int erase);

    // --- tree --------------------------------------------------------------
    void SetParent(MObject* parent) { m_parent = parent; }
    MObject* GetParantObject() const { return m_parent; }
    // Stores the paint manager, then lets the control initialise with it.
    void SetManager(PaintManager* manager);
    PaintManager* GetManager() const { return m_manager; }
    UINT GetControlID() const { return m_id; }
    CRect GetRect() const { return m_rect; }
    std::vector<MControl*>* GetControls() { return &m_children; }
    // Guards GetControls' list: hold it to read the list off the window's thread.
    CriticalSection& GetControlsLock() { return m_childLock; }
    std::vector<MControl*>* GetAreas() { return &m_areas; }
    // Depth first through the children, then through the areas; no lock.
    MControl* GetControl(UINT id);
    // Takes a direct child (not an area) out of the tree and deletes it once
    // nothing can be inside it (see PaintManager::RetireControl); always 0.
    int RemoveControl(MControl* child);
    void RemoveAllControl();

    // --- state -------------------------------------------------------------
    void SetRect(CRect rect);
    void SetRect(int x, int y, int width, int height);
    void SetVisible(int visible);
    void SetVisible(int visible, int repaint);
    void SetEnabled(int enabled);
    int IsVisible() const { return m_visible; }
    int IsEnabled() const { return m_enabled; }
    int GetRresponse() const { return m_respond; }
    void SetRresponse(int respond) { m_respond = respond; }
    int IsTabStop() const { return m_tabStop; }
    void SetTabStop(int tabStop) { m_tabStop = tabStop; }
    int IsDragDrop() const { return m_dragSource; }
    void SetDragDrop(int dragSource) { m_dragSource = dragSource; }
    int GetDblClk() const { return m_doubleClick; }
    int IsFocused() const { return m_focused; }
    int IsRunTimer() const { return m_runTimer; }
    void SetRunTimer(int runTimer) { m_runTimer = runTimer; }
    int GetUpdate() const { return m_update; }
    int IsParentVisible();
    int IsFocusControl();
    int OnFocus(int focus);
    MControl* GetFocusControl(MControl* from);
    MControl* GetNextFocusableControl(MControl* from);
    MControl* GetPrevFocusableControl(MControl* from);

    // --- repaint requests --------------------------------------------------
    void UpdateControl(int flag, int force);
    void UpdateControl(CRect rect, int force, int flag);
    void UpdateAControl(int flag, int force);

    // --- drawing -----------------------------------------------------------
    // Draws the control into the back buffer: its areas, itself, its children.
    void Draw(HDC& hdc, CRect clip);
    void UpdateMemDC(HDC& hdc, int width, int height);
    void UpdateAnimateDC(HDC& hdc, int width, int height);
    HBITMAP GetDropBitmap();
    HDC GetMemDC() const { return m_memDC; }
    HDC GetAnimateDC() const { return m_animateDC; }
    int IsAnimate() const { return m_animate; }

    // --- input routing (window client coordinates) --------------------------
    int OnMouseMove(UINT flags, CPoint point);
    int OnLButtonDown(UINT flags, CPoint point);
    int OnLButtonUp(UINT flags, CPoint point);
    int OnLButtonDblClk(UINT flags, CPoint point);
    int OnRButtonDown(UINT flags, CPoint point);
    int OnRButtonUp(UINT flags, CPoint point);
    int OnRButtonDblClk(UINT flags, CPoint point);
    int OnScroll(int amount, UINT direction, CPoint point);
    int OnKeyDown(UINT vk, UINT repeat, UINT modifiers);
    int OnKeyUp(UINT vk, UINT repeat, UINT modifiers);
    // One tick: the control's own timer code, then its ticking children.
    int OnTimer();
    MControl* GetCapturedChild() const { return m_capturedChild; }

    // --- notification, tooltip, cursor, timers ------------------------------
    LRESULT SendMessageW(UINT code, WPARAM wParam, LPARAM lParam);
    void SetTooltip(const wchar_t* text);
    const wchar_t* GetTooltip() const { return m_tooltip.GetString(); }
    void SetTooltip(CString text, CRect rect);
    void ClearTooltip();
    void SetTooltipCtrlID(int id);
    int GetTooltipCtrlID();
    LRESULT SetCursorEx(const wchar_t* name);
    HCURSOR GetCursor() const { return m_cursor; }
    void AddMTimer();

protected:
    // Adopts a child made for this control (its parent is this control):
    // gives it this control's manager, lets it initialise (InitControl),
    // then appends it to the child list, or to the area list, under that
    // list's lock. Returns the child.
    MControl* AdoptChild(MControl* child);
    MControl* AdoptArea(MControl* child);

    // Draws the cached image into the cache: the memory DC, width and height
    // of one frame; frame i lies at x = i * width.
    using CacheRenderer = std::function<void(HDC cache, int width, int height)>;
    // The cached-draw pattern of skinned controls. The cached image holds
    // `frames` frames of the control's size side by side; when it is stale
    // it is cleared to transparent and render draws every frame. Then frame
    // `frame` is blended into hdc at the control's place by its per-pixel
    // alpha, so what lies beneath shows through transparent parts (pixels
    // that GDI drew, which carry no alpha, count as opaque).
    void DrawCachedFrame(HDC& hdc, int frame, int frames, const CacheRenderer& render);

    // The list locks, for a subclass that walks its lists itself.
    CriticalSection& GetChildLock() { return m_childLock; }
    CriticalSection& GetAreaLock() { return m_areaLock; }

    int IsKeyDown() const { return m_keyDown; }
    int UseImageECM() { return 0; }
    int PositionItem2Value(const ZD_POSITION_ITEM& item, int low, int high);

    MObject* m_parent;
    PaintManager* m_manager = nullptr;
    UINT m_id;
    CRect m_rect;
    int m_visible;
    int m_enabled;
    int m_dragSource = 0;
    int m_respond;
    int m_tabStop = 0;
    int m_doubleClick = 0;
    int m_pressed = 0;
    int m_keyDown = 0;
    int m_focused = 0;
    int m_update = 0;
    int m_animate = 0;
    int m_runTimer = 0;
    int m_running = 0;
    std::vector<MControl*> m_areas;
    std::vector<MControl*> m_children;
    CriticalSection m_areaLock;
    CriticalSection m_childLock;
    MControl* m_capturedChild = nullptr;
    int m_memWidth = 0;
    int m_memHeight = 0;
    HBITMAP m_memBitmap = nullptr;
    HDC m_memDC = nullptr;
    HBITMAP m_memPrevBitmap = nullptr;
    // The memory image is a top-down 32-bit DIB section: its pixels.
    DWORD* m_memBits = nullptr;
    int m_animateWidth = 0;
    int m_animateHeight = 0;
    HBITMAP m_animateBitmap = nullptr;
    HDC m_animateDC = nullptr;
    HBITMAP m_animatePrevBitmap = nullptr;
    CString m_tooltip;
    HCURSOR m_cursor = nullptr;

private:
    friend class PaintManager;

    MControl* Adopt(MControl* child, std::vector<MControl*>& list, CriticalSection& lock);
    bool HasChild(const MControl* child);
    // Unlinks every entry under the list's lock; the entries are deleted
    // after it is released (now, or retired to the paint manager).
    void RemoveAll(std::vector<MControl*>& list, CriticalSection& lock, bool deleteNow);
    // The point a child is handed: scroll bars (ids 1 and 2) get the raw one.
    static CPoint PointForChild(const MControl* child, CPoint raw, CPoint converted);
    int RouteButtonDown(UINT flags, CPoint point, bool left);
    int RouteButtonUp(UINT flags, CPoint point, bool left);
    int RouteDoubleClick(UINT flags, CPoint point, bool left);
    void TakeFocusOnPress();
    void AskParentToRepaint(CRect rect, int flag);
    static void ReleaseImage(HDC& dc, HBITMAP& bitmap, HBITMAP& previous);
    // A top-down 32-bit DIB section selected into a DC compatible with hdc.
    static void CreateImage(HDC& hdc, int width, int height, HDC& dc, HBITMAP& bitmap,
                            HBITMAP& previous, DWORD** bits);
};

} // namespace Pelk
