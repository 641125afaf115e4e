// The edit field and its native editor on a real dialog: where the editor
// opens, the notifications of opening, typing and closing, the colours the
// editor answers, the icon, the password look, the layered popup, and the
// editor's life across many fields removed and windows destroyed.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CEditWnd.h"
#include "ClientPixels.h"
#include "MDialog.h"
#include "MEdit.h"
#include "PaintManager.h"
#include "ProbeDialog.h"
#include "RealInput.h"
#include "TestSkins.h"

namespace {

constexpr DWORD kBack = 0x101418;
constexpr DWORD kTextGreen = 0x00FF00;
constexpr UINT kFieldId = 70;
constexpr UINT kOtherId = 71;
// The field is 200 wide and 32 high, with row 26 as its middle. The literal points and rectangles
// in the tests are worked out from it, so they must change with it.
const CRect kFieldRect(10, 10, 210, 42);

// The colour constants here are 0xRRGGBB, while a COLORREF keeps red in the low byte: kBack
// 0x101418 becomes 0x181410.
constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// Every "ZdEditWindow" of this process, top-level or child.
std::vector<HWND> EditWindows() {
    // Win32 enumeration takes plain function pointers, so the callbacks are static and reach the
    // list through the LPARAM. Returning TRUE keeps the enumeration going.
    struct Walk {
        std::vector<HWND> found;
        static BOOL CALLBACK Child(HWND window, LPARAM self) {
            if (ClassOf(window) == L"ZdEditWindow") reinterpret_cast<Walk*>(self)->found.push_back(window);
            return TRUE;
        }
        static BOOL CALLBACK Top(HWND window, LPARAM self) {
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            // Another process may have windows of the same class, and those must not be counted.
            if (process != ::GetCurrentProcessId()) return TRUE;
            // The top-level window is tested too, because a layered dialog's editor is a popup and
            // would not turn up among the children.
            Child(window, self);
            ::EnumChildWindows(window, &Walk::Child, self);
            return TRUE;
        }
    } walk;
    ::EnumWindows(&Walk::Top, reinterpret_cast<LPARAM>(&walk));
    return walk.found;
}

// Also notes the field's title at the moment each 26 arrives.
class TitleProbeDialog : public ProbeDialog {
public:
    using ProbeDialog::ProbeDialog;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
        // The title is taken before the base class handles the message, so it is what a listener
        // would read at that moment. GetTitleEx leaves the editor open, whereas GetControlTitle
        // would close it in the middle of typing. The id is not compared, so a 26 from another
        // control would be noted as well.
        if (code == 26 && field) titlesAtChange.push_back(field->GetTitleEx().GetString());
        return ProbeDialog::OnMessage(id, code, wParam, lParam);
    }
    // Borrowed from the dialog and set by MakeField for kFieldId. While it is null no titles are
    // noted.
    Pelk::MEdit* field = nullptr;
    std::vector<std::wstring> titlesAtChange;
};

class EditFieldTest : public testing::Test {
protected:
    // Tests start on a plain window; the layered test calls Open again to replace it.
    void SetUp() override { Open(false); }
    void TearDown() override { dialog.reset(); }

    void Open(bool layered) {
        // The old dialog goes before the new one is made. With the assignment alone, both would
        // exist for a while, along with any editors of the old one.
        dialog.reset();
        dialog = std::make_unique<TitleProbeDialog>(layered);
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
    }

    Pelk::MEdit* MakeField(UINT id = kFieldId, CRect rect = kFieldRect, const wchar_t* tip = L"Name") {
        auto* field = dialog->MakeAs<Pelk::MEdit>(L"MEdit", id, rect, tip);
        // Just the main field is watched for titles; fields with other ids leave the probe's
        // pointer as it is.
        if (field && id == kFieldId) dialog->field = field;
        return field;
    }

    // Gives the codes of one control in the order they arrived. In these tests 26 goes with
    // changed text, 29 with the editor closing, and 1 and 2 with a press and its release.
    std::vector<UINT> Codes(UINT id = kFieldId) const {
        std::vector<UINT> codes;
        for (const auto& event : dialog->Notifications(id)) codes.push_back(event.code);
        return codes;
    }

    // The editor's rectangle in the dialog's client coordinates.
    CRect ClientRectOf(HWND window) const {
        // A RECT is laid out as two POINTs, so one MapWindowPoints call with a count of 2 converts
        // both corners.
        RECT screen;
        ::GetWindowRect(window, &screen);
        ::MapWindowPoints(HWND_DESKTOP, dialog->Handle(), reinterpret_cast<POINT*>(&screen), 2);
        return CRect(screen.left, screen.top, screen.right, screen.bottom);
    }

    // Null means that the field has not made an editor. A closed editor is hidden but keeps its
    // handle, so whether it is open has to be asked with IsWindowVisible.
    HWND Editor(Pelk::MEdit* field) const {
        return field && field->GetEditWindow() ? field->GetEditWindow()->GetSafeHwnd() : nullptr;
    }

    std::unique_ptr<TitleProbeDialog> dialog;
};

TEST_F(EditFieldTest, PressOpensAChildEditorOverTheTextAndReusesIt) {
    Pelk::MEdit* field = MakeField();
    Pelk::MEdit* other = MakeField(kOtherId, CRect(10, 100, 210, 132));
    ASSERT_NE(nullptr, field);
    ASSERT_NE(nullptr, other);
    EXPECT_TRUE(EditWindows().empty()) << "no editor before the first edit";
    dialog->ClearLog();
    dialog->Press(100, 26);
    // The order counts: 30 comes before the press itself is reported as 1.
    EXPECT_EQ((std::vector<UINT>{30, 1}), Codes());
    HWND editor = Editor(field);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(L"ZdEditWindow", ClassOf(editor));
    EXPECT_TRUE(::IsWindowVisible(editor));
    EXPECT_EQ(dialog->Handle(), ::GetParent(editor));
    EXPECT_TRUE(::GetWindowLongW(editor, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(CRect(18, 19, 202, 33), ClientRectOf(editor));
    EXPECT_EQ(editor, ::GetFocus());
    LOGFONTW font{};
    ASSERT_NE(0, ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(editor, WM_GETFONT, 0, 0)),
                              sizeof(font), &font));
    // GetObjectW returns the face name that was asked for, not the font the mapper found, so this
    // spelling has to match the field's exactly.
    EXPECT_STREQ(L"Arail", font.lfFaceName);
    // A negative height asks for the character height without the internal leading.
    EXPECT_EQ(-14, font.lfHeight);
    dialog->Release(100, 26);

    dialog->ClearLog();
    dialog->Press(100, 116);
    // Closing hides the window without destroying it, which is what lets the later press find the
    // same handle.
    EXPECT_FALSE(::IsWindowVisible(editor)) << "a press on another control closes it";
    const std::vector<UINT> closed = Codes();
    EXPECT_FALSE(closed.empty());
    // How many times 29 is sent is left open, but no other code may be mixed in.
    for (UINT code : closed) EXPECT_EQ(29u, code);
    dialog->Release(100, 116);
    // The other field now edits with a window of its own: two in the process.
    EXPECT_EQ(2u, EditWindows().size());

    other->SetFontWidth(12);
    field->SetFontWidth(12);
    dialog->Press(100, 26);
    EXPECT_EQ(editor, Editor(field)) << "the same window again";
    EXPECT_TRUE(::IsWindowVisible(editor));
    // Centred again with the new height: 10 + (32 - 18) / 2 = 17, and 17 + 18 = 35.
    EXPECT_EQ(CRect(18, 17, 202, 35), ClientRectOf(editor)) << "a size-12 line is 18 high";
    dialog->Release(100, 26);
    EXPECT_EQ(2u, EditWindows().size());
}

TEST_F(EditFieldTest, TypingReachesTheTitleBeforeTheChangeIsReported) {
    Pelk::MEdit* field = MakeField();
    ASSERT_NE(nullptr, field);
    // The upper byte is alpha, so it is set to FF to make the colour opaque.
    field->SetTextColor(Gdiplus::Color(0xFF000000 | kTextGreen));
    dialog->Manager().SetFocusControl(field);
    HWND editor = Editor(field);
    ASSERT_NE(nullptr, editor);
    dialog->ClearLog();
    ::SendMessageW(editor, WM_CHAR, L'a', 1);
    dialog->Pump();
    EXPECT_EQ((std::vector<UINT>{26}), Codes());
    // The title already holds the new letter inside the notification, so a listener may read it
    // there.
    EXPECT_EQ((std::vector<std::wstring>{L"a"}), dialog->titlesAtChange);
    // Setting the same text again is no change.
    dialog->ClearLog();
    ::SetWindowTextW(editor, L"a");
    EXPECT_TRUE(Codes().empty());

    // With the editor hidden, the capture below shows the text as the field paints it, not as the
    // native window does.
    dialog->Manager().SetFocusControl(nullptr);
    EXPECT_FALSE(::IsWindowVisible(editor));
    const ClientPixels shown = dialog->Capture();
    shown.SaveForTest();
    const RECT text{18, 19, 202, 33};
    EXPECT_GT(shown.Count(text, kTextGreen, 60), 0) << "the text in its colour";
    EXPECT_EQ(0, shown.Count(text, 0x808080, 24)) << "not the grey tip";
}

TEST_F(EditFieldTest, TypedKeysThroughTheSystemQueueLandInTheEditor) {
    Pelk::MEdit* field = MakeField();
    ASSERT_NE(nullptr, field);
    ::SetForegroundWindow(dialog->Handle());
    // Real keystrokes go to the foreground window, so the activation gets time to settle before
    // any are sent.
    dialog->PumpFor(30);
    dialog->Manager().SetFocusControl(field);
    // Stops the test before any key is pressed if the editor lacks the keyboard; the keys would
    // otherwise land in whichever window has it.
    ASSERT_EQ(1, field->IsEditFocused());
    RealInput::Press('K');
    RealInput::Press('E');
    dialog->PumpFor(80);
    // The key codes are capitals, but without Shift they type small letters.
    EXPECT_EQ(L"ke", std::wstring(field->GetEditText().GetString()));
    EXPECT_EQ(L"ke", std::wstring(field->GetTitleEx().GetString()));
}

TEST_F(EditFieldTest, WithoutCharMessagesNothingIsTyped) {
    Pelk::MEdit* field = MakeField();
    ASSERT_NE(nullptr, field);
    field->EnableCharMessage(0);
    dialog->Manager().SetFocusControl(field);
    HWND editor = Editor(field);
    ASSERT_NE(nullptr, editor);
    dialog->ClearLog();
    // The 1 is the editor's answer for a character it swallows.
    EXPECT_EQ(1, ::SendMessageW(editor, WM_CHAR, L'a', 1));
    ::PostMessageW(editor, WM_KEYDOWN, 'B', 1);
    ::PostMessageW(editor, WM_KEYUP, 'B', 0xC0000001);
    // The posted keys test the second way in: a message loop can translate a key-down into a
    // WM_CHAR. They take effect no earlier than this pump.
    dialog->Pump();
    EXPECT_EQ(0, ::GetWindowTextLengthW(editor));
    EXPECT_TRUE(Codes().empty());
    EXPECT_TRUE(field->GetTitleEx().IsEmpty());
}

TEST_F(EditFieldTest, ReadingTheTitleClosesTheEditorButReadingTheTextDoesNot) {
    Pelk::MEdit* field = MakeField();
    ASSERT_NE(nullptr, field);
    dialog->Manager().SetFocusControl(field);
    HWND editor = Editor(field);
    ASSERT_NE(nullptr, editor);
    ::SetWindowTextW(editor, L"typed");
    dialog->ClearLog();
    // This has to be read before GetControlTitle, which closes the editor and so ends the state
    // being tested.
    EXPECT_EQ(L"typed", std::wstring(field->GetEditText().GetString()));
    EXPECT_TRUE(::IsWindowVisible(editor)) << "GetEditText leaves it open";
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(L"typed", std::wstring(field->GetControlTitle().GetString()));
    EXPECT_FALSE(::IsWindowVisible(editor));
    ASSERT_FALSE(Codes().empty());
    // Just the last code is fixed; the test allows others before it.
    EXPECT_EQ(29u, Codes().back());
    EXPECT_EQ(L"typed", std::wstring(field->GetEditText().GetString())) << "closed: the title";
}

TEST_F(EditFieldTest, TheEditorAsksItsHostForColoursAndGetsTheFieldsOnes) {
    Pelk::MEdit* field = MakeField();
    Pelk::MEdit* clear = MakeField(kOtherId, CRect(10, 100, 210, 132));
    ASSERT_NE(nullptr, field);
    ASSERT_NE(nullptr, clear);
    // This background value is what makes the manager answer 0 for this field further down.
    clear->SetEditBKColor(0xFFFFFFFF);
    dialog->Manager().SetFocusControl(field);
    // Moving the focus hides the first editor and opens the second. Both windows exist from here
    // on, and the hidden one can still be asked about.
    dialog->Manager().SetFocusControl(clear);
    HWND editor = Editor(field);
    HWND clearEditor = Editor(clear);
    ASSERT_NE(nullptr, editor);
    ASSERT_NE(nullptr, clearEditor);

    // The memory DC is marked with an unlikely text colour and an opaque background, so that any
    // change made by the handler shows up.
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SetTextColor(dc, RGB(1, 2, 3));
    ::SetBkMode(dc, OPAQUE);
    auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(dialog->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(editor)));
    ASSERT_NE(nullptr, brush);
    LOGBRUSH described{};
    ASSERT_NE(0, ::GetObjectW(brush, sizeof(described), &described));
    // A brush colour is a COLORREF, so this is red 0x06, green 0x18 and blue 0x35.
    EXPECT_EQ(0x00351806u, described.lbColor);
    EXPECT_EQ(RGB(255, 255, 255), ::GetTextColor(dc));
    EXPECT_EQ(TRANSPARENT, ::GetBkMode(dc));
    // An edit control asks with WM_CTLCOLORSTATIC when it is read-only or disabled. Getting the
    // same handle for both messages shows that no new brush is made for each request.
    EXPECT_EQ(brush, reinterpret_cast<HBRUSH>(::SendMessageW(
                         dialog->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(editor))))
        << "one brush, kept";

    ::SetTextColor(dc, RGB(1, 2, 3));
    ::SetBkMode(dc, OPAQUE);
    // The host's paint manager answers for the field; a 0 leaves the colours
    // to the window's default procedure.
    EXPECT_EQ(0, dialog->Manager().OnWindowMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                                   reinterpret_cast<LPARAM>(clearEditor)));
    EXPECT_EQ(RGB(1, 2, 3), ::GetTextColor(dc)) << "the DC untouched";
    EXPECT_EQ(OPAQUE, ::GetBkMode(dc));
    ::DeleteDC(dc);
}

TEST_F(EditFieldTest, IconPressClosesTheEditorAndReportsItsOwnCodes) {
    // Three frames of 16 by 16 in red, green and blue, so the colour on screen tells which frame
    // was drawn.
    const std::wstring icon = TestSkins::WriteStrip(L"editicon", 16, 16, {0xFF0000, 0x00FF00, 0x0000FF});
    Pelk::MEdit* field = MakeField();
    ASSERT_NE(nullptr, field);
    ASSERT_EQ(1, field->SetIconImage(icon.c_str(), 3));
    // The icon sits 9 from the field's right edge, from 185 to 201, and is centred in height: 10 +
    // (32 - 16) / 2 = 18.
    EXPECT_EQ(CRect(210 - 9 - 16, 18, 210 - 9, 34), field->GetIconRect());
    // A failed load also drops the icon that was there, which is why the good one is set again
    // afterwards.
    EXPECT_EQ(0, field->SetIconImage(L"no-such-icon.png", 3));
    EXPECT_TRUE(field->GetIconRect().IsRectEmpty());
    ASSERT_EQ(1, field->SetIconImage(icon.c_str(), 3));
    dialog->Manager().SetFocusControl(field);
    HWND editor = Editor(field);
    ASSERT_NE(nullptr, editor);
    // The text leaves room for the icon.
    EXPECT_EQ(202 - 16 - 6, ClientRectOf(editor).right);

    // The pointer goes to the middle of the icon before the log is cleared, so that what hovering
    // reports is not mixed with the press.
    dialog->MoveTo(193, 26);
    dialog->ClearLog();
    dialog->Press(193, 26);
    std::vector<UINT> pressed = Codes();
    // Makes front() and back() valid. The codes between the first and the last are left open.
    ASSERT_GE(pressed.size(), 2u);
    EXPECT_EQ(29u, pressed.front());
    EXPECT_EQ(9u, pressed.back());
    EXPECT_FALSE(::IsWindowVisible(editor));
    // State 2 selects the third frame, counted from 0, which is the blue one checked next.
    EXPECT_EQ(2, field->GetIconState());
    EXPECT_TRUE(dialog->Capture().IsNear(193, 26, 0x0000FF, 10)) << "the pressed icon frame";
    dialog->ClearLog();
    dialog->Release(193, 26);
    EXPECT_EQ((std::vector<UINT>{31, 2}), Codes());
    // The pointer is still over the icon after the release, so the state goes back to 1 and not to
    // 0.
    EXPECT_EQ(1, field->GetIconState());
    TestSkins::Remove(icon);
}

TEST_F(EditFieldTest, PasswordShowsOneDotPerCharacterAndMasksTheEditor) {
    Pelk::MEdit* field = MakeField();
    ASSERT_NE(nullptr, field);
    field->EnablePassWord(1);
    field->SetFontWidth(20);
    field->SetTitle(L"abcd");
    // Captured before the field gets the focus, so the dots are the field's own drawing and not
    // the editor's.
    ClientPixels shown = dialog->Capture();
    shown.SaveForTest();
    // Dots along the middle of the text: one run of white per character.
    const int row = 26;
    int runs = 0;
    bool inRun = false;
    for (int x = 18; x < 202; ++x) {
        const bool lit = shown.IsNear(x, row, 0xFFFFFF, 90);
        if (lit && !inRun) ++runs;
        inRun = lit;
    }
    EXPECT_EQ(4, runs);

    HDC dc = ::CreateCompatibleDC(nullptr);
    // The font belongs to the field, so it is selected out again before the DC is deleted. The
    // face found is printed and recorded but not tested, since it depends on the fonts installed.
    HGDIOBJ previous = ::SelectObject(dc, field->GetDefaultFont());
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    std::wcout << L"the mapper drew \"Arail\" with \"" << face << L"\"" << std::endl;
    RecordProperty("mapped_face", std::string(face, face + wcslen(face)));

    dialog->Manager().SetFocusControl(field);
    HWND editor = Editor(field);
    ASSERT_NE(nullptr, editor);
    // 0x25CF is the Unicode black circle, so the editor masks with a dot too.
    EXPECT_EQ(0x25CF, ::SendMessageW(editor, EM_GETPASSWORDCHAR, 0, 0));
    EXPECT_TRUE(::GetWindowLongW(editor, GWL_STYLE) & ES_PASSWORD);
}

TEST_F(EditFieldTest, AlignmentAndStylesReachTheEditor) {
    Pelk::MEdit* right = MakeField();
    Pelk::MEdit* digits = MakeField(kOtherId, CRect(10, 100, 210, 132));
    ASSERT_NE(nullptr, right);
    ASSERT_NE(nullptr, digits);
    // These settings are made before the first focus, so they must be remembered by the field and
    // applied when its editor is created.
    right->SetAlignment(2);
    digits->SetNumberOnly(1);
    digits->SetLimitText(3);
    dialog->Manager().SetFocusControl(right);
    dialog->Manager().SetFocusControl(digits);
    ASSERT_NE(nullptr, Editor(right));
    ASSERT_NE(nullptr, Editor(digits));
    EXPECT_TRUE(::GetWindowLongW(Editor(right), GWL_STYLE) & ES_RIGHT);
    EXPECT_TRUE(::GetWindowLongW(Editor(digits), GWL_STYLE) & ES_NUMBER);
    EXPECT_EQ(3, ::SendMessageW(Editor(digits), EM_GETLIMITTEXT, 0, 0));
    right->SetReadOnly(1);
    dialog->Manager().SetFocusControl(nullptr);
    // A fresh field is needed here: the two above already have an editor window, so Editor would
    // return a handle for them even while closed.
    auto* locked = MakeField(72, CRect(10, 200, 210, 232));
    locked->SetReadOnly(1);
    dialog->Manager().SetFocusControl(locked);
    EXPECT_EQ(nullptr, Editor(locked)) << "a read-only field never opens an editor";
    // The focus still takes the field to state 2, just without an editor.
    EXPECT_EQ(2, locked->GetState());
}

TEST_F(EditFieldTest, OnALayeredWindowTheEditorIsAPopupAtScreenPlace) {
    // Replaces the dialog from SetUp, so fields must be made after this call.
    Open(true);
    Pelk::MEdit* field = MakeField();
    ASSERT_NE(nullptr, field);
    dialog->Manager().SetFocusControl(field);
    HWND editor = Editor(field);
    ASSERT_NE(nullptr, editor);
    const LONG style = ::GetWindowLongW(editor, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CHILD);
    RECT screen;
    ::GetWindowRect(editor, &screen);
    const POINT origin = dialog->Screen(0, 0);
    // A popup is placed in screen coordinates, so the usual client rectangle is shifted by the
    // dialog's client origin.
    EXPECT_EQ(CRect(origin.x + 18, origin.y + 19, origin.x + 202, origin.y + 33),
              CRect(screen.left, screen.top, screen.right, screen.bottom));
    // Moved with its window, it opens at the new place.
    dialog->Manager().SetFocusControl(nullptr);
    ::SetWindowPos(dialog->Handle(), nullptr, 100, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog->Pump();
    // A popup does not travel with its owner as a child does, so the place has to be worked out
    // again at each opening. The handle from before the move is still the one in use.
    dialog->Manager().SetFocusControl(field);
    ::GetWindowRect(editor, &screen);
    const POINT moved = dialog->Screen(0, 0);
    EXPECT_EQ(moved.x + 18, screen.left);
    EXPECT_EQ(moved.y + 19, screen.top);
}

TEST_F(EditFieldTest, SpaceWhileFocusedPressesAndClicks) {
    Pelk::MEdit* field = MakeField();
    ASSERT_NE(nullptr, field);
    dialog->Key(VK_SPACE);
    EXPECT_TRUE(Codes().empty()) << "not focused";
    dialog->Manager().SetFocusControl(field);
    // Focusing reports codes of its own, so the log is cleared after it.
    dialog->ClearLog();
    ::SetFocus(dialog->Handle());
    dialog->Key(VK_SPACE);
    const std::vector<UINT> codes = Codes();
    ASSERT_GE(codes.size(), 2u);
    // Taking the keyboard from the editor may report codes first, so just the last two are
    // compared. The size check above makes end() - 2 valid.
    EXPECT_EQ((std::vector<UINT>{1, 2}), std::vector<UINT>(codes.end() - 2, codes.end()));
}

TEST_F(EditFieldTest, AMovedFieldDrawsItsTextAtTheNewPlaceAndADisabledOneStaysShut) {
    Pelk::MEdit* field = MakeField();
    ASSERT_NE(nullptr, field);
    field->SetTextColor(Gdiplus::Color(0xFF000000 | kTextGreen));
    field->SetTitle(L"moved");
    EXPECT_GT(dialog->Capture().Count(RECT{18, 19, 202, 33}, kTextGreen, 60), 0);
    // The field moves down by 290, so its text band moves from 19 to 33 down to 309 to 323.
    field->SetRect(CRect(10, 300, 210, 332));
    const ClientPixels moved = dialog->Capture();
    EXPECT_GT(moved.Count(RECT{18, 309, 202, 323}, kTextGreen, 60), 0) << "the text moved along";
    EXPECT_EQ(0, moved.Count(RECT{18, 19, 202, 33}, kTextGreen, 60));

    field->SetEnabled(0);
    // State 3 is the disabled one, which also selects the fourth frame of a skin.
    EXPECT_EQ(3, field->GetState());
    const ClientPixels disabled = dialog->Capture();
    EXPECT_EQ(0, disabled.Count(RECT{18, 309, 202, 323}, kTextGreen, 60)) << "grey while disabled";
    dialog->ClearLog();
    dialog->Press(100, 316);
    dialog->Release(100, 316);
    EXPECT_EQ(nullptr, Editor(field));
    EXPECT_TRUE(Codes().empty());
    // Tries the other way in: the press above went through the mouse, and this asks the field for
    // the focus directly.
    EXPECT_EQ(0, field->SetControlFocus(1)) << "a disabled field takes no focus";
    EXPECT_EQ(nullptr, Editor(field));
}

// A field made disabled shows the disabled frame of its skin from its
// first paint, before anything enables or disables it again.
TEST_F(EditFieldTest, AFieldCreatedDisabledShowsItsDisabledFrame) {
    // One colour for each state in order, so state 0 shows the first frame and state 3 the fourth.
    const std::vector<DWORD> frames = {0xC03030, 0x30C030, 0x3030C0, 0xA0A030};
    const std::wstring strip = TestSkins::WriteStrip(L"edit4", 60, 32, frames);
    ASSERT_FALSE(strip.empty());
    // The enabled field goes first as the comparison, showing that the strip and the sample point
    // work before the disabled one is judged.
    for (const int enabled : {1, 0}) {
        SCOPED_TRACE(enabled);
        auto* field = dialog->MakeAs<Pelk::MEdit>(L"MEdit", kFieldId + 10 + enabled, kFieldRect, L"", 1, enabled);
        ASSERT_NE(nullptr, field);
        ASSERT_EQ(1, field->SetImage(strip.c_str(), 4));
        field->UpdateControl(1, 0);
        const ClientPixels shown = dialog->Capture();
        const DWORD expected = enabled ? frames[0] : frames[3];
        // The sample point is near the left edge at half height, left of where text would start.
        EXPECT_TRUE(shown.IsNear(kFieldRect.left + 3, kFieldRect.top + 16, expected, 12))
            << std::hex << shown.At(kFieldRect.left + 3, kFieldRect.top + 16);
        EXPECT_EQ(enabled ? 0 : 3, field->GetState());
        // Both rounds use the same rectangle, so the first field must be gone before the second is
        // captured.
        dialog->Manager().RemoveControl(field);
        dialog->Pump();
    }
    TestSkins::Remove(strip);
}

// Disabled while its editor is open, the field closes the editor and keeps
// what was typed until then (typing reaches the title as it goes); keys
// typed afterwards reach nothing.
TEST_F(EditFieldTest, DisablingAFieldWithItsEditorOpenLeavesNothingTypable) {
    Pelk::MEdit* field = MakeField();
    ASSERT_NE(nullptr, field);
    field->SetTitle(L"keep");
    ::SetForegroundWindow(dialog->Handle());
    dialog->PumpFor(30);
    dialog->Manager().SetFocusControl(field);
    HWND editor = Editor(field);
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(1, field->IsEditFocused());
    RealInput::Press('X');
    dialog->PumpFor(50);
    // The letter lands after the existing text, so the caret starts at the end when the editor
    // opens.
    ASSERT_EQ(L"keepx", std::wstring(field->GetEditText().GetString()));

    field->SetEnabled(0);
    dialog->Pump();
    EXPECT_FALSE(::IsWindowVisible(editor));
    // Hiding is not enough: a hidden window can keep the keyboard focus and would go on receiving
    // keys.
    EXPECT_NE(editor, ::GetFocus()) << "the editor lost the keyboard";
    EXPECT_EQ(3, field->GetState());
    EXPECT_EQ(L"keepx", std::wstring(field->GetTitleEx().GetString()));
    RealInput::Press('Y');
    RealInput::Press('Z');
    dialog->PumpFor(50);
    EXPECT_EQ(L"keepx", std::wstring(field->GetTitleEx().GetString()));
    // The window is read directly, because GetEditText returns the title once the editor is closed
    // and would miss text that reached the hidden window.
    wchar_t typed[32] = {};
    ::GetWindowTextW(editor, typed, 32);
    EXPECT_EQ(std::wstring::npos, std::wstring(typed).find_first_of(L"yzYZ")) << "nothing reached the editor";
    // Enabled again, the field opens its editor on the kept text.
    field->SetEnabled(1);
    // Dropping the focus first makes the next call a real change of focus, which is what opens the
    // editor.
    dialog->Manager().SetFocusControl(nullptr);
    dialog->Manager().SetFocusControl(field);
    EXPECT_TRUE(::IsWindowVisible(editor));
    EXPECT_EQ(L"keepx", std::wstring(field->GetEditText().GetString()));
}

// A new font reaches an open editor before the old one is deleted: the
// editor never holds a deleted font.
TEST_F(EditFieldTest, ANewFontReachesTheOpenEditorBeforeTheOldOneGoes) {
    Pelk::MEdit* field = MakeField();
    ASSERT_NE(nullptr, field);
    dialog->Manager().SetFocusControl(field);
    HWND editor = Editor(field);
    ASSERT_NE(nullptr, editor);
    const HFONT before = reinterpret_cast<HFONT>(::SendMessageW(editor, WM_GETFONT, 0, 0));
    // The editor uses the field's own font handle and not a copy, so deleting that font too early
    // would leave the editor with a dead handle.
    ASSERT_EQ(field->GetDefaultFont(), before);
    field->SetEditFont(L"Tahoma", 20, 1, 0, 0);
    const HFONT after = reinterpret_cast<HFONT>(::SendMessageW(editor, WM_GETFONT, 0, 0));
    EXPECT_EQ(field->GetDefaultFont(), after);
    EXPECT_NE(before, after);
    // GetObjectType returns 0 for a deleted handle, so this shows that the new font is alive.
    EXPECT_EQ(static_cast<DWORD>(OBJ_FONT), ::GetObjectType(after));
    ::SendMessageW(editor, WM_CHAR, L'q', 1);
    ::UpdateWindow(editor);
    // By now the editor has been made to measure and paint with the new font, which the handle
    // comparison alone would not show.
    dialog->Pump();
    EXPECT_EQ(L"q", std::wstring(field->GetEditText().GetString()));
}

constexpr int kCycles = 200;

// Covers two ways for an editor to end: its field is removed while the dialog lives on, or the
// whole window is destroyed around it.
TEST_F(EditFieldTest, RemovedFieldsAndDestroyedWindowsLeaveNoEditor) {
    // Unsigned subtraction keeps the printed times right even if the tick counter wraps. They are
    // for information and set no limit.
    const DWORD start = ::GetTickCount();
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // The ids run from 100 to 106 and start over, so from the eighth cycle on each id is one
        // that a removed field had before.
        Pelk::MEdit* field = MakeField(100 + cycle % 7, kFieldRect);
        ASSERT_NE(nullptr, field);
        // The probe reads this pointer on each 26, so it must not refer to a field that is about
        // to be removed.
        dialog->field = nullptr;
        dialog->Manager().SetFocusControl(field);
        ASSERT_NE(nullptr, Editor(field));
        ::SendMessageW(Editor(field), WM_CHAR, L'x', 1);
        // Closing and opening once more means that the removal meets a reused editor and not a
        // newly made one.
        dialog->Manager().SetFocusControl(nullptr);
        dialog->Manager().SetFocusControl(field);
        // Removed while its editor is open.
        dialog->Manager().RemoveControl(field);
        dialog->Pump();
    }
    // The dialog is still alive here, so the editors are gone because their fields were removed
    // and not because their parent was.
    EXPECT_TRUE(EditWindows().empty());
    std::cout << "removal cycles: " << ::GetTickCount() - start << " ms" << std::endl;
    const DWORD windows = ::GetTickCount();
    // Windows that go with their editor open; unshown, so that the cycles
    // stay quick (the editor is made and focused all the same).
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        Pelk::MDialog host;
        // Even cycles use a plain window with a child editor, odd ones a layered window with a
        // popup editor.
        host.SetLayeredWindow(cycle % 2);
        ASSERT_NE(nullptr, host.Create(nullptr, L"edit host", WS_POPUP, cycle % 2 ? WS_EX_LAYERED : 0,
                                       CRect(40, 40, 440, 240)));
        // The cast gives null both when no control was made and when it is of another type.
        auto* field = dynamic_cast<Pelk::MEdit*>(host.CreateControl(L"MEdit", kFieldId, kFieldRect, L"", 1, 1));
        ASSERT_NE(nullptr, field);
        host.GetPaintManager()->SetFocusControl(field);
        ASSERT_NE(nullptr, Editor(field));
        ::SendMessageW(Editor(field), WM_CHAR, L'y', 1);
        // Destroyed explicitly while the host object still exists, so the check below sees what
        // DestroyWindow does and not what the host's destructor might clean up later.
        host.DestroyWindow();
        // Checked in each cycle, so a failure stops at the first one that leaves an editor and
        // names it.
        ASSERT_TRUE(EditWindows().empty()) << "cycle " << cycle;
    }
    std::cout << "window cycles: " << ::GetTickCount() - windows << " ms" << std::endl;
}

} // namespace
