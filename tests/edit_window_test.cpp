// The lists' in-place editor on a real dialog: where it lies over its owner,
// the typed text becoming the owner's title (code 26 per change), number-only
// input and the text limit, Enter ending the edit while focus loss does not,
// the colour answers, the font, the screen popup over a layered window, and
// the editor freeing itself with its window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CEditWindow.h"
#include "LabelControl.h"
#include "PelkMessages.h"
#include "ProbeDialog.h"
#include "ScopedControlClass.h"

namespace {

// The owner: a text control that logs the focus changes it is asked for.
class EditOwner : public LabelControl {
public:
    EditOwner(Pelk::MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible)
        : LabelControl(parent, id, rect, title, visible) {}
    // The focus value is logged before the call goes on to LabelControl, so a test sees the
    // request whatever the base class answers.
    int SetControlFocus(int focus) override {
        focusCalls.push_back(focus);
        return LabelControl::SetControlFocus(focus);
    }
    std::vector<int> focusCalls;
};

// Shared by the tests of the process; a test that reads it sets it to 0 first, because the editors
// of earlier tests have already been counted.
int g_editorsDeleted = 0;

// Counts destructions, since a test cannot look at an editor that has deleted itself. The base
// destructor is virtual, so deletion through a CEditWindow pointer is counted as well.
class CountedEditor : public Pelk::CEditWindow {
public:
    ~CountedEditor() override { ++g_editorsDeleted; }
};

// 200 wide and 32 high at (10, 100). The left and top differ from zero and from each other, so a
// rectangle worked out without the owner's offset, or with the axes exchanged, does not match.
const CRect kOwnerRect(10, 100, 210, 132);

// The dialog makes the owner, Show makes the editor, and the editor belongs to its own window from
// then on. The fixture holds only raw pointers to the owner and the editor and deletes neither.
class EditWindowTest : public testing::Test {
protected:
    // Returns void because ASSERT_NE needs a plain return. It can be called again within a test
    // once the dialog has been reset.
    void Open(bool layered = false) {
        dialog = std::make_unique<ProbeDialog>(layered);
        // The cast gives null unless ownerClass has made L"MText" build an EditOwner, so this also
        // checks the registration. The title starts out empty.
        owner = dynamic_cast<EditOwner*>(dialog->Make(L"MText", 300, kOwnerRect, L""));
        ASSERT_NE(owner, nullptr);
        owner->SetFont(L"Tahoma", 14, Gdiplus::FontStyleRegular);
    }
    // Makes the editor the way a list does and puts it over the owner.
    Pelk::CEditWindow* Show(CRect rect = CRect(), Pelk::CEditWindow* editor = nullptr) {
        // Allocated with new and never deleted here: the editor frees itself when its window is
        // destroyed. Pass an editor of your own to set its fields before ShowEdit runs.
        if (!editor) editor = new CountedEditor;
        slot = editor;
        editor->ShowEdit(owner, rect);
        // Gives the editor the address of slot, not its value, so that it can set the fixture's
        // pointer to null when it goes away. Without this line EditHandle would follow a dangling
        // pointer after the window's end.
        editor->m_ownerSlot = &slot;
        dialog->Pump();
        return editor;
    }
    // Null once the editor has cleared slot, so it may be asked after the window is gone.
    HWND EditHandle() const { return slot ? slot->GetSafeHwnd() : nullptr; }
    void Type(const std::wstring& text) {
        // Sent straight to the edit control, one message per character with a repeat count of 1,
        // so no keyboard layout or key translation is involved. The Pump afterwards handles
        // whatever the changes have posted.
        for (wchar_t ch : text) ::SendMessageW(EditHandle(), WM_CHAR, ch, 1);
        dialog->Pump();
    }
    std::wstring EditText() const {
        // Zeroed, so a failed read gives an empty string. Texts longer than 63 characters would be
        // cut.
        wchar_t buffer[64] = {};
        ::GetWindowTextW(EditHandle(), buffer, 64);
        return buffer;
    }
    CRect RectInDialog(HWND window) const {
        CRect rect;
        ::GetWindowRect(window, &rect);
        ::MapWindowPoints(nullptr, dialog->Handle(), reinterpret_cast<POINT*>(&rect), 2);
        // Mapped from the screen as two points, so a child window and a popup are compared in the
        // same client coordinates.
        return rect;
    }
    int TextChanges() const {
        int count = 0;
        // The comparison adds 1 or 0. The count covers the whole log since it was last cleared,
        // not just the latest Type call.
        for (const auto& event : dialog->Notifications(300)) count += event.code == Pelk::NOTIFY_TEXT_CHANGED;
        return count;
    }
    void TearDown() override {
        // Done here rather than left to the member destructors: slot is declared after dialog, and
        // an editor still open writes to it while the dialog is being destroyed.
        dialog.reset();
    }

    // Declared before dialog, so the class is registered before a dialog can ask for it and is
    // still there after the dialog has gone.
    ScopedControlClass<EditOwner, Pelk::ConstructorForm::TitleVisible> ownerClass{L"MText"};
    std::unique_ptr<ProbeDialog> dialog;
    EditOwner* owner = nullptr;
    // Where the owner keeps its editor, cleared by the editor.
    Pelk::CEditWindow* slot = nullptr;
};

TEST_F(EditWindowTest, EmptyRectIsOneCentredLineOfTheOwnersFontSize) {
    Open();
    Show();
    ASSERT_NE(EditHandle(), nullptr);
    // 6 pixels are taken off the left and right: 10 + 6 = 16 and 210 - 6 = 204. The height is the
    // font size plus 2, 14 + 2 = 16, and the remaining 32 - 16 is halved, so the top is 100 + 8 =
    // 108.
    EXPECT_EQ(RectInDialog(EditHandle()), CRect(16, 108, 204, 124));
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(EditHandle(), GWL_STYLE));
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & ES_AUTOHSCROLL);
    EXPECT_TRUE(::IsWindowVisible(EditHandle()));
    EXPECT_EQ(::GetFocus(), EditHandle());
    wchar_t className[32] = {};
    ::GetClassNameW(EditHandle(), className, 32);
    EXPECT_STREQ(className, L"ZdEditWindow");
    // A given rectangle is taken as it is.
    EXPECT_EQ(Pelk::CEditWindow::LineRect(CRect(0, 0, 100, 40), 16), CRect(6, 11, 94, 29));
}

TEST_F(EditWindowTest, TypingMakesTheTextTheOwnersTitleWithOneNotificationPerChange) {
    Open();
    owner->SetTitle(L"old");
    Show(CRect(20, 100, 200, 124));
    EXPECT_EQ(EditText(), L"old");
    EXPECT_EQ(TextChanges(), 0) << "putting the title in is no change";
    Type(L"ab");
    EXPECT_EQ(EditText(), L"ab") << "typing replaced the selected title";
    EXPECT_STREQ(owner->GetTitle().GetString(), L"ab");
    // One per accepted character; the first one replaces "old" and inserts "a" as a single change.
    EXPECT_EQ(TextChanges(), 2);
    EXPECT_FALSE(dialog->Repaints(300).empty());

    // Text equal to the owner's title is no change.
    dialog->ClearLog();
    ::SetWindowTextW(EditHandle(), L"ab");
    dialog->Pump();
    EXPECT_EQ(TextChanges(), 0);
    // Text set by the list counts as a change.
    ::SetWindowTextW(EditHandle(), L"set");
    dialog->Pump();
    EXPECT_STREQ(owner->GetTitle().GetString(), L"set");
    // Three characters set in one call are one change.
    EXPECT_EQ(TextChanges(), 1);
}

TEST_F(EditWindowTest, NumberOnlyRefusesLettersAndTheLimitRefusesTheSixthCharacter) {
    Open();
    auto* editor = new CountedEditor;
    editor->m_numberOnly = 1;
    editor->m_textLimit = 5;
    Show(CRect(), editor);
    // The letter is dropped without ending the input, so the 2 after it still arrives.
    Type(L"1a2");
    EXPECT_EQ(EditText(), L"12");
    Type(L"3456");
    EXPECT_EQ(EditText(), L"12345");
    EXPECT_STREQ(owner->GetTitle().GetString(), L"12345");
    // Seven characters were sent, but the refused "a" and "6" notify nobody.
    EXPECT_EQ(TextChanges(), 5);
}

TEST_F(EditWindowTest, DefaultLimitIsTenCharacters) {
    Open();
    Show();
    Type(L"abcdefghijkl");
    EXPECT_EQ(EditText(), L"abcdefghij");
}

TEST_F(EditWindowTest, EnterEndsTheEditThroughTheOwnerAndFocusLossDoesNot) {
    Open();
    Show();
    ::SendMessageW(EditHandle(), WM_KILLFOCUS, 0, 0);
    ::SetFocus(dialog->Handle());
    dialog->Pump();
    // Both a bare WM_KILLFOCUS and a real move of the focus to the dialog have happened by now,
    // and neither may reach SetControlFocus.
    EXPECT_TRUE(owner->focusCalls.empty());
    EXPECT_TRUE(::IsWindowVisible(EditHandle()));

    ::SetFocus(EditHandle());
    ::PostMessageW(EditHandle(), WM_KEYDOWN, VK_RETURN, 1);
    // The key was posted, not sent, so it passes through the message loop here before the editor
    // sees it.
    dialog->Pump();
    ASSERT_EQ(owner->focusCalls.size(), 1u);
    EXPECT_EQ(owner->focusCalls[0], 0);
}

TEST_F(EditWindowTest, AnswersTheColourRequestsWithItsBrushAndTextColour) {
    Open();
    auto* editor = new CountedEditor;
    editor->m_textColor = 0xFF123456; // only the low 24 bits count
    editor->m_backgroundColor = RGB(200, 10, 20);
    Show(CRect(), editor);
    HDC dc = ::GetDC(EditHandle());
    // An edit control asks with the static message instead when it is disabled or read-only, so
    // both must give the same answer. The background mode is put back to opaque in each round,
    // which shows that each request sets it anew.
    for (UINT request : {Pelk::PELK_WM_REFLECTED_CTLCOLOREDIT, Pelk::PELK_WM_REFLECTED_CTLCOLORSTATIC}) {
        ::SetBkMode(dc, OPAQUE);
        auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(EditHandle(), request, reinterpret_cast<WPARAM>(dc),
                                                            reinterpret_cast<LPARAM>(EditHandle())));
        ASSERT_NE(brush, nullptr);
        LOGBRUSH info{};
        ::GetObjectW(brush, sizeof(info), &info);
        // The brush is read back through its LOGBRUSH, which checks its colour and not merely that
        // there is a brush.
        EXPECT_EQ(info.lbColor, RGB(200, 10, 20));
        EXPECT_EQ(::GetTextColor(dc), 0x123456u);
        EXPECT_EQ(::GetBkMode(dc), TRANSPARENT);
    }
    // The system asks through the dialog, whose paint manager reflects it.
    auto viaDialog = ::SendMessageW(dialog->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                    reinterpret_cast<LPARAM>(EditHandle()));
    EXPECT_NE(viaDialog, 0);
    ::ReleaseDC(EditHandle(), dc);
}

TEST_F(EditWindowTest, BackgroundMinusOneLeavesTheColoursToTheSystem) {
    Open();
    auto* editor = new CountedEditor;
    // All bits set means no colour of its own. The text colour put into the DC below is a marker
    // that must survive both requests.
    editor->m_backgroundColor = 0xFFFFFFFF;
    Show(CRect(), editor);
    HDC dc = ::GetDC(EditHandle());
    ::SetTextColor(dc, RGB(1, 2, 3));
    // 0 means no brush was supplied.
    EXPECT_EQ(::SendMessageW(EditHandle(), Pelk::PELK_WM_REFLECTED_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0), 0);
    EXPECT_EQ(::SendMessageW(EditHandle(), Pelk::PELK_WM_REFLECTED_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0), 0);
    EXPECT_EQ(::GetTextColor(dc), RGB(1, 2, 3));
    ::ReleaseDC(EditHandle(), dc);
}

TEST_F(EditWindowTest, FontTakesTheOwnersFaceSizeAndStyle) {
    Open();
    // lfFaceName holds 32 characters including the terminator, so a name of 40 must be cut to 31
    // and still be terminated.
    const std::wstring longFace(40, L'F');
    owner->SetFont(longFace.c_str(), 14, static_cast<Gdiplus::FontStyle>(Gdiplus::FontStyleBold |
                                                                         Gdiplus::FontStyleItalic |
                                                                         Gdiplus::FontStyleUnderline));
    auto* editor = Show();
    LOGFONTW font{};
    ASSERT_NE(::GetObjectW(editor->GetEditFont(), sizeof(font), &font), 0);
    // The owner's size of 14 comes out as a height of 20, so the two values are not
    // interchangeable.
    EXPECT_EQ(font.lfHeight, 20);
    EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(31, L'F'));
    EXPECT_TRUE(font.lfItalic);
    EXPECT_TRUE(font.lfUnderline);
    EXPECT_GE(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(editor->GetEditFont(), editor->GetEditFont()) << "made once";
    // The control must use the very handle the editor hands out, not a second font of the same
    // look.
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(EditHandle(), WM_GETFONT, 0, 0)), editor->GetEditFont());
}

TEST_F(EditWindowTest, AlignmentAndPasswordStyles) {
    Open();
    // Alignment 1 on the owner becomes ES_CENTER on the editor. It is set before Show because the
    // style is read from the owner when the editor opens.
    owner->SetAlignment(1);
    auto* editor = new CountedEditor;
    editor->m_password = 1;
    editor->m_passwordChar = 0x25CF;
    Show(CRect(), editor);
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(EditHandle(), GWL_STYLE));
    EXPECT_TRUE(style & ES_CENTER);
    EXPECT_TRUE(style & ES_PASSWORD);
    // The character does not fit in one byte, so this fails if it is narrowed on the way to the
    // control.
    EXPECT_EQ(::SendMessageW(EditHandle(), EM_GETPASSWORDCHAR, 0, 0), 0x25CF);
}

TEST_F(EditWindowTest, OverALayeredWindowItIsAScreenPopup) {
    Open(true);
    Show();
    ASSERT_NE(EditHandle(), nullptr);
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(EditHandle(), GWL_STYLE));
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CHILD);
    // The same place as for the child window: the popup is positioned on the screen, and
    // RectInDialog maps that back.
    EXPECT_EQ(RectInDialog(EditHandle()), CRect(16, 108, 204, 124));
    // A popup has no parent to be clipped by or moved with, but its owner window keeps it above
    // the dialog and destroys it along with itself.
    EXPECT_EQ(::GetWindow(EditHandle(), GW_OWNER), dialog->Handle());
    // Its notifications still reach it through the owner's paint manager.
    Type(L"xy");
    EXPECT_STREQ(owner->GetTitle().GetString(), L"xy");
    EXPECT_EQ(TextChanges(), 2);
    EXPECT_EQ(::SendMessageW(EditHandle(), WM_PRINT, 0, PRF_CLIENT), 0);
}

TEST_F(EditWindowTest, DestroyedWithTheWindowItClearsTheOwnersPointerAndFreesItself) {
    for (bool layered : {false, true}) {
        SCOPED_TRACE(layered ? "layered" : "plain");
        Open(layered);
        // Each pass counts from zero, so an editor left over from the plain pass cannot hide one
        // missing in the layered pass.
        g_editorsDeleted = 0;
        Show();
        ASSERT_NE(slot, nullptr);
        // Hidden and shown again by the list any number of times.
        ::ShowWindow(EditHandle(), SW_HIDE);
        ::ShowWindow(EditHandle(), SW_SHOW);
        ::DestroyWindow(dialog->Handle());
        EXPECT_EQ(slot, nullptr);
        // Checked before dialog.reset(), so the deletion must come from the destruction of the
        // window. Exactly 1 also rules out that hiding the editor had already freed it.
        EXPECT_EQ(g_editorsDeleted, 1);
        dialog.reset();
    }
}

} // namespace
