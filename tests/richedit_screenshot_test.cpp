// The rich edit family drawn with the program's skin set, for a person to
// look at: a multi-line edit with more text than fits (and its bar), an empty
// one with its tip, the single-line field, the logon field before and after
// typing, the spin edit, and an edit with its self-drawn caret on a layered
// window.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "CLogonEdit.h"
#include "CSpinButton.h"
#include "ClientPixels.h"
#include "ControlFactory.h"
#include "MEditEx.h"
#include "MRichEdit.h"
#include "PaintManager.h"
#include "ProbeDialog.h"

namespace {

constexpr COLORREF kBack = RGB(0x17, 0x1A, 0x21);

// Has the signature the factory expects of a maker, so it can stand in the table row of another
// class.
Pelk::MControl* MakeLogon(Pelk::MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                          int enabled) {
    return new Pelk::CLogonEdit(parent, id, rect, title, visible, enabled);
}

// Makes a logon edit through the factory row of the plain rich edit, so that it passes through the
// dialog's normal creation path. The result is null if the created control is not a logon edit.
Pelk::CLogonEdit* MakeLogonEdit(ProbeDialog& dialog, UINT id, CRect rect, const wchar_t* label) {
    // Register hands back the maker it replaces, which is needed to put the row right afterwards.
    auto previous = Pelk::ControlFactory::Register(L"MRichEdit", Pelk::ConstructorForm::TitleVisibleEnabled,
                                                   &MakeLogon);
    auto* logon = dynamic_cast<Pelk::CLogonEdit*>(dialog.Make(L"MRichEdit", id, rect, label));
    // Restored before returning; otherwise each later MRichEdit of the process would be built as a
    // logon edit.
    Pelk::ControlFactory::Register(L"MRichEdit", Pelk::ConstructorForm::TitleVisibleEnabled, previous);
    return logon;
}

TEST(RichEditScreenshot, TheFamilyWithTheSkinSet) {
    ProbeDialog dialog;
    dialog.Manager().SetBackColor(kBack, kBack);
    ::SetForegroundWindow(dialog.Handle());
    ::SetFocus(dialog.Handle());

    auto* full = dialog.MakeAs<Pelk::MRichEdit>(L"MRichEdit", 10, CRect(20, 20, 380, 120));
    ASSERT_NE(full, nullptr);
    ASSERT_NE(full->GetTextHost(), nullptr);
    full->SetImage(L"img_edit.png", 4);
    full->SetTextColor(Gdiplus::Color(0xFFE6E6E6));
    std::wstring text;
    // Twelve paragraphs, ended by a carriage return, are more than an edit 100 pixels high can
    // show, which is what brings up the scroll bar checked below.
    for (int i = 1; i <= 12; ++i) text += L"Macro step " + std::to_wstring(i) + L": press and hold the key\r";
    full->SetControlTitle(text.c_str());

    // The title given at creation serves as the tip of an empty edit; the text itself is set
    // through SetControlTitle, which is not called here.
    auto* tip = dialog.MakeAs<Pelk::MRichEdit>(L"MRichEdit", 11, CRect(400, 20, 780, 120), L"Describe the profile");
    tip->SetImage(L"img_edit.png", 4);

    auto* single = dialog.MakeAs<Pelk::MEditEx>(L"MEditEx", 12, CRect(20, 150, 380, 190), L"Profile name");
    single->SetImage(L"img_edit.png", 4);
    auto* typed = dialog.MakeAs<Pelk::MEditEx>(L"MEditEx", 13, CRect(400, 150, 780, 190));
    typed->SetImage(L"img_edit.png", 4);
    typed->SetTextColor(Gdiplus::Color(0xFFE6E6E6));
    typed->SetControlTitle(L"Gaming profile");

    auto* logonEmpty = MakeLogonEdit(dialog, 14, CRect(20, 220, 380, 270), L"User name");
    ASSERT_NE(logonEmpty, nullptr);
    logonEmpty->SetIconImage(L"icon/icon_circle.png", 2);
    auto* logonTyped = MakeLogonEdit(dialog, 15, CRect(400, 220, 780, 270), L"User name");
    logonTyped->SetIconImage(L"icon/icon_circle.png", 2);
    logonTyped->SetTextColor(Gdiplus::Color(0xFFE6E6E6));
    logonTyped->SetControlTitle(L"kestrel");

    auto* spin = dialog.MakeAs<Pelk::CSpinButton>(L"CSpinButton", 16, CRect(20, 300, 120, 330));
    ASSERT_NE(spin, nullptr);
    spin->SetImage(L"img_edit.png", 4);
    spin->SetTextColor(Gdiplus::Color(0xFFE6E6E6));
    spin->SetCurValue(42);

    // Lets the paint messages run, so that the pixels read next include the texts set above.
    dialog.Pump();
    const ClientPixels shown = ClientPixels::Read(dialog.Handle());
    EXPECT_FALSE(shown.SaveForTest().empty());
    EXPECT_EQ(full->GetScrollVertical()->IsVisible(), 1);
    // Text is drawn in every field that has some, and nothing of it in the padding.
    for (Pelk::MRichEdit* edit : {static_cast<Pelk::MRichEdit*>(full), static_cast<Pelk::MRichEdit*>(typed),
                                  static_cast<Pelk::MRichEdit*>(spin)}) {
        const CRect area = edit->GetTextRect();
        // A point three pixels inside the lower left corner lies below the text area, so it gives
        // the bare skin colour that the other pixels are compared with.
        const DWORD skin = shown.At(edit->GetRect().left + 3, edit->GetRect().bottom - 3);
        EXPECT_GT(shown.CountOther(area, skin, 40), 0) << edit->GetControlID();
        // A strip two pixels high under the text. For the spin edit it covers x from 23 to 100 and
        // y from 326 to 328. It stops 20 pixels short of the right side, where the scroll bar and
        // the spin buttons lie.
        const CRect padding(edit->GetRect().left + 3, edit->GetRect().bottom - 4, edit->GetRect().right - 20,
                            edit->GetRect().bottom - 2);
        EXPECT_EQ(shown.CountOther(padding, skin, 40), 0) << edit->GetControlID();
    }
}

// The same edit on a layered window, where the paint manager draws the caret itself. The test
// checks that a small repaint for the caret does not wipe the text around it.
TEST(RichEditScreenshot, LayeredHostWithItsCaret) {
    ProbeDialog dialog(true);
    dialog.Manager().SetBackColor(kBack, kBack);
    ::SetForegroundWindow(dialog.Handle());
    ::SetFocus(dialog.Handle());
    auto* edit = dialog.MakeAs<Pelk::MRichEdit>(L"MRichEdit", 10, CRect(20, 20, 380, 120), L"Type a macro name");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->GetTextHost(), nullptr);
    edit->SetImage(L"img_edit.png", 4);
    edit->SetTextColor(Gdiplus::Color(0xFFE6E6E6));
    const CRect area = edit->GetTextRect();
    // The click gives the edit the focus; without it the characters posted next would not reach
    // its text.
    dialog.Click(area.left + 4, area.top + 6);
    for (const wchar_t* c = L"Layered"; *c; ++c) ::PostMessageW(dialog.Handle(), WM_CHAR, *c, 1);
    dialog.Pump();
    Pelk::PaintManager& manager = dialog.Manager();
    // If the caret is in its hidden phase, one caret tick shows it, so that the picture and the
    // phase check below see it.
    if (!manager.GetCaretPhase()) ::SendMessageW(dialog.Handle(), WM_TIMER, 6553, 0);
    dialog.Pump();
    const ClientPixels shown = ClientPixels::Read(dialog.Handle());
    EXPECT_FALSE(shown.SaveForTest().empty());
    EXPECT_STREQ(edit->GetControlTitle().GetString(), L"Layered");
    EXPECT_EQ(manager.GetCaretPhase(), 1);
    const CRect caret = manager.GetCaretRect();
    // The caret starts at the left of the text area, so a position further right means that it
    // followed the typed characters.
    EXPECT_GT(caret.left, area.left);
    // The last paint was the caret's small one: the text outside it still shows.
    const DWORD skin = shown.At(area.right - 3, area.bottom - 3);
    // The region ends two pixels before the caret, so the caret's own pixels cannot be taken for
    // text.
    EXPECT_GT(shown.CountOther(CRect(area.left, area.top, caret.left - 2, area.bottom), skin, 40), 0);
    EXPECT_GT(shown.Count(area, 0xE6E6E6, 60), 0) << "light glyphs, not transparent holes";
}

} // namespace
