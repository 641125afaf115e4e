/*
 * Shows the chosen row of a list in a skinned box and opens a separate window to choose another. A
 * left release sends the box its own request through OnMessage; OpenDropDown then builds a fresh
 * window and copies the rows into it, and a pick comes back through OnMessage, which selects the
 * row and tells the parent. m_title holds a copy of the selected row's text, guarded together with
 * the rows by m_itemLock; SetCurSel and SetItemText keep it in step. Both ask for the repaint
 * after the lock is released.
 */
#include "MComboBox.h"

#include <algorithm>

#include "ButtonDrawing.h"
#include "CComboBoxWnd.h"
#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"
#include "PelkMessages.h"
#include "WorkAreas.h"

namespace Pelk {
namespace {

constexpr int kFrames = 4;
constexpr int kOpenFrame = 2;
// The skin's nine-grid margins; the right one holds the arrow.
constexpr int kSkinLeft = 10;
constexpr int kSkinTop = 10;
constexpr int kSkinRight = 36;
constexpr int kSkinBottom = 10;
// The text lies 6 pixels in, and 30 short of the right edge (the arrow).
constexpr int kTextInset = 6;
constexpr int kTextRightInset = 30;
// Below the box the drop-down is a little narrower than the box and 2
// pixels down from it.
constexpr int kBelowGap = 2;
constexpr int kBelowLeftInset = 4;
constexpr int kBelowRightInset = 6;
constexpr DWORD kDropDownStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

} // namespace

MComboBox::MComboBox(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    m_alignment = 0;
    m_imageStates = kFrames;
    MControlFont::SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    // SetControlEnabled ignores an unchanged flag, so the first disabled look has to be set here.
    if (!enabled) m_state = ButtonDrawing::kDisabled;
    ResetTextRect();
}

MComboBox::~MComboBox() {
    // The drop-down may be dispatching the very pick whose handler removed
    // this box: it stops reporting here and goes when that has returned.
    CloseDropDown();
    CriticalSection::Guard guard(m_itemLock);
    m_items.clear();
}

// --- items ------------------------------------------------------------------------------

int MComboBox::AddItem(const wchar_t* text, LONG data, const wchar_t* icon, Gdiplus::Color colour) {
    return InsertItem(-1, text, data, icon, colour);
}

int MComboBox::InsertItem(int index, const wchar_t* text, LONG data, const wchar_t* icon, Gdiplus::Color colour) {
    // The row is built before the lock is taken, which keeps the locked part short; a rejected
    // index simply lets the unique_ptr free it.
    auto item = std::make_unique<ComboItem>();
    item->text = text ? text : L"";
    item->icon = icon ? icon : L"";
    item->colour = colour.GetValue();
    item->data = data;
    CriticalSection::Guard guard(m_itemLock);
    const int count = static_cast<int>(m_items.size());
    // With 3 rows, -1 to 2 pass and 3 is refused; with none, only -1 passes, so the first row has
    // to be appended.
    if (index < -1 || index > count - 1) return -1;
    if (index == -1 || m_items.empty()) {
        m_items.push_back(std::move(item));
    } else {
        m_items.insert(m_items.begin() + index, std::move(item));
    }
    // This is the last index, not the place of the new row: inserting at 0 into 3 rows returns 3.
    return static_cast<int>(m_items.size()) - 1;
}

int MComboBox::SetItemData(int index, LONG data) {
    CriticalSection::Guard guard(m_itemLock);
    // InRange reads the size of the row vector, so it is called with the lock held.
    if (!InRange(index)) return 0;
    m_items[index]->data = data;
    return 1;
}

LONG MComboBox::GetItemData(int index) {
    CriticalSection::Guard guard(m_itemLock);
    return InRange(index) ? m_items[index]->data : 0;
}

CString MComboBox::GetItemText(int index) {
    CriticalSection::Guard guard(m_itemLock);
    return InRange(index) ? m_items[index]->text : CString();
}

int MComboBox::SetItemText(int index, const wchar_t* text) {
    const CString newText = text ? text : L"";
    {
        CriticalSection::Guard guard(m_itemLock);
        if (!InRange(index)) return 0;
        // Equal text counts as success but skips the repaint.
        if (m_items[index]->text.Compare(newText) == 0) return 1;
        m_items[index]->text = newText;
        // The box draws m_title, not the row, so a renamed selected row has to be copied there as
        // well.
        if (index == m_selected) m_title = newText;
    }
    // The inner block has ended, so the parent is not called with the item lock held.
    Repaint(1);
    return 1;
}

int MComboBox::SetCurSel(int index) {
    {
        CriticalSection::Guard guard(m_itemLock);
        if (index < -1 || index >= static_cast<int>(m_items.size())) return 0;
        m_selected = index;
        // Index -1 clears the selection and empties the shown text; it must not reach the vector.
        m_title = index == -1 ? CString() : m_items[index]->text;
    }
    Repaint(1);
    return 1;
}

int MComboBox::GetCurSel() {
    CriticalSection::Guard guard(m_itemLock);
    return m_selected;
}

LONG MComboBox::GetCurData() {
    CriticalSection::Guard guard(m_itemLock);
    // The selection can lie past the end after DeleteItem, which leaves it alone: with row 2 of 3
    // selected and one row deleted, index 2 is out of range and the answer is 0.
    return InRange(m_selected) ? m_items[m_selected]->data : 0;
}

int MComboBox::DeleteItem(int index) {
    CriticalSection::Guard guard(m_itemLock);
    // Index -1 passes this check, deletes nothing and still returns 1.
    if (index < -1 || index >= static_cast<int>(m_items.size())) return 0;
    if (index >= 0) m_items.erase(m_items.begin() + index);
    return 1;
}

int MComboBox::DelAllItems() {
    {
        CriticalSection::Guard guard(m_itemLock);
        m_selected = -1;
        m_title.Empty();
        m_items.clear();
    }
    Repaint(1);
    return 1;
}

int MComboBox::FindData(LONG data) {
    CriticalSection::Guard guard(m_itemLock);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // With duplicate data the lowest row wins; SelectData inherits this.
        if (m_items[i]->data == data) return static_cast<int>(i);
    }
    return -1;
}

int MComboBox::SelectData(LONG data) {
    const int found = FindData(data);
    // Data that is not found returns 0 and leaves the selection as it was. FindData has released
    // the lock by now, and SetCurSel takes it again and checks the index anew.
    return found >= 0 ? SetCurSel(found) : 0;
}

int MComboBox::GetItemCount() {
    CriticalSection::Guard guard(m_itemLock);
    return static_cast<int>(m_items.size());
}

// --- settings -----------------------------------------------------------------------------

int MComboBox::SetBackImage(const wchar_t* file) {
    // Used the next time the drop-down opens, where a file name goes before a resource id; null
    // clears the name, so the resource gets its turn.
    m_backFile = file ? file : L"";
    return 1;
}

int MComboBox::SetBackImage(UINT resourceId, const wchar_t* type) {
    m_backResourceId = resourceId;
    m_backResourceType = type ? type : L"";
    return 1;
}

void MComboBox::SetScrollResID(UINT vertical, UINT horizontal) {
    // Only stored: OpenDropDown hands both ids to the next window, and one already open keeps what
    // it was given.
    m_scrollVerticalId = vertical;
    m_scrollHorizontalId = horizontal;
}

int MComboBox::SetShowModeMID(int left, int top, int right, int bottom) {
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
    Repaint(1);
    return 1;
}

void MComboBox::ResetTextRect() {
    if (m_rect.IsRectEmpty()) return;
    // The rectangle is relative to the box, not to the window: a box of 200 x 40 gives 6, 6, 170,
    // 34.
    m_textRect.SetRect(kTextInset, kTextInset, m_rect.Width() - kTextRightInset, m_rect.Height() - kTextInset);
}

void MComboBox::SetControlRect(CRect rect) {
    m_rect = rect;
    // A new place replaces a rectangle given to SetTextRect, so a caller with its own has to set
    // it again after moving the box. An empty place is stored but leaves the text rectangle alone.
    if (!rect.IsRectEmpty()) ResetTextRect();
}

// --- drawing --------------------------------------------------------------------------------

void MComboBox::Repaint(int flag) {
    if (m_visible && m_parent) m_parent->OnControlUpdate(m_rect, flag, this);
}

void MComboBox::SetControlTitle(const wchar_t* title) {
    CriticalSection::Guard guard(m_itemLock);
    // Changes the shown text only: the selection stays and no repaint is asked for.
    m_title = title ? title : L"";
}

CString MComboBox::GetControlTitle() {
    CriticalSection::Guard guard(m_itemLock);
    return m_title;
}

void MComboBox::DrawControl(HDC& hdc, CRect) {
    // A copy: a worker may select another item while the frames are drawn.
    const CString title = GetControlTitle();
    m_strip.Paint(hdc, kFrames, ShownFrame(), [&](Gdiplus::Graphics& graphics, int frame, const CRect& frameRect) {
        DrawFrame(graphics, frame, frameRect, title);
    });
}

void MComboBox::DrawFrame(Gdiplus::Graphics& graphics, int frame, const CRect& frameRect, const CString& title) {
    if (m_image && m_imageWidth > 0 && m_imageHeight > 0) {
        // The skin's frames lie side by side, so frame 2 of a skin with frames 50 wide is read
        // from x = 100.
        MRender::DrawImageFrameMID(graphics, m_image, frameRect, frame * m_imageWidth, 0, m_imageWidth, m_imageHeight,
                                   kSkinLeft, kSkinTop, kSkinRight, kSkinBottom);
    }
    if (title.IsEmpty()) return;
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    if (!font) return;
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(ButtonDrawing::kTextFlags);
    graphics.SetTextRenderingHint(m_renderingHint);
    // Only the horizontal extent comes from the text rectangle; the height is the whole frame's,
    // and the centred line alignment places the text in it. The frame's left is added because the
    // frames share one surface.
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(frameRect.left + m_textRect.left),
                             static_cast<Gdiplus::REAL>(frameRect.top),
                             static_cast<Gdiplus::REAL>(m_textRect.Width()),
                             static_cast<Gdiplus::REAL>(frameRect.Height()));
    Gdiplus::SolidBrush brush(frame == ButtonDrawing::kDisabled ? Gdiplus::Color(ButtonDrawing::kDisabledText)
                                                                : m_textColor);
    graphics.DrawString(title.GetString(), title.GetLength(), font.get(), box, &format, &brush);
}

// --- mouse --------------------------------------------------------------------------------------

void MComboBox::SetControlEnabled(int enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // An enabled box starts as normal even under the pointer; the next mouse move brings the hover
    // state.
    m_state = enabled ? ButtonDrawing::kNormal : ButtonDrawing::kDisabled;
    Repaint(0);
}

int MComboBox::OnControlMouseMove(UINT, CPoint point) {
    // A pressed box ignores moves, so dragging out of it keeps the pressed frame until the button
    // is released.
    if (!m_enabled || m_state == ButtonDrawing::kPressed) return 0;
    const int state = m_rect.PtInRect(point) ? ButtonDrawing::kHover : ButtonDrawing::kNormal;
    if (state == m_state) return 0;
    m_state = state;
    Repaint(0);
    return 1;
}

int MComboBox::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    if (m_state == ButtonDrawing::kPressed) return 0;
    m_state = ButtonDrawing::kPressed;
    // ShownFrame puts the open flag before the state, so the flag is cleared to let the state
    // decide the frame again.
    m_open = 0;
    Repaint(0);
    return 1;
}

int MComboBox::OnControlLButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const bool inside = m_rect.PtInRect(point) != 0;
    const int state = inside ? ButtonDrawing::kHover : ButtonDrawing::kNormal;
    const bool changed = state != m_state;
    m_state = state;
    if (changed) Repaint(0);
    // The open request does not depend on a change of state: a release inside opens the list even
    // when the box was already in the hover state, and counts as handled.
    if (inside) OnMessage(kOpenRequestId, NOTIFY_CLICKED, 0, 0);
    return changed || inside ? 1 : 0;
}

int MComboBox::OnControlKeyDown(UINT, UINT, UINT) {
    // The box has no key binding of its own.
    return 0;
}

// --- the drop-down --------------------------------------------------------------------------------

LRESULT MComboBox::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    // A click code has two sources. The box's own id asks for the list to open; any other id must
    // carry NOTIFY_FROM_DROPDOWN_LIST in lParam, with the picked row in wParam, or it is ignored.
    if (code == NOTIFY_CLICKED && id == kOpenRequestId) {
        OpenDropDown();
    } else if (code == NOTIFY_CLICKED) {
        if (lParam != NOTIFY_FROM_DROPDOWN_LIST) return 0;
        // The selection is made before the parent hears of it, so its handler already reads the
        // new row from GetCurSel and GetCurData.
        SetCurSel(static_cast<int>(wParam));
        if (m_parent) m_parent->OnBaseMessage(m_id, NOTIFY_CLICKED, wParam, 0);
        m_open = 0;
        Repaint(0);
    } else if (code == NOTIFY_DROPDOWN_CLOSED) {
        m_open = 0;
        Repaint(0);
    }
    return 0;
}

// With 3 rows the height is 3 x 30 + 12 = 102. A box at 100, 200, 300, 230 gives 104, 232, 294,
// 334 below it. If the work area ends at 300, that bottom of 334 does not fit, and the place
// becomes 100, 98, 300, 200: full width, with no gap to the box.
CRect MComboBox::DropDownRect(CRect screenRect, int rows, int workBottom) {
    const int height = rows * kRowHeight + kDropDownPadding;
    const int top = screenRect.bottom + kBelowGap;
    CRect below(screenRect.left + kBelowLeftInset, top, screenRect.right - kBelowRightInset, top + height);
    if (below.bottom <= workBottom) return below;
    return CRect(screenRect.left, screenRect.top - height, screenRect.right, screenRect.top);
}

void MComboBox::CloseDropDown() {
    if (!m_dropDown) return;
    m_dropDown->Retire();
    // The window is let go rather than deleted, as it may still be running a handler; with the
    // pointer cleared, no later call here reaches it.
    m_dropDown = nullptr;
}

void MComboBox::OpenDropDown() {
    HWND owner = m_manager ? m_manager->GetPaintWnd() : nullptr;
    // Without a manager or a paint window nothing opens, and the box is not marked open.
    if (!owner) return;
    // Limits only the height: every row is still added below. An empty list gives 0 rows and a
    // window 12 pixels high.
    const int rows = std::min(GetItemCount(), kMaxRows);
    // m_rect is in the paint window's client coordinates; a popup is placed in screen coordinates,
    // so both corners are converted first.
    CRect screen = m_rect;
    ::MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    // The monitor that holds the box, which need not be the primary one.
    const CRect work = WorkAreas::Current().WorkAreaOf(screen);
    const CRect place = DropDownRect(screen, rows, work.bottom);

    // Each opening starts from a new window, so the rows and look are always the current ones; the
    // earlier window has to be retired before its pointer is overwritten.
    CloseDropDown();
    m_dropDown = new CComboBoxWnd;
    m_dropDown->SetScrollResID(m_scrollVerticalId, m_scrollHorizontalId);
    m_dropDown->SetParent(this);
    m_dropDown->Create(owner, L"ComboWnd", kDropDownStyle, WS_EX_TOOLWINDOW, place);
    if (!m_backFile.IsEmpty()) {
        m_dropDown->LoadBKImage(m_backFile.GetString());
    } else if (m_backResourceId > 0) {
        m_dropDown->LoadBKImage(m_backResourceId, m_backResourceType);
    }
    {
        // Held over the whole copy, so a worker cannot add or remove rows halfway through the
        // loop.
        CriticalSection::Guard guard(m_itemLock);
        for (const auto& item : m_items) {
            m_dropDown->AddItem(item->text, item->data, item->icon, Gdiplus::Color(item->colour));
        }
    }
    m_dropDown->UpdateList();
    m_dropDown->SetTextColor(m_textColor);
    m_dropDown->ShowWindow(SW_SHOW);
    // Marked only once the window is up, so the early return above cannot leave the box on its
    // open frame.
    m_open = 1;
    Repaint(0);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MComboBox, VisibleEnabled)
