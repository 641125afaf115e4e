/*
 * Runs a combo box's popup: InitUI creates the list, OnMessage passes a picked row to the box and
 * closes the window, and OnDestroy reports the closing. Retire cuts the tie to the box and lets
 * the object outlive it until OnDestroyMessage deletes it.
 */
#include "CComboBoxWnd.h"

#include "CComboBoxList.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kBackCorner = 6;
constexpr int kListSideInset = 3;
constexpr int kListEndInset = 6;

} // namespace

CComboBoxWnd::CComboBoxWnd() {
    m_paintManager.SetBackColor(0x130D09, 0xFDA810);
}

CComboBoxWnd::~CComboBoxWnd() = default;

void CComboBoxWnd::InitUI(CRect client) {
    m_paintManager.SetLayeredWindow(1);
    CRect place(client.left + kListSideInset, client.top + kListEndInset, client.right - kListSideInset,
                client.bottom - kListEndInset);
    // Stays null if the created control is not a CComboBoxList; the methods that use the list
    // check for that.
    m_list = dynamic_cast<CComboBoxList*>(
        m_paintManager.CreateControl(1, this, L"CComboBoxList", kListId, place, L"", 1, 1));
}

LRESULT CComboBoxWnd::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    if (id != kListId || code != NOTIFY_CLICKED) return 0;
    // The pick is reported before the window closes, so the box hears of it ahead of the closing
    // code. The handler may retire this window, but with the window still alive the object remains
    // valid for CloseWindow.
    if (MControl* parent = ParentControl()) parent->OnMessage(0, NOTIFY_CLICKED, wParam, lParam);
    CloseWindow();
    return 1;
}

int CComboBoxWnd::OnDestroy() {
    if (MControl* parent = ParentControl()) parent->OnMessage(0, NOTIFY_DROPDOWN_CLOSED, 0, 0);
    return 0;
}

void CComboBoxWnd::OnDestroyMessage(HWND) {
    // Last: the window procedure touches nothing of the object after this.
    if (m_retired) delete this;
}

void CComboBoxWnd::Retire() {
    // Comes first, so that OnDestroy, which may run later, no longer calls a box that is gone.
    SetParent(nullptr);
    if (!IsLive()) {
        delete this;
        return;
    }
    // Must be set before the close is posted or the window destroyed, since OnDestroyMessage
    // deletes the object only when it finds this flag.
    m_retired = true;
    ::ShowWindow(m_hWnd, SW_HIDE);
    if (!PostMessageW(WM_CLOSE, 0, 0)) {
        // A window whose queue is gone: nothing of it can be dispatching.
        DestroyWindow();
    }
}

int CComboBoxWnd::LoadBKImage(const wchar_t* file) {
    m_paintManager.SetBackMode(BACK_MODE_FRAME, kBackCorner);
    return m_paintManager.LoadBKImage(CString(file ? file : L""));
}

int CComboBoxWnd::LoadBKImage(UINT resourceId, CString type) {
    m_paintManager.SetBackMode(BACK_MODE_FRAME, kBackCorner);
    return m_paintManager.LoadBKImage(resourceId, type);
}

int CComboBoxWnd::AddItem(const wchar_t* text, LONG data, const wchar_t* icon, Gdiplus::Color colour) {
    return m_list ? m_list->AddItem(text, data, icon, colour) : -1;
}

void CComboBoxWnd::UpdateList() {
    if (m_list && m_list->IsVisible()) {
        // Asks for a re-render (flag 1) of the list's area; a hidden list is skipped.
        if (MObject* parent = m_list->GetParantObject()) parent->OnControlUpdate(m_list->GetRect(), 1, m_list);
    }
}

void CComboBoxWnd::SetTextColor(Gdiplus::Color colour) {
    if (m_list) m_list->SetTextColor(colour);
}

} // namespace Pelk
