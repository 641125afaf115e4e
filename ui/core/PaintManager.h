#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "CPoint.h"
#include "CRect.h"
#include "CIDropTarget.h"
#include "CString.h"
#include "CriticalSection.h"
#include "AirBladderTypes.h"
#include "ImgResInfo.h"
#include "MShadow.h"
#include "PelkApi.h"
#include "TqTimer.h"

namespace Pelk {

class MControl;
class MObject;
class MWindow;
class MAirBladder;
class MCaretObject;

// How the window's background image is drawn.
enum enumBackMode {
    BACK_MODE_NORMAL = 0, // at (0, 0) in its own size
    BACK_MODE_FRAME = 1,  // nine-grid over the client area, the value as corner
};

// The importance of an overlay message; stored with it, not drawn.
enum MsgLevel {
    MSG_LEVEL_INFO = 0,
    MSG_LEVEL_WARNING = 1,
    MSG_LEVEL_ERROR = 2,
};

// The record of one control timer (a Win32 timer on the paint window).
struct ControlTimer {
    HWND window;
    UINT key;
    UINT id;
    int stopped;
    MControl* control;
};

// The per-window engine of the library: owns the window's top-level
// controls, makes them by class name, paints them into a 32-bit ARGB back
// buffer (also for layered windows), routes the window's input to them,
// ticks them, and keeps the window's image cache and private fonts. It is
// also its window's OLE drop target, registered from Init until the window
// is destroyed.
//
// Threads: the window's thread calls everything. Allowed from any thread:
// OnControlUpdate, RetireControl, AddMTimer, DeleteZdTimer, PostMessageW,
// GetPendingUpdateCount and the image cache and font lookups (AddImgResInfo,
// FindTempFont), which hold their locks; OnMTimer runs on the multimedia
// timer thread.
class PELK_API PaintManager : public TqTimer, public CIDropTarget {
public:
    PaintManager();
    ~PaintManager() override;
    PaintManager(const PaintManager&) = delete;
    PaintManager& operator=(const PaintManager&) = delete;

    // --- set-up and teardown ---------------------------------------------
    void Init(HWND hwnd, MWindow* owner);
    void DestroyData();
    void OnDestroyMessage(HWND hwnd);
    int PostNcDestroy();

    // --- control lists ----------------------------------------------------
    MControl* CreateControl(unsigned int kind, MObject* parent, const wchar_t* className,
                            unsigned int id, CRect rect, const wchar_t* title, int visible,
                            int enabled);
    MControl* CreateArea(MObject* parent, const wchar_t* className, unsigned int id, CRect rect,
                         const wchar_t* title, int visible, int enabled);
    MControl* CreateControl(MObject* parent, const wchar_t* className, unsigned int id,
                            CRect rect, const wchar_t* title, int visible, int enabled);
    MControl* GetControl(unsigned int id);
    void RemoveControl(MControl* control);
    void ClearAreaControls();
    void ClearControls();
    void ClearAllControls();
    std::vector<MControl*>* GetControls() { return &m_controls; }
    // Guards GetControls' list: hold it to read the list off the window's thread.
    CriticalSection& GetControlLock() { return m_controlLock; }
    std::vector<MControl*>* GetAreas() { return &m_areas; }

    // Takes a control that its list no longer holds and deletes it once that
    // is safe: at once on the window's thread outside any dispatch, else
    // when the thread's outermost dispatch of any paint manager has returned
    // (the control may be the one whose handler is running, or be walked by
    // a loop up the stack, also one of another window such as a drop-down
    // reporting to it). Any thread may retire; the deletion runs on the
    // window's thread, never during a multimedia tick.
    void RetireControl(MControl* control);
    // Repaint requests from other threads not yet applied; at most one per
    // control. They wait while the window is hidden or minimised and are
    // applied by the first paint after it shows again.
    std::size_t GetPendingUpdateCount();

    // --- window operations --------------------------------------------------
    void Invalidate();
    void InvalidateRect(CRect rect, int erase);
    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT PostMessageW(UINT message, WPARAM wParam, LPARAM lParam);
    HWND SetCapture();
    int ReleaseCapture();
    void GetClientRect(CRect& rect);
    void GetWindowRect(CRect& rect);
    void GetClientSize(int& width, int& height);

    HDC GetPaintDC() const { return m_paintDC; }
    HWND GetPaintWnd() const { return m_paintWnd; }
    HWND GetToolTipWnd() const { return m_paintWnd; }
    MWindow* GetMDialog() const { return m_owner; }
    int IsInitialised() const { return m_initialised; }
    int IsCaptured() const { return m_captured; }
    void SetLayeredWindow(int layered) { m_layered = layered; }
    int IsLayered() const { return m_layered; }
    // The colour a layered window last showed at a client point: its
    // window DC holds no picture to read back. False for a normal window,
    // before the first paint and outside the client area.
    bool GetPresentedColor(CPoint point, COLORREF& colour) const;
    void EnableWndDrag(int drag) { m_windowDrag = drag; }
    void SetCaptionRect(CRect rect) { m_captionRect = rect; }
    void GetCaptionRect(CRect& rect) const { rect = m_captionRect; }
    void SetWindowMaxSize(int width, int height);
    void SetWindowMixSize(int width, int height);
    void GetWindowMinSize(int& width, int& height) const;
    void GetWindowManSize(int& width, int& height) const;
    void SetScrollResID(UINT vertical, UINT horizontal);
    UINT GetScrollVID() const { return m_scrollVerticalId; }
    UINT GetScrollHID() const { return m_scrollHorizontalId; }
    COLORREF GetDefaultEnabledColor() const { return m_defaultEnabledColor; }
    void SetDefaultEnabledColor(COLORREF colour) { m_defaultEnabledColor = colour; }

    // --- background and colours ---------------------------------------------
    void SetBackColor(COLORREF back, COLORREF border);
    COLORREF GetBackColor() const { return m_backColor; }
    COLORREF GetBorderColor() const { return m_borderColor; }
    void SetBackMode(enumBackMode mode, int value);
    int LoadBKImage(CString file);
    int LoadBKImage(UINT id, CString type);
    Gdiplus::Image* GetBKImage() const { return m_backImage; }

    // --- painting -----------------------------------------------------------
    // A top-level control's repaint request; safe from any thread.
    LRESULT OnControlUpdate(CRect rect, int flag, MControl* control);
    int OnPaint();
    void DrawControl(HDC& hdc, CRect clip);
    void DrawBackImage(Gdiplus::Graphics& graphics, CRect rect);

    // --- input (window client coordinates) ------------------------------------
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    int PreTranslateMessage(MSG* message);
    void SetFocusControl(MControl* control);
    MControl* GetFocusControl() const { return m_focusControl; }
    MControl* GetHoverControl() const { return m_hoverControl; }
    MControl* GetNextFocusableControl();
    MControl* GetPrevFocusableControl();
    int OnGetMinMaxInfo(MINMAXINFO* info);

    // Handlers a window may call itself; the dispatch does not.
    int OnCreate(CREATESTRUCTW* create);
    int OnSize(UINT type, int width, int height);
    int OnMouseHover(UINT flags, LPARAM lParam);
    int OnNcHitTest(CPoint point);
    int OnNcCalcSize(int calcValidRects, NCCALCSIZE_PARAMS* params);
    int OnWindowPosChanging(WINDOWPOS* position);
    // Refreshes the frame, then sends WM_MOVE and WM_SIZE for position.
    int OnWindowPosChanged(WINDOWPOS* position);
    int OnNcPaint();
    int OnDestroy();

    // --- drag and drop ----------------------------------------------------------
    // Registers the window as a drop target for bitmaps, DIBs, file lists
    // and enhanced metafiles; 0 when the registration fails.
    int InitDragDrop();
    // Makes what was dropped a bitmap and hands it to the window as
    // STM_SETIMAGE; true when the medium is to be released.
    bool OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD* effect) override;
    // The part rect (relative to the control's top-left corner) of the
    // control as drawn, as a 32-bit DIB section the caller owns.
    HBITMAP GetDropBitmap(MControl* control, const CRect& rect, DWORD colour);

    // --- timers and tooltip ---------------------------------------------------
    int SetTimer(MControl* control, UINT key, UINT ms);
    int KillTimer(MControl* control, UINT key);
    // The Win32 id of the control's running timer under key; 0 for none.
    UINT GetTimerId(MControl* control, UINT key);
    void KillTimer(MControl* control);
    void ClearTimers();
    // Starts the multimedia tick of the controls, replacing a running one.
    void SetMTimer(UINT ms);
    // The id of the running multimedia tick, 0 while none runs.
    UINT GetMTimerId() const { return m_tickTimerId; }
    void KillMTimer(UINT id);
    void KillMTimer();
    int AddMTimer(MControl* control);
    int DeleteZdTimer(MControl* control);
    // The tick: reaches registered controls only while the paint window is
    // shown and not minimised and the control's dialog is visible.
    void OnMTimer(UINT id) override;
    void SetTooltip(const wchar_t* text, CRect rect);
    void ClearTooltip();
    int GetTooltipCtrlID() const { return m_tooltipOwner; }
    void SetTooltipCtrlID(int id) { m_tooltipOwner = id; }
    HWND GetTooltipWindow() const { return m_tooltipWnd; }

    // --- the self-drawn caret of layered windows ------------------------------
    int CreateCaret(HBITMAP bitmap, int width, int height);
    // 0 when the system caret cannot be moved.
    int SetCaretPos(MCaretObject* edit, int x, int y);
    int ShowCaret(int show);
    MCaretObject* GetCurrentCaretObject() const { return m_caretObject; }
    // Fills the caret (its part inside clip) in its edit's colour while the
    // edit and the window have the focus; stops the blink otherwise.
    void DrawCaret(HDC hdc, const CRect& clip);
    CRect GetCaretRect() const { return m_caretRect; }
    int GetCaretPhase() const { return m_caretPhase; }
    int IsCaretShown() const { return m_caretShown; }

    // --- the message and progress overlay ---------------------------------------
    // Shows text in rect for three seconds, then fades it out.
    void SetMessage(CString text, CRect rect, MsgLevel level);
    // Shows text over a bar of percent; the bar climbs to it, and at 100 the
    // overlay fades out. An empty rect is a strip along the client bottom.
    void SetProgress(int percent, CString text, CRect rect);
    int GetOverlayAlpha() const { return m_overlayAlpha; }
    int GetShownProgress() const { return m_shownProgress; }
    int GetTargetProgress() const { return m_targetProgress; }
    CRect GetOverlayRect() const { return m_overlayRect; }
    CString GetOverlayText() const { return m_overlayText; }
    MsgLevel GetOverlayLevel() const { return m_overlayLevel; }

    // --- notifications raised off the window's thread ---------------------------
    // Queues the control's notification (its parent's OnBaseMessage with the
    // control's id) for the window's thread: posted to the paint window and
    // delivered there in the order raised; dropped when the control is
    // forgotten first. Safe from any thread; 0 without a window.
    int PostNotify(MControl* control, UINT code, WPARAM wParam, LPARAM lParam);
    // The window message that carries them (registered by name).
    static UINT PostedNotifyMessage();

    // --- the balloon tip ------------------------------------------------------------------
    // Makes the window's balloon on first use, then shows the text at point
    // (screen coordinates); the balloon's result.
    int SetAirBladderMsg(const wchar_t* text, POINT point, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode);
    // Shows or hides the balloon for an owner (0: any); a hide from another
    // owner than the one that showed it is refused. 0 without a balloon.
    int ShowAirBladder(int show, int owner);
    MAirBladder* GetAirBladder() const { return m_balloon; }
    int GetAirBladderOwner() const { return m_balloonOwner; }

    // --- the window's drop shadow ------------------------------------------------------
    // Registers the shadow class, sets the shadow's show flag and makes the
    // shadow window for this manager's window.
    void CreateShadow(int show, bool flag);
    // The shadow's own setters: 0 for a value out of range; an accepted one
    // redraws a shown shadow.
    int SetSize(int size);
    int SetSharpness(UINT sharpness);
    int SetDarkness(UINT darkness);
    int SetPosition(int x, int y);
    int SetShadowColor(COLORREF colour);
    // Image mode; corners with all four values 0 or more become the nine-grid.
    void SetShadowImage(const wchar_t* file, CRect corner);
    void SetShadowImage(UINT resourceId, CRect corner);
    void SetShadowShow(int show);
    void DisableShadow(int disable);
    MShadow* GetShadow() { return &m_shadow; }

    // --- image cache and fonts --------------------------------------------------
    ImgResInfo* AddImgResInfo(const wchar_t* file, int frames);
    ImgResInfo* AddImgResInfo(UINT id, CString type, int frames, int fromApp);
    void ClearImgResInfo();
    Gdiplus::FontFamily* AddTempFont(const wchar_t* name, const wchar_t* file);
    Gdiplus::FontFamily* AddTempFont(const wchar_t* name, UINT id);
    void AddGDITempFont(UINT id);
    Gdiplus::FontFamily* FindTempFont(const wchar_t* name);
    void ClearTempFont();

protected:
    void OnTimer(UINT id);
    int OnMouseMove(UINT flags, CPoint point);
    int OnMouseLeave(UINT flags, LPARAM lParam);
    int OnLButtonDown(UINT flags, CPoint point);
    int OnLButtonUp(UINT flags, CPoint point);
    int OnLButtonDblClk(UINT flags, CPoint point);
    int OnRButtonDown(UINT flags, CPoint point);
    int OnRButtonUp(UINT flags, CPoint point);
    int OnRButtonDblClk(UINT flags, CPoint point);
    int OnMouseWheel(UINT keys, short delta, CPoint screenPoint);
    int OnKeyDown(UINT vk, LPARAM lParam);
    int OnKeyUp(UINT vk, LPARAM lParam);
    int OnNcActivate(int active);

private:
    friend class MControl;
    friend class UiThreadDispatch;

    // Forgets the focus control without telling it (it was told already).
    void ResetFocusControl() { m_focusControl = nullptr; }
    // Drops every reference this manager keeps to a control and everything
    // in it, so no later message, tick or timer reaches it once freed.
    void ForgetControl(MControl* control);
    // Controls that were given this manager; it clears their manager when it
    // goes first (a control made with kind 2 belongs to its caller).
    void AttachControl(MControl* control);
    void DetachControl(MControl* control);
    bool IsRetired(MControl* control);
    // Deletes the retired controls; on the window's thread, outside dispatch.
    void DeleteRetired();
    // Stops the tick for good before teardown; the wait for a running tick
    // is left to the end of the dispatch when one is running, since that
    // tick may wait for a list lock held further up this thread's stack.
    void StopTicks();
    bool OnUiThread() const;
    // Moves the waiting registrations into the tick list; tick lock held.
    void TakeTickAdds();
    // The registered message that wakes the window's thread to delete
    // controls retired on other threads.
    static UINT ReapMessage();
    // A control and everything below it, children and areas.
    static void CollectTree(MControl* root, std::vector<MControl*>& out);
    bool CanDeleteNow() const;
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);


    // The manager's own Win32 timers (caret blink, overlay); false for an
    // id that belongs to a control.
    bool OnOwnTimer(UINT id);
    void InvalidateCaret();
    void InvalidateOverlay();
    void DrawOverlay(HDC hdc);
    void DestroyAirBladder();
    // The balloon never takes the focus, so it cannot lose it: a press in
    // this window or the window's deactivation, which took the focus from
    // an active balloon, hide it as losing the focus does.
    void HideAirBladderAsFocusMoves(UINT message, WPARAM wParam);
    // rect in window coordinates; a colour with alpha covers the result.
    HBITMAP GenerateBitmap(MControl* control, const CRect& rect, DWORD colour);
    // Copies sourceRect of control as drawn into a new 32-bit DIB section.
    HBITMAP CopyDrawnControl(MControl* control, const CRect& sourceRect);
    bool PastDragDistance(CPoint point) const;
    // Runs the OLE drag of the drag bitmap; returns when it ended.
    void RunControlDrag();
    void SendDroppedBitmap(HBITMAP bitmap);
    void RevokeDropTarget();

    // Lists a control the factory made: kind 0 the areas, kind 1 the
    // controls; the control gets this manager and its InitControl first.
    MControl* AddControl(unsigned int kind, MControl* control);

    struct PostedNotify {
        MControl* control;
        UINT code;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Delivers the queued notifications one by one (the window's thread).
    void DeliverPostedNotifies();

    struct PendingUpdate {
        CRect rect;
        MControl* control;
    };

    bool HasWindow() const;
    void KeepPresentedFrame(const DWORD* bottomUp, int width, int height);
    // Replaces the background image by image (null or unreadable: none).
    int TakeBackImage(Gdiplus::Image* image);
    bool OnWindowThread() const;
    // Marks what is drawn over a requesting control and returns what to
    // invalidate; runs on the window's thread only.
    CRect MarkOverlapping(CRect rect, MControl* control);
    void QueueUpdate(CRect rect, MControl* control);
    void ApplyPendingUpdates();
    void ClearList(std::vector<MControl*>& list, CriticalSection& lock);
    int RouteButtonRelease(UINT flags, CPoint point, bool left);
    int RouteDoubleClick(UINT flags, CPoint point, bool left);
    int DeliverToHover(UINT flags, CPoint point, int (MControl::*handler)(UINT, CPoint));
    void DropFocusOnPress();
    static UINT KeyModifiers();
    MControl* FindFocusable(bool forward);
    ImgResInfo* StoreImage(ImgResInfo* record, Gdiplus::Image* image);
    Gdiplus::FontFamily* KeepFamily(const wchar_t* name,
                                    std::unique_ptr<Gdiplus::PrivateFontCollection> fonts);

    MWindow* m_owner = nullptr;
    int m_initialised = 0;
    HWND m_paintWnd = nullptr;
    HDC m_paintDC = nullptr;
    COLORREF m_backColor = 0x130D09;
    COLORREF m_borderColor = 0xFDA810;
    CRect m_captionRect;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    int m_minWidth = 0;
    int m_minHeight = 0;
    // Where the press that armed a drag was; the drag starts once the
    // mouse leaves the system's drag distance around it.
    CPoint m_lastMouse;
    int m_dragArmed = 0;
    HBITMAP m_dragBitmap = nullptr;
    // The window registered as a drop target, null when none is.
    HWND m_dropWindow = nullptr;
    bool m_dropFormatsAdded = false;
    int m_layered = 0;
    // A layered window's last presented frame, top row first, premultiplied.
    std::vector<DWORD> m_presentedFrame;
    int m_presentedWidth = 0;
    int m_presentedHeight = 0;
    Gdiplus::Image* m_backImage = nullptr;
    int m_backWidth = 0;
    int m_backHeight = 0;
    CString m_fontFace;
    // Written on the window's thread, read on the multimedia timer thread.
    std::atomic<UINT> m_tickTimerId{0};
    std::atomic<bool> m_ticksStopped{false};
    UINT m_timerCounter = 4096;
    int m_mouseTracking = 0;
    int m_leftPressed = 0;
    int m_captured = 0;
    int m_windowDrag = 1;
    UINT m_scrollVerticalId = 0;
    UINT m_scrollHorizontalId = 0;
    COLORREF m_defaultEnabledColor = 0x808080;
    MControl* m_hoverControl = nullptr;
    MControl* m_focusControl = nullptr;
    int m_tooltipOwner = 0;
    HWND m_tooltipWnd = nullptr;
    std::vector<MControl*> m_areas;
    std::vector<MControl*> m_controls;
    std::vector<MControl*> m_ticked;
    // Registrations not yet taken into the tick list: a control made inside
    // a walk of a list must not wait for the tick lock, since a running tick
    // may be waiting for that list's lock. The lock guards this list only.
    std::vector<MControl*> m_tickAdds;
    CriticalSection m_tickAddLock;
    CriticalSection m_areaLock;
    CriticalSection m_controlLock;
    CriticalSection m_tickLock;
    enumBackMode m_backMode = BACK_MODE_NORMAL;
    int m_backValue = 4;
    MShadow m_shadow;
    MAirBladder* m_balloon = nullptr;
    int m_balloonOwner = 0;
    MCaretObject* m_caretObject = nullptr;
    CRect m_caretRect;
    int m_caretPhase = 0;
    int m_caretShown = 0;
    CString m_overlayText;
    MsgLevel m_overlayLevel = MSG_LEVEL_INFO;
    int m_overlayAlpha = 0;
    int m_shownProgress = 0;
    int m_targetProgress = 0;
    CRect m_overlayRect;
    std::map<CString, ImgResInfo*> m_imagesByName;
    std::map<UINT, ImgResInfo*> m_imagesByAppId;
    std::map<UINT, ImgResInfo*> m_imagesByLibraryId;
    CriticalSection m_imageLock;
    std::vector<ControlTimer*> m_timers;
    CriticalSection m_timerLock;
    std::map<CString, Gdiplus::FontFamily*> m_fonts;
    std::vector<HANDLE> m_memoryFonts;
    // A private family's data belongs to its collection: each is kept
    // until ClearTempFont.
    std::vector<std::unique_ptr<Gdiplus::PrivateFontCollection>> m_fontCollections;
    CriticalSection m_fontLock;
    // Repaint requests made on other threads, applied by the next paint.
    std::vector<PendingUpdate> m_pendingUpdates;
    CriticalSection m_pendingLock;
    // Notifications raised on other threads, delivered on the window's.
    std::vector<PostedNotify> m_postedNotifies;
    CriticalSection m_notifyLock;
    // The thread the window lives on (the constructing thread before Init).
    DWORD m_uiThread = 0;
    bool m_killTicksAfterDispatch = false;
    std::atomic<bool> m_deletionPosted{false};
    std::set<MControl*> m_attached;
    std::vector<MControl*> m_retired;
    CriticalSection m_lifetimeLock;
};

} // namespace Pelk
