/*
 * Runs a popup menu whose entries are MenuItem controls held by the paint manager. Adding an entry
 * widens the menu if its text needs it, then SetMenuPoint stacks all entries again and fits the
 * window's height to them. The SetItem calls only queue records, which take effect when InitUI
 * runs. Window messages go to the shared popup dispatcher first and to MWindow if unanswered;
 * reports from entries are posted to the owner, and a click also closes the menu. The object
 * deletes itself once its window is gone or could not be made, so it must come from new.
 */
#include "MenuWnd.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "ButtonDrawing.h"
#include "MControl.h"
#include "MRender.h"
#include "Manager.h"
#include "MenuItem.h"
#include "PelkMessages.h"
#include "PopupDispatch.h"

namespace Pelk {
namespace {

constexpr wchar_t kWindowName[] = L"Menu Window";
constexpr DWORD kMenuStyle = 0x0000080B;
// A margin of 0 still leaves this much.
constexpr int kMinimumMargin = 2;
// Entries are inset this much from the menu's sides.
constexpr int kEntryInset = 2;
// The title needs this much beside the icon column.
constexpr int kTitleAir = 4;
constexpr int kSeparatorStep = 4;

// Counts menu objects rather than windows: a menu is counted from its constructor on, before it
// has a window.
std::atomic<int> g_liveMenus{0};

} // namespace

// The font is taken from Manager here, once, so Manager's font settings have to be in place before
// the menu is built.
MenuWnd::MenuWnd(MObject* parent)
    : m_parent(parent), m_fontFace(Manager::m_fontname), m_fontSize(Manager::m_fontwidth) {
    ++g_liveMenus;
}

MenuWnd::~MenuWnd() {
    // Set only while CreateMenuWindow is inside the window creation; the flag lives on that
    // function's stack and tells it that the object has gone.
    if (m_deletedDuringCreate) *m_deletedDuringCreate = true;
    m_pending.clear();
    --g_liveMenus;
}

int MenuWnd::LiveCount() { return g_liveMenus.load(); }

// --- creation -------------------------------------------------------------------------

int MenuWnd::CreateMenuWindow(HWND owner, CPoint point) {
    // Returns 1 with a window made. On 0 the object has already been deleted on either path, so
    // the caller must not touch the menu again.
    m_owner = owner;
    // The square is only a starting size: m_width serves as the height too, until SetMenuPoint
    // runs with a live window and sets the real one.
    const CRect place(point.x, point.y, point.x + m_width, point.y + m_width);
    bool deleted = false;
    m_deletedDuringCreate = &deleted;
    const bool made = MWindow::Create(owner, kWindowName, kMenuStyle, 0, place) != nullptr;
    // Creation runs window messages, and the last of them may delete this object. The local flag
    // is therefore tested before any member is touched; clearing m_deletedDuringCreate first would
    // write to freed memory.
    if (deleted) return 0;
    m_deletedDuringCreate = nullptr;
    if (made) return 1;
    // No window, so no WM_NCDESTROY will ever free the menu: it goes now.
    delete this;
    return 0;
}

int MenuWnd::Create(HWND owner, CPoint point, UINT messageId, CString backgroundFile, int corner, int width,
                    enumBackMode mode) {
    m_messageId = messageId;
    // Must be set before CreateMenuWindow, which builds the window's rectangle from it. It also
    // replaces a width that WidenFor had reached earlier.
    m_width = width;
    m_paintManager.LoadBKImage(backgroundFile);
    m_paintManager.SetBackMode(mode, corner);
    return CreateMenuWindow(owner, point);
}

int MenuWnd::Create(HWND owner, CPoint point, UINT messageId, UINT backgroundResourceId, int corner, int width,
                    enumBackMode mode) {
    m_messageId = messageId;
    m_width = width;
    m_paintManager.LoadBKImage(backgroundResourceId, L"PNG");
    m_paintManager.SetBackMode(mode, corner);
    return CreateMenuWindow(owner, point);
}

int MenuWnd::Create(HWND owner, CPoint point, UINT messageId) {
    // Unlike the other two overloads this one leaves m_width alone, so a width grown by entries
    // added beforehand carries into the new window.
    m_messageId = messageId;
    return CreateMenuWindow(owner, point);
}

// --- entries ----------------------------------------------------------------------------

MenuItem* MenuWnd::MakeEntry(const wchar_t* title, UINT id) {
    // The cast gives null both when no control was made and when the control is not a MenuItem;
    // the Add methods then leave the menu as it was. The rectangle starts empty because
    // SetMenuPoint assigns the place.
    return dynamic_cast<MenuItem*>(
        m_paintManager.CreateControl(1, this, L"MenuItem", id, CRect(), title ? title : L"", 1, 1));
}

void MenuWnd::WidenFor(MenuItem& entry) {
    // Measured in the font the entry draws with: a face that is private to
    // the window is no installed font.
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(entry));
    // Without a font the text cannot be measured; the entry stays and the width is unchanged.
    if (!font) return;
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(ButtonDrawing::kTextFlags);
    const Gdiplus::Size bounds = MRender::GetTextBounds(*font, format, entry.GetTitle());
    // The width only grows here. With a width of 100, an icon column of 24 and a text 90 wide, 90
    // exceeds 100 - 24 - 4 = 72, so the width becomes 90 + 24 + 4 = 118.
    if (bounds.Width > m_width - m_iconColumn - kTitleAir) m_width = bounds.Width + m_iconColumn + kTitleAir;
}

int MenuWnd::AddMenu(const wchar_t* title, UINT id, const wchar_t* iconFile, int, int) {
    MenuItem* entry = MakeEntry(title, id);
    if (!entry) return -1;
    // The order matters: WidenFor measures with the font set here, and SetMenuPoint lays out every
    // entry with the width WidenFor leaves.
    entry->SetFont(m_fontFace, m_fontSize, static_cast<Gdiplus::FontStyle>(m_fontStyle));
    if (iconFile && *iconFile) entry->SetImage(iconFile, 4);
    WidenFor(*entry);
    SetMenuPoint();
    return -1;
}

int MenuWnd::AddMenu(const wchar_t* title, UINT id, int iconResourceId, int, int) {
    MenuItem* entry = MakeEntry(title, id);
    if (!entry) return -1;
    entry->SetFont(m_fontFace, m_fontSize, static_cast<Gdiplus::FontStyle>(m_fontStyle));
    // An id of -1 means no icon; the overload taking a file uses a null or empty name for that.
    if (iconResourceId != -1) entry->SetImage(static_cast<UINT>(iconResourceId), L"PNG", 4);
    WidenFor(*entry);
    SetMenuPoint();
    return -1;
}

int MenuWnd::AddSeparator(UINT id, const wchar_t* image) {
    MenuItem* entry = MakeEntry(L"", id);
    if (!entry) return -1;
    // Marked before SetMenuPoint runs, because the layout gives separators a thin line instead of
    // a full row.
    entry->SetSeparator(1);
    if (image && *image) entry->SetImage(image, 1);
    SetMenuPoint();
    return -1;
}

int MenuWnd::SetHighlightImage(const wchar_t* file) {
    ImgResInfo* record = file ? m_paintManager.AddImgResInfo(file, 1) : nullptr;
    // A null file or a failed load clears the image. Entries receive the pointer only in
    // SetMenuPoint, so a change shows after the next layout.
    m_highlightImage = record ? record->image : nullptr;
    return m_highlightImage ? 1 : 0;
}

void MenuWnd::SetMenuPoint() {
    // y is the top of the next row. With no margins and an item height of 30, the first entry
    // takes 2 to 32, a separator draws at 33 to 34 and moves y to 36, the next entry ends at 66,
    // and the height is 66 + 2 = 68.
    int y = m_topMargin ? m_topMargin : kMinimumMargin;
    std::vector<MControl*>& entries = *m_paintManager.GetControls();
    // An empty menu returns here, before the resize, so its window keeps the size it has.
    if (entries.empty()) return;
    for (MControl* control : entries) {
        auto* entry = dynamic_cast<MenuItem*>(control);
        // Controls of other classes in the same list keep their own rectangles and take up no row.
        if (!entry) continue;
        entry->SetFrameWidth(m_frameWidth);
        const CRect old = entry->GetRect();
        CRect place;
        if (!entry->IsVisible()) {
            // A hidden entry gets an empty rectangle and leaves y alone, so the rows below close
            // the gap.
            place.SetRectEmpty();
        } else if (entry->IsSeparator()) {
            place.SetRect(m_iconColumn + 1, y + 1, m_width - 1, y + 2);
            y += kSeparatorStep;
        } else {
            place.SetRect(kEntryInset, y, m_width - kEntryInset, y + m_itemHeight);
            y += m_itemHeight;
            entry->SetTextIndent(m_iconColumn);
            entry->SetHighlightColor(m_highlightColour);
            entry->SetHighlightImage(m_highlightImage);
        }
        entry->SetControlRect(place);
        // The update covers the old and the new place together, so the spot an entry moved away
        // from is redrawn as well. Hidden entries are left out; Apply has already reported the
        // area they covered.
        if (entry->IsVisible()) {
            CRect both;
            ::UnionRect(&both, &old, &place);
            OnControlUpdate(both, 1, entry);
        }
    }
    const int height = y + (m_bottomMargin ? m_bottomMargin : kMinimumMargin);
    // Without a live window only the entries are placed. The height is not stored, so the layout
    // has to run again once the window exists. SWP_NOMOVE makes the zero position ignored.
    if (IsLive()) {
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, m_width, height, SWP_NOMOVE);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

// --- pending changes ----------------------------------------------------------------------

void MenuWnd::Queue(const ChangeRecord& record) { m_pending.push_back(record); }

// Records made by id carry an unused empty key, and those made by title carry an unused id of 0;
// the second field tells FindEntry which one to read. Nothing changes on screen until InitUI
// applies the queue.
void MenuWnd::SetItemTitle(UINT id, const wchar_t* title) {
    Queue({Change::Title, true, id, CString(), CString(title ? title : L""), 0});
}
void MenuWnd::SetItemVisible(UINT id, int visible) { Queue({Change::Visible, true, id, CString(), CString(), visible}); }
void MenuWnd::SetItemEnable(UINT id, int enable) { Queue({Change::Enable, true, id, CString(), CString(), enable}); }
void MenuWnd::SetItemCheck(UINT id, int check) { Queue({Change::Check, true, id, CString(), CString(), check}); }
void MenuWnd::SetItemTitle(const CString& key, const wchar_t* title) {
    Queue({Change::Title, false, 0, key, CString(title ? title : L""), 0});
}
void MenuWnd::SetItemVisible(const CString& key, int visible) { Queue({Change::Visible, false, 0, key, CString(), visible}); }
void MenuWnd::SetItemEnable(const CString& key, int enable) { Queue({Change::Enable, false, 0, key, CString(), enable}); }
void MenuWnd::SetItemCheck(const CString& key, int check) { Queue({Change::Check, false, 0, key, CString(), check}); }

MenuItem* MenuWnd::FindEntry(const ChangeRecord& record) {
    if (record.byId) return dynamic_cast<MenuItem*>(m_paintManager.GetControl(record.id));
    for (MControl* control : *m_paintManager.GetControls()) {
        auto* entry = dynamic_cast<MenuItem*>(control);
        // The key is compared with the title the entry has now, and the first match wins. Records
        // apply in order, so after one has renamed "Open" to "Close", a later record must use
        // "Close" to reach the same entry.
        if (entry && !entry->IsSeparator() && entry->GetTitle().Compare(record.key) == 0) return entry;
    }
    return nullptr;
}

void MenuWnd::Apply(const ChangeRecord& record, MenuItem& entry) {
    switch (record.change) {
    case Change::Title:
        entry.SetTitle(record.title);
        break;
    case Change::Visible:
        // Acts only on a real change of state. The area is reported here while the entry still has
        // its old rectangle, since the following SetMenuPoint empties it. An entry being shown
        // needs no report, as the layout makes one for visible entries.
        if (!record.value && entry.IsVisible()) {
            entry.SetControlVisible(0);
            OnControlUpdate(entry.GetRect(), 1, &entry);
        } else if (record.value && !entry.IsVisible()) {
            entry.SetControlVisible(1);
        }
        break;
    case Change::Enable:
        entry.SetControlEnabled(record.value ? 1 : 0);
        break;
    case Change::Check:
        // Only a checkable entry has a check to show; none is.
        if (entry.IsCheckable() && entry.IsEnabled()) entry.SetControlCheck(record.value);
        break;
    }
}

void MenuWnd::InitUI(CRect) {
    if (m_pending.empty()) return;
    // Later records override earlier ones for the same entry, and a record that matches no entry
    // is skipped. The queue is kept, so another run applies the same records again. One layout
    // after the loop serves them all.
    for (const ChangeRecord& record : m_pending) {
        if (MenuItem* entry = FindEntry(record)) Apply(record, *entry);
    }
    SetMenuPoint();
}

void MenuWnd::UISize(CRect) {}

// --- reports ----------------------------------------------------------------------------------

LRESULT MenuWnd::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM) {
    // Posted rather than sent, so the owner handles the report after this call has returned. Every
    // code is reported, with the entry's id as lParam, but only a click closes the menu.
    if (m_owner) ::PostMessageW(m_owner, m_messageId, wParam, static_cast<LPARAM>(id));
    if (code == NOTIFY_CLICKED) CloseWindow();
    return 1;
}

LRESULT MenuWnd::SendMessageToParent(UINT, UINT code, WPARAM wParam, LPARAM lParam) {
    // Here lParam goes on as it came, and the control's id is dropped, unlike in OnMessage.
    if (m_owner) ::PostMessageW(m_owner, m_messageId, wParam, lParam);
    if (code == NOTIFY_CLICKED) CloseWindow();
    return 1;
}

LRESULT MenuWnd::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    return OnMessage(id, code, wParam, lParam);
}

LRESULT MenuWnd::OnControlUpdate(CRect rect, int flag, MControl* control) {
    return m_paintManager.OnControlUpdate(rect, flag, control);
}

// --- the window side ------------------------------------------------------------------------------

LRESULT MenuWnd::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Separates a handled message whose result is 0 from one not handled at all; only the latter
    // reaches MWindow.
    bool answered = false;
    LRESULT result = DispatchPopupMessage(*this, m_paintManager, message, wParam, lParam, answered);
    if (answered) return result;
    return MWindow::OnWindowMessage(message, wParam, lParam);
}

int MenuWnd::PreTranslateMessage(MSG* message) {
    // Runs for every message of the menu's modal loop. The loop disables
    // the owner, so a click there would only activate the menu again: the
    // menu holds the mouse capture (taken again whenever no button is down,
    // since its entries release it after a press) and sees such presses.
    if (!message || !IsLive()) return 0;
    // The high bit of GetKeyState means the key is down; the low bit is only the toggle state and
    // is masked away.
    const bool buttonDown = (::GetKeyState(VK_LBUTTON) | ::GetKeyState(VK_RBUTTON) |
                             ::GetKeyState(VK_MBUTTON)) & 0x8000;
    if (::GetCapture() != m_hWnd && !buttonDown) ::SetCapture(m_hWnd);
    const bool escape = message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE;
    if (!escape && !IsPressOutside(*message)) return 0;
    // As losing activation: closed without a post, and the press or key
    // goes no further.
    PostPopupClose(*this, 0, 0);
    return 1;
}

bool MenuWnd::IsPressOutside(const MSG& message) const {
    switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        break;
    default:
        return false;
    }
    // A press delivered to another window of this thread counts as outside, even if that window is
    // a child of the menu.
    if (message.hwnd != m_hWnd) return true;
    const bool client = message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN ||
                        message.message == WM_MBUTTONDOWN;
    // A press on the menu's own non-client area is not outside.
    if (!client) return false;
    RECT inside{};
    ::GetClientRect(m_hWnd, &inside);
    // While the menu holds the capture, presses elsewhere arrive with its client coordinates,
    // which may be negative, hence the signed macros. In a client area 120 wide, x = -5 and x =
    // 120 are outside and x = 119 is inside, as PtInRect excludes the right and bottom edges.
    const POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    return !::PtInRect(&inside, point);
}

int MenuWnd::OnInitDialog() {
    InitPopupWindow(*this, m_paintManager, m_hWnd);
    return 1;
}

// Ends the object's life through PostNcDestroy, so a caller must not use the menu after this
// returns.
void MenuWnd::OnDestroyMessage(HWND) { PostNcDestroy(); }

MObject* MenuWnd::GetParent() { return m_parent; }

LRESULT MenuWnd::OnUserCloseWindow(WPARAM wParam, LPARAM lParam) {
    PostPopupClose(*this, wParam, lParam);
    return 1;
}

void MenuWnd::CloseWindow() {
    PostPopupClose(*this, 0, 0);
}

int MenuWnd::OnCreate(CREATESTRUCTW*) {
    FixPopupStyles(m_hWnd);
    return 1;
}

int MenuWnd::OnSize(UINT, int, int) {
    ResizePopup(*this, m_hWnd);
    return 0;
}

int MenuWnd::OnMouseMove(UINT, CPoint) { return 0; }
int MenuWnd::OnMouseLeave(WPARAM, LPARAM) { return 0; }
int MenuWnd::OnMouseHover(WPARAM, LPARAM) { return 0; }
int MenuWnd::OnMouseWheel(UINT, short, CPoint) { return 0; }
int MenuWnd::OnLButtonDown(UINT, CPoint) { return 0; }
int MenuWnd::OnLButtonUp(UINT, CPoint) { return 0; }
int MenuWnd::OnLButtonDblClk(UINT, CPoint) { return 0; }
int MenuWnd::OnRButtonDown(UINT, CPoint) { return 0; }
int MenuWnd::OnRButtonUp(UINT, CPoint) { return 0; }
int MenuWnd::OnRButtonDblClk(UINT, CPoint) { return 0; }
int MenuWnd::OnKeyDown(UINT, UINT, UINT) { return 0; }
int MenuWnd::OnNcHitTest(CPoint) { return 0; }
int MenuWnd::OnGetMinMaxInfo(MINMAXINFO*) { return 0; }
int MenuWnd::OnNcCalcSize(int, NCCALCSIZE_PARAMS*) { return 0; }

int MenuWnd::OnNcActivate(int active) {
    // Losing activation closes the menu, the same way Escape and a press outside do.
    if (!active) PostPopupClose(*this, 0, 0);
    return 1;
}

int MenuWnd::OnWindowPosChanging(WINDOWPOS*) { return 0; }

int MenuWnd::OnWindowPosChanged(WINDOWPOS* position) {
    if (position) PopupPlaceChanged(*this, m_hWnd, *position, m_inPosChanged, m_lastPlace);
    return 1;
}

int MenuWnd::OnPaint() { return 0; }
void MenuWnd::OnTimer(UINT) {}
int MenuWnd::OnNcPaint() { return 0; }
int MenuWnd::OnClose() { return 1; }

int MenuWnd::PostNcDestroy() {
    // The menu frees itself here, so code that created its window must not delete it too.
    delete this;
    return 1;
}

int MenuWnd::OnDestroy() { return 0; }

// --- services ------------------------------------------------------------------------------------

int MenuWnd::LoadBKImage(CString file) { return m_paintManager.LoadBKImage(file); }
int MenuWnd::LoadBKImage(UINT resourceId, CString type) { return m_paintManager.LoadBKImage(resourceId, type); }
void MenuWnd::SetBackMode(enumBackMode mode, int value) { m_paintManager.SetBackMode(mode, value); }
void MenuWnd::SetScrollResID(UINT vertical, UINT horizontal) { m_paintManager.SetScrollResID(vertical, horizontal); }
void MenuWnd::SetLayeredWindow(int layered) { m_paintManager.SetLayeredWindow(layered); }

void MenuWnd::SetupBackTranslucent() {
    if (!IsLive()) return;
    // Alpha takes precedence over the colour key, and only its low byte counts: 0x1FF is treated
    // as 255, opaque. A key of 0xFFFFFF means none. The layered style must be on before the
    // attributes can be set.
    if ((m_alpha & 0xFF) != 255) {
        ModifyExStyle(0, WS_EX_LAYERED, 0);
        ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_alpha), LWA_ALPHA);
    } else if (m_colorKey != 0xFFFFFF) {
        ModifyExStyle(0, WS_EX_LAYERED, 0);
        ::SetLayeredWindowAttributes(m_hWnd, m_colorKey, 255, LWA_COLORKEY);
    }
}

void MenuWnd::SetupRegion(int w) {
    CRect window;
    if (IsLive()) ::GetWindowRect(m_hWnd, &window);
    // Window regions are relative to the window's own corner, so it starts at 0, 0. The last two
    // values are the full size of the corner ellipse: 10 gives corners of radius 5.
    HRGN region = ::CreateRoundRectRgn(0, 0, window.Width(), window.Height(), w, w);
    // After a successful SetWindowRgn the system owns the region and it must not be deleted; it is
    // freed here only when there is no live window or the call failed.
    if (region && (!IsLive() || !::SetWindowRgn(m_hWnd, region, TRUE))) ::DeleteObject(region);
}

MControl* MenuWnd::CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int visible,
                              int enabled) {
    return m_paintManager.CreateControl(0, this, className, id, rect, title, visible, enabled);
}

MControl* MenuWnd::CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int visible,
                                 int enabled) {
    // Differs from CreateArea only in the leading 1, which MakeEntry passes too.
    return m_paintManager.CreateControl(1, this, className, id, rect, title, visible, enabled);
}

MControl* MenuWnd::GetControl(UINT id) { return m_paintManager.GetControl(id); }

} // namespace Pelk
