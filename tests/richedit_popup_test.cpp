// A rich edit on the library's layered popup window (the host a drop-down
// uses): typing, the self-drawn caret of its own paint manager and the text
// as the screen shows it.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "ClientPixels.h"
#include "MPopupWnd.h"
#include "MRichEdit.h"
#include "PaintManager.h"
#include "PelkMessages.h"
#include "ProbeDialog.h"

namespace {

// Builds its one control when the window asks for its content. The pointer stays null if the
// control cannot be made or has another type, and the test checks it after Create.
class EditPopup : public Pelk::MPopupWnd {
public:
    void InitUI(CRect) override {
        edit = dynamic_cast<Pelk::MRichEdit*>(CreateControl(L"MRichEdit", 10, CRect(10, 10, 290, 90), L"Find a key", 1, 1));
        if (!edit) return;
        edit->SetImage(L"img_edit.png", 4);
        edit->SetTextColor(Gdiplus::Color(0xFFE6E6E6));
    }
    Pelk::MRichEdit* edit = nullptr;
};

TEST(RichEditPopup, TypesAndBlinksOnALayeredPopup) {
    ProbeDialog dialog;
    auto popup = std::make_unique<EditPopup>();
    // The popup is told that it is layered before its window exists, and the window style passed
    // to Create has to agree with that.
    popup->SetLayeredWindow(1);
    HWND hwnd = popup->Create(dialog.Handle(), L"popup", WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, CRect(100, 120, 400, 220));
    ASSERT_NE(hwnd, nullptr);
    dialog.Pump();
    ::SetForegroundWindow(hwnd);
    ::SetFocus(hwnd);
    dialog.Pump();
    Pelk::MRichEdit* edit = popup->edit;
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->GetTextHost(), nullptr);
    Pelk::PaintManager& manager = *popup->GetPaintManager();
    EXPECT_EQ(manager.IsLayered(), 1);

    const CRect area = edit->GetTextRect();
    POINT at{area.left + 4, area.top + 6};
    // Mouse messages carry client coordinates but the cursor is placed in screen coordinates, so
    // the point is kept in both forms.
    POINT screen = at;
    ::ClientToScreen(hwnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    // The characters are posted behind the click and handled in that order, so the edit has the
    // focus when the first one arrives.
    for (const wchar_t* c = L"popup"; *c; ++c) ::PostMessageW(hwnd, WM_CHAR, *c, 1);
    dialog.Pump();
    EXPECT_STREQ(edit->GetControlTitle().GetString(), L"popup");
    EXPECT_EQ(edit->IsFocused(), 1);
    // The cast matters: the manager holds a pointer to the caret base, whose address may differ
    // from that of the edit itself.
    EXPECT_EQ(manager.GetCurrentCaretObject(), static_cast<Pelk::MCaretObject*>(edit));
    EXPECT_EQ(manager.IsCaretShown(), 1);
    const int phase = manager.GetCaretPhase();
    ::SendMessageW(hwnd, WM_TIMER, Pelk::PELK_TIMER_CARET, 0);
    EXPECT_NE(manager.GetCaretPhase(), phase);
    // One tick turns the phase over, so if the first tick hid the caret, a second brings it back
    // before the pixels are read.
    if (!manager.GetCaretPhase()) ::SendMessageW(hwnd, WM_TIMER, Pelk::PELK_TIMER_CARET, 0);
    const ClientPixels shown = ClientPixels::Read(hwnd);
    shown.SaveForTest();
    EXPECT_GT(shown.Count(area, 0xE6E6E6, 60), 0) << "the typed text shows on the layered popup";

    manager.SetFocusControl(nullptr);
    EXPECT_EQ(edit->IsFocused(), 0);
    EXPECT_EQ(manager.IsCaretShown(), 0);
    // The window goes first and its remaining messages are handled while the popup object still
    // exists; the object is freed last.
    popup->DestroyWindow();
    dialog.Pump();
    popup.reset();
}

} // namespace
