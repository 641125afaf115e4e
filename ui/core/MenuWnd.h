#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <vector>

#include "CPoint.h"
#include "CRect.h"
#include "CString.h"
#include "MObject.h"
#include "MWindow.h"
#include "PaintManager.h"
#include "PelkApi.h"

namespace Pelk {

class MControl;
class MenuItem;

// The context menu: a captionless tool window at a screen point holding one
// entry per line (35 pixels; a separator 4), 300 pixels wide or as wide as
// its widest title needs. A click on an entry posts (the caller's message
// id, the entry's wParam, the entry's id) to the owner window, then closes
// the menu; losing activation, a press anywhere outside it (its owner,
// which the modal loop disables, included) and Escape close it without a
// post, and ShowModal then gives 0. Other keys do nothing.
//
// Lifetime: made with new only, run with ShowModal; the object deletes
// itself when its window is destroyed, and also when Create fails (0), so
// nothing may touch it after ShowModal returns or after a failed Create,
// and its creator never frees it. Window's thread only.
class PELK_API MenuWnd : public MWindow, public MObject {
public:
    explicit MenuWnd(MObject* parent = nullptr);
    ~MenuWnd() override;
    // A copy would share the window and the entries of its source.
    MenuWnd(const MenuWnd&) = delete;
    MenuWnd& operator=(const MenuWnd&) = delete;

    // --- creation (1 when a window was made) -------------------------------------------
    // corner: the nine-grid corner of the background image for mode 1.
    int Create(HWND owner, CPoint point, UINT messageId, CString backgroundFile, int corner, int width,
               enumBackMode mode);
    int Create(HWND owner, CPoint point, UINT messageId, UINT backgroundResourceId, int corner, int width,
               enumBackMode mode);
    int Create(HWND owner, CPoint point, UINT messageId);

    // --- entries (-1) ------------------------------------------------------------------
    int AddMenu(const wchar_t* title, UINT id, const wchar_t* iconFile = L"", int = 0, int = 0);
    int AddMenu(const wchar_t* title, UINT id, int iconResourceId, int = 0, int = 0);
    int AddSeparator(UINT id, const wchar_t* image = L"");
    void SetMenuPoint();
    int GetMenuWidth() const { return m_width; }
    int GetItemHeight() const { return m_itemHeight; }
    // The highlight of every entry, stretched, instead of the colour; from
    // the skin folder through the window's image cache. 0 when unreadable.
    int SetHighlightImage(const wchar_t* file);
    void SetHighlightColor(Gdiplus::ARGB colour) { m_highlightColour = colour; }

    // --- changes applied when the window is made ----------------------------------------
    // By entry id, or by key: the entry whose title is the key.
    void SetItemTitle(UINT id, const wchar_t* title);
    void SetItemVisible(UINT id, int visible);
    void SetItemEnable(UINT id, int enable);
    void SetItemCheck(UINT id, int check);
    void SetItemTitle(const CString& key, const wchar_t* title);
    void SetItemVisible(const CString& key, int visible);
    void SetItemEnable(const CString& key, int enable);
    void SetItemCheck(const CString& key, int check);

    // --- the window side (the popup base's behaviour) ------------------------------------
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int PreTranslateMessage(MSG* message) override;
    int OnInitDialog() override;
    void OnDestroyMessage(HWND hwnd) override;
    virtual MObject* GetParent();
    virtual void InitUI(CRect client);
    virtual void UISize(CRect client);
    virtual LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnUserCloseWindow(WPARAM wParam, LPARAM lParam);
    virtual void CloseWindow();
    virtual int OnCreate(CREATESTRUCTW* create);
    virtual int OnSize(UINT type, int width, int height);
    virtual int OnMouseMove(UINT flags, CPoint point);
    virtual int OnMouseLeave(WPARAM wParam, LPARAM lParam);
    virtual int OnMouseHover(WPARAM wParam, LPARAM lParam);
    virtual int OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual int OnLButtonDown(UINT flags, CPoint point);
    virtual int OnLButtonUp(UINT flags, CPoint point);
    virtual int OnLButtonDblClk(UINT flags, CPoint point);
    virtual int OnRButtonDown(UINT flags, CPoint point);
    virtual int OnRButtonUp(UINT flags, CPoint point);
    virtual int OnRButtonDblClk(UINT flags, CPoint point);
    virtual int OnKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual int OnNcHitTest(CPoint point);
    virtual int OnGetMinMaxInfo(MINMAXINFO* info);
    virtual int OnNcCalcSize(int calcValidRects, NCCALCSIZE_PARAMS* params);
    virtual int OnNcActivate(int active);
    virtual int OnWindowPosChanging(WINDOWPOS* position);
    virtual int OnWindowPosChanged(WINDOWPOS* position);
    virtual int OnPaint();
    virtual void OnTimer(UINT id);
    virtual int OnNcPaint();
    virtual int OnClose();
    // Deletes the menu: its window is gone.
    virtual int PostNcDestroy();
    virtual int OnDestroy();

    // --- the entries' parent side -----------------------------------------------------------
    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rect, int flag, MControl* control) override;
    // Posts (message id, wParam, lParam) to the owner; closes on code 2.
    LRESULT SendMessageToParent(UINT, UINT code, WPARAM wParam, LPARAM lParam);

    // --- services as the popup base's ----------------------------------------------------------
    void SetParent(MObject* parent) { m_parent = parent; }
    int LoadBKImage(CString file);
    int LoadBKImage(UINT resourceId, CString type);
    void SetBackMode(enumBackMode mode, int value);
    void SetScrollResID(UINT vertical, UINT horizontal);
    void SetLayeredWindow(int layered);
    void SetupBackTranslucent();
    void SetupRegion(int w);
    MControl* CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int visible,
                         int enabled);
    MControl* CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int visible,
                            int enabled);
    MControl* GetControl(UINT id);
    PaintManager* GetPaintManager() { return &m_paintManager; }

    // Menus alive now (made and not yet deleted), for leak checks.
    static int LiveCount();

private:
    enum class Change { Title, Visible, Enable, Check };
    struct ChangeRecord {
        Change change;
        bool byId;
        UINT id;
        CString key;
        CString title;
        int value;
    };
    int CreateMenuWindow(HWND owner, CPoint point);
    // Whether a message of the modal loop is a press outside the menu.
    bool IsPressOutside(const MSG& message) const;
    void Queue(const ChangeRecord& record);
    MenuItem* FindEntry(const ChangeRecord& record);
    void Apply(const ChangeRecord& record, MenuItem& entry);
    MenuItem* MakeEntry(const wchar_t* title, UINT id);
    void WidenFor(MenuItem& entry);
    bool HasHandle() const { return m_hWnd && m_hWnd != INVALID_HANDLE_VALUE; }
    bool IsLive() const { return HasHandle() && ::IsWindow(m_hWnd); }

    MObject* m_parent;
    PaintManager m_paintManager;
    COLORREF m_colorKey = 0xFFFFFF;
    int m_alpha = 255;
    UINT m_messageId = 0;
    CString m_fontFace;
    int m_fontSize;
    int m_fontStyle = 0;
    int m_iconColumn = 5;
    int m_itemHeight = 35;
    int m_width = 300;
    int m_frameWidth = 0;
    int m_topMargin = 6;
    int m_bottomMargin = 6;
    HWND m_owner = nullptr;
    Gdiplus::ARGB m_highlightColour = 0xFF10A8FD;
    Gdiplus::Image* m_highlightImage = nullptr;
    std::vector<ChangeRecord> m_pending;
    bool m_inPosChanged = false;
    // The last place OnWindowPosChanged passed on.
    CRect m_lastPlace;
    // Set by the destructor while Create runs: a window that fails in its
    // creation messages deletes the menu before Create returns.
    bool* m_deletedDuringCreate = nullptr;
};

} // namespace Pelk
