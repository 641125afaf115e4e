// The keyboard picture on a real dialog, driven by window messages: what a
// click, a right click and a band report, the mode-103 toggle, the band's
// geometry, the tip popup, what each display mode draws, the light preview
// stepped by driven ticks, and the repaint rules (always a re-render; none
// for hover once ticked; only marks from other threads).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CKeyboardTips.h"
#include "ClientPixels.h"
#include "KeyboardCtrl.h"
#include "MPanel.h"
#include "PaintManager.h"
#include "ProbeDialog.h"
#include "ProbePanel.h"
#include "RealInput.h"
#include "ScopedControlClass.h"
#include "TestSkins.h"
#include "TickDriver.h"

namespace {

using Note = std::tuple<UINT, WPARAM, LPARAM>;

constexpr UINT kId = 50;
constexpr DWORD kBack = 0x101418;
constexpr DWORD kPicture = 0x606878;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kCyan = 0x00FFFF;
constexpr DWORD kBandGreen = 0x4CFF29;
constexpr DWORD kNoneBox = 0x007ACC;
// The control, and the picture centred at its top: 500 wide, picture 400
// wide, so the picture's origin is (150, 100) in the window.
const CRect kControl(100, 100, 600, 300);
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 150;
constexpr int kOriginX = 150;
constexpr int kOriginY = 100;

constexpr COLORREF Colorref(DWORD rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

struct KeyRow {
    const wchar_t* name;
    const wchar_t* description;
    unsigned long value;
    RECT rect; // picture coordinates
};

// Keys 4 pixels apart; the last one overlaps keys 3 and 4.
const std::vector<KeyRow> kKeys = {
    {L"Esc", L"Escape", 0x29, {10, 10, 50, 50}},   {L"F1", L"Function 1", 0x3A, {54, 10, 94, 50}},
    {L"F2", L"Function 2", 0x3B, {98, 10, 138, 50}}, {L"A", L"Letter A", 0x04, {10, 54, 50, 94}},
    {L"B", L"Letter B", 0x05, {54, 54, 94, 94}},    {L"Over", L"Overlapping", 0x06, {30, 54, 70, 94}},
};

// The key in window client terms.
CRect ClientKey(int index) {
    CRect rect(kKeys[static_cast<size_t>(index)].rect);
    rect.OffsetRect(kOriginX, kOriginY);
    return rect;
}

POINT Centre(int index) {
    const CRect rect = ClientKey(index);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

POINT Offset(POINT point, int dx, int dy) { return POINT{point.x + dx, point.y + dy}; }

// Between keys 0 and 1, inside the picture.
const POINT kGap{ClientKey(0).right + 2, Centre(0).y};
// In the window, outside the control.
const POINT kOutside{50, 50};

// The keyboard picture with its tip popup in reach, stood in for the
// library class while a test runs.
class ProbeKeyboard : public Pelk::KeyboardCtrl {
public:
    ProbeKeyboard(Pelk::MObject* parent, UINT id, CRect rect, int visible)
        : KeyboardCtrl(parent, id, rect, visible) {}
    using KeyboardCtrl::GetKeyTips;
};

// The texts the tip popup was last given.
struct TipsPeek : Pelk::CKeyboardTips {
    static std::wstring Title(Pelk::CKeyboardTips* tips) { return (tips->*(&TipsPeek::m_title)).GetString(); }
    static std::wstring Text(Pelk::CKeyboardTips* tips) { return (tips->*(&TipsPeek::m_text)).GetString(); }
    static std::wstring Second(Pelk::CKeyboardTips* tips) {
        return (tips->*(&TipsPeek::m_secondText)).GetString();
    }
};

// A dialog with a keyboard picture of the six keys over a one-colour picture.
class Board {
public:
    // inPage: the picture lies on a page (a panel) as in the program.
    explicit Board(bool picture = true, bool inPage = false) : m_dialog(std::make_unique<ProbeDialog>()) {
        m_dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        if (inPage) {
            page = dynamic_cast<Pelk::MPanel*>(m_dialog->Make(ProbePanel::kClassName, 900, CRect(0, 0, 800, 600)));
            if (!page) return;
            keyboard = dynamic_cast<ProbeKeyboard*>(page->CreateControl(L"KeyboardCtrl", kId, kControl, L"", 1, 1));
        } else {
            keyboard = m_dialog->MakeAs<ProbeKeyboard>(L"KeyboardCtrl", kId, kControl);
        }
        if (!keyboard) return;
        if (picture) {
            m_picture = TestSkins::WriteStrip(L"kbpicture", kPictureWidth, kPictureHeight, {kPicture});
            keyboard->SetKeyboardImage(m_picture.c_str());
        }
        keyboard->SetWidthAndHeight(kPictureWidth, kPictureHeight);
        for (const KeyRow& key : kKeys) {
            keyboard->AddKeyItem(key.name, key.description, key.value, CRect(key.rect), L"");
        }
        keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeCustomKey);
        // The whole window in the new background, for the screenshots.
        InvalidateRect(m_dialog->Handle(), nullptr, FALSE);
        m_dialog->Pump();
        Away();
        m_dialog->ClearLog();
    }
    ~Board() {
        m_dialog.reset();
        if (!m_picture.empty()) TestSkins::Remove(m_picture);
    }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    ProbeDialog& Dialog() { return *m_dialog; }

    // One mouse message with the button flags given, the cursor put there first.
    void Send(UINT message, WPARAM flags, POINT point) {
        const POINT screen = m_dialog->Screen(point.x, point.y);
        SetCursorPos(screen.x, screen.y);
        PostMessageW(m_dialog->Handle(), message, flags, MAKELPARAM(point.x, point.y));
        m_dialog->Pump();
    }
    void Move(POINT point, WPARAM flags = 0) { Send(WM_MOUSEMOVE, flags, point); }
    void Press(POINT point) {
        Move(point);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, point);
    }
    void Release(POINT point) { Send(WM_LBUTTONUP, 0, point); }
    void Click(POINT point) {
        Press(point);
        Release(point);
    }
    void RPress(POINT point) {
        Move(point);
        Send(WM_RBUTTONDOWN, MK_RBUTTON, point);
    }
    void RRelease(POINT point) { Send(WM_RBUTTONUP, 0, point); }
    void RClick(POINT point) {
        RPress(point);
        RRelease(point);
    }
    // Into the window, off the control.
    void Away() { Move(kOutside); }

    std::vector<Note> Notes() const {
        std::vector<Note> notes;
        for (const ProbeDialog::Event& event : m_dialog->Notifications(kId)) {
            notes.emplace_back(event.code, event.wParam, event.lParam);
        }
        return notes;
    }
    std::vector<int> CheckedIndexes() {
        std::vector<int> checked;
        for (const Pelk::KEY_INFO* key : keyboard->GetKeyItems()) {
            if (key->check) checked.push_back(key->index);
        }
        return checked;
    }

    ProbeKeyboard* keyboard = nullptr;
    Pelk::MPanel* page = nullptr;

private:
    // Declared first: the dialog makes the keyboard and the page through them.
    ScopedControlClass<ProbeKeyboard, Pelk::ConstructorForm::Visible> m_class{L"KeyboardCtrl"};
    ProbePanel::Scope m_pageClass{ProbePanel::kClassName};
    std::unique_ptr<ProbeDialog> m_dialog;
    std::wstring m_picture;
};

} // namespace

// --- input: one table of the cases a user meets -----------------------------------

struct InputRow {
    const char* what;
    std::function<void(Board&)> act;
    std::vector<Note> expected;
    // Further checks after the input, when the row has any.
    std::function<void(Board&)> check;
};

std::vector<InputRow> InputRows() {
    const LPARAM esc = 0x29, f1 = 0x3A, f2 = 0x3B, a = 0x04;
    return {
        {"a click between keys reports no key", [](Board& b) { b.Click(kGap); }, {Note{2, -1, 0}}, nullptr},
        {"press on one key, release on another: the first",
         [](Board& b) {
             b.Press(Centre(1));
             b.Move(Centre(2), MK_LBUTTON);
             b.Release(Centre(2));
         },
         {Note{2, 1, f1}}, nullptr},
        {"where keys overlap the one added first is hit", [](Board& b) { b.Click(Offset(Centre(3), 15, 0)); },
         {Note{2, 3, a}}, nullptr},
        {"a right click on a key reports it and selects it", [](Board& b) { b.RClick(Centre(2)); },
         {Note{5, 2, f2}},
         [](Board& b) {
             EXPECT_EQ(2, b.keyboard->GetSelectItem());
             EXPECT_EQ(static_cast<int>(f2), b.keyboard->GetCurrentKeyValue());
         }},
        {"a right click on no key", [](Board& b) { b.RClick(kGap); }, {Note{5, -1, 0}}, nullptr},
        {"a 15-pixel drag starts no band",
         [](Board& b) {
             b.keyboard->EnableFrameSelect(1);
             b.Press(Centre(0));
             b.Move(Offset(Centre(0), 15, 15), MK_LBUTTON);
             b.Release(Offset(Centre(0), 15, 15));
         },
         {Note{2, 0, esc}}, [](Board& b) { EXPECT_EQ(std::vector<int>{}, b.CheckedIndexes()); }},
        {"a 21-pixel drag draws a band; its left release reports the press key, no 24",
         [](Board& b) {
             b.keyboard->EnableFrameSelect(1);
             b.Press(Centre(0));
             b.Move(Offset(Centre(0), 21, 21), MK_LBUTTON);
             b.Release(Offset(Centre(0), 21, 21));
         },
         {Note{2, 0, esc}}, [](Board& b) { EXPECT_EQ(std::vector<int>{0}, b.CheckedIndexes()); }},
        {"a band ended by the right button outside the control reports 24 only",
         [](Board& b) {
             b.keyboard->EnableFrameSelect(1);
             b.RPress(Centre(1));
             b.Move(Offset(Centre(1), 25, 25), MK_RBUTTON);
             // Released as the pointer crosses out: no move in between.
             b.RRelease(kOutside);
         },
         {Note{24, 0, 0}}, nullptr},
        {"without frame select a drag marks nothing",
         [](Board& b) {
             b.Press(Centre(0));
             b.Move(Offset(Centre(0), 60, 60), MK_LBUTTON);
             b.Release(Offset(Centre(0), 60, 60));
         },
         {Note{2, 0, esc}}, [](Board& b) { EXPECT_EQ(std::vector<int>{}, b.CheckedIndexes()); }},
        {"mode 103: a click toggles between 0 and the custom colour",
         [](Board& b) {
             b.keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeUserLight);
             b.keyboard->SetCustomColor(0x00123456);
             b.keyboard->SetKeyColor(0x29, 0);
             b.Click(Centre(0));
             EXPECT_EQ(0x00123456u, b.keyboard->GetKeyColor(0x29));
             b.Click(Centre(0));
             EXPECT_EQ(0u, b.keyboard->GetKeyColor(0x29));
             // A lit key goes dark.
             b.Click(Centre(1));
         },
         {Note{2, 0, esc}, Note{2, 0, esc}, Note{2, 1, f1}},
         [](Board& b) { EXPECT_EQ(0u, b.keyboard->GetKeyColor(0x3A)); }},
        {"other modes change no colour on a click",
         [](Board& b) {
             b.keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeMusic);
             b.keyboard->SetKeyColor(0x29, 0);
             b.Click(Centre(0));
         },
         {Note{2, 0, esc}}, [](Board& b) { EXPECT_EQ(0u, b.keyboard->GetKeyColor(0x29)); }},
        {"a selected index naming no key counts as none",
         [](Board& b) {
             b.keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeUserLight);
             b.keyboard->SetKeyColor(0x29, 0);
             b.Move(Centre(0));
             b.keyboard->SetSelectItem(99);
             b.Release(Centre(0));
         },
         {Note{2, -1, 0}}, [](Board& b) { EXPECT_EQ(0u, b.keyboard->GetKeyColor(0x29)); }},
        {"a disabled picture sends nothing",
         [](Board& b) {
             b.keyboard->EnableFrameSelect(1);
             b.keyboard->SetEnabled(0);
             b.Click(Centre(0));
             b.RClick(Centre(1));
             b.Press(Centre(0));
             b.Move(Offset(Centre(0), 40, 40), MK_LBUTTON);
             b.Release(Offset(Centre(0), 40, 40));
         },
         {}, [](Board& b) { EXPECT_EQ(std::vector<int>{}, b.CheckedIndexes()); }},
    };
}

TEST(KeyboardCtrlTest, InputReportsTheKeysOfTheTable) {
    for (const InputRow& row : InputRows()) {
        SCOPED_TRACE(row.what);
        Board board;
        ASSERT_NE(nullptr, board.keyboard);
        row.act(board);
        EXPECT_EQ(row.expected, board.Notes());
        if (row.check) row.check(board);
    }
}

TEST(KeyboardCtrlTest, ABandMarksExactlyTheKeysItTouches) {
    Board board;
    ASSERT_NE(nullptr, board.keyboard);
    board.keyboard->EnableFrameSelect(1);
    // The corner follows only past 20 pixels from where it is: out first,
    // then back to 6 x 6 from the press, over the gap between keys 0 and 1.
    const POINT start{ClientKey(0).right - 1, Centre(0).y};
    board.Press(start);
    board.Move(Offset(start, 30, 30), MK_LBUTTON);
    board.Move(Offset(start, 6, 6), MK_LBUTTON);
    EXPECT_EQ((std::vector<int>{0, 1}), board.CheckedIndexes());
    EXPECT_EQ(2, board.keyboard->GetCheckItemCount());
    board.Release(Offset(start, 6, 6));

    // 5 pixels wide: no key, the old marks gone too.
    board.keyboard->SetKeyCheck(0x04, 1);
    board.Press(start);
    board.Move(Offset(start, 30, 30), MK_LBUTTON);
    board.Move(Offset(start, 5, 30), MK_LBUTTON);
    EXPECT_EQ(std::vector<int>{}, board.CheckedIndexes());
    board.Release(Offset(start, 5, 30));

    // A move of at most 20 pixels from the corner leaves the band as it is:
    // 20 further down would reach the second row, and does not yet.
    board.Press(Centre(0));
    board.Move(Offset(Centre(0), 25, 6), MK_LBUTTON);
    EXPECT_EQ((std::vector<int>{0, 1}), board.CheckedIndexes());
    board.Move(Offset(Centre(0), 25, 26), MK_LBUTTON);
    EXPECT_EQ((std::vector<int>{0, 1}), board.CheckedIndexes());
    board.Move(Offset(Centre(0), 25, 27), MK_LBUTTON);
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 5}), board.CheckedIndexes());
    board.Release(Offset(Centre(0), 25, 27));
}

// --- keys, colours and texts without input --------------------------------------------

TEST(KeyboardCtrlTest, KeysColoursAndTextsByValue) {
    Board board;
    Pelk::KeyboardCtrl* keyboard = board.keyboard;
    ASSERT_NE(nullptr, keyboard);

    keyboard->ClearItem();
    EXPECT_EQ(0, keyboard->AddKeyItem(L"Q", L"Letter Q", 0x14, CRect(0, 0, 10, 10), L""));
    EXPECT_EQ(1, keyboard->AddKeyItem(L"W", nullptr, 0x1A, CRect(10, 0, 20, 10), L""));
    // A second key with the same value: lookups take the first.
    EXPECT_EQ(2, keyboard->AddKeyItem(L"Q2", L"", 0x14, CRect(20, 0, 30, 10), L""));
    EXPECT_EQ(3, keyboard->AddKeyItem(L"E", L"", 0x08, CRect(30, 0, 40, 10), L"no-such-icon.png"));
    std::vector<Pelk::KEY_INFO*> keys = keyboard->GetKeyItems();
    ASSERT_EQ(4u, keys.size());
    EXPECT_EQ(0x0000E1FFu, keys[0]->colour);
    EXPECT_EQ(L"", std::wstring(keys[1]->description.GetString()));
    EXPECT_EQ(nullptr, keys[3]->icon);
    EXPECT_EQ(0, keys[3]->iconWidth);

    keyboard->SetKeyColor(0x14, 0x00010203);
    EXPECT_EQ(0x00010203u, keyboard->GetKeyColor(0x14));
    EXPECT_EQ(0x0000E1FFu, keys[2]->colour) << "only the first key of a value";
    const std::vector<Pelk::KEY_COLOR> before = keyboard->GetKeyColors();
    keyboard->SetKeyColor(0x99, 0x00FFFFFF);
    EXPECT_EQ(0u, keyboard->GetKeyColor(0x99));
    const std::vector<Pelk::KEY_COLOR> after = keyboard->GetKeyColors();
    ASSERT_EQ(4u, after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(keys[i]->keyValue, after[i].keyValue) << "list order";
        EXPECT_EQ(before[i].colour, after[i].colour) << "an unknown value changes nothing";
    }

    // The stored brightness changes nothing; another turns every key cyan.
    keyboard->SetMusicBrightness(255);
    EXPECT_EQ(0x00010203u, keyboard->GetKeyColor(0x14));
    keyboard->SetMusicBrightness(128);
    for (const Pelk::KEY_COLOR& key : keyboard->GetKeyColors()) EXPECT_EQ(0x00FFFF00u, key.colour);
    keyboard->SetKeyColor(0x1A, 0x00000001);
    keyboard->SetMusicBrightness(128);
    EXPECT_EQ(0x00000001u, keyboard->GetKeyColor(0x1A));

    keyboard->SetLightModeColor(1, 0x00000055);
    EXPECT_EQ(0x00FFFFFFu, keyboard->GetKeyColor(0x08));
    keyboard->SetLightModeColor(0, 0x00000055);
    EXPECT_EQ(0x00000055u, keyboard->GetKeyColor(0x08));

    // Checked keys and the selected key take the colour.
    keyboard->SetKeyCheck(0x1A, 1);
    keyboard->SetSelectItem(3);
    keyboard->SetAllSelectColor(0x00ABCDEF);
    EXPECT_EQ(0x00000055u, keyboard->GetKeyColor(0x14));
    EXPECT_EQ(0x00ABCDEFu, keyboard->GetKeyColor(0x1A));
    EXPECT_EQ(0x00ABCDEFu, keyboard->GetKeyColor(0x08));
    EXPECT_EQ(1, keyboard->GetCheckItemCount());
    keyboard->ResetAllItemCheck(1);
    EXPECT_EQ(4, keyboard->GetCheckItemCount());
    EXPECT_EQ(-1, keyboard->GetSelectItem());
    keyboard->ResetAllItemCheck();
    EXPECT_EQ(0, keyboard->GetCheckItemCount());

    keyboard->SetKeyDesc(0x08, L"Renamed");
    EXPECT_EQ(L"Renamed", std::wstring(keys[3]->name.GetString()));
    EXPECT_EQ(L"Renamed", std::wstring(keys[3]->description.GetString()));
    keyboard->SetTipKey(0x08, L"one", L"two");
    EXPECT_EQ(L"two", std::wstring(keys[3]->tipLine2.GetString()));
    keyboard->ResetTipKey();
    EXPECT_TRUE(keys[3]->tipLine1.IsEmpty());

    // Indexes start from 0 again after a clear.
    keyboard->ClearItem();
    EXPECT_TRUE(keyboard->GetKeyItems().empty());
    EXPECT_EQ(0, keyboard->AddKeyItem(L"Z", L"", 0x1D, CRect(0, 0, 10, 10), L""));
}

TEST(KeyboardCtrlTest, BothFactoriesMakeTheKeyboardPicture) {
    ProbeDialog dialog;
    auto* fromDialog = dialog.MakeAs<Pelk::KeyboardCtrl>(L"KeyboardCtrl", 60, CRect(0, 0, 300, 100));
    ASSERT_NE(nullptr, fromDialog);
    auto* panel = dynamic_cast<Pelk::MPanel*>(
        dialog.Make(L"KeyboardCtrl", 61, CRect(0, 200, 800, 600)));
    ASSERT_NE(nullptr, panel);
    auto* fromPanel = dynamic_cast<Pelk::KeyboardCtrl*>(
        panel->CreateControl(L"KeyboardCtrl", 62, CRect(0, 300, 400, 400), L"", 1, 1));
    ASSERT_NE(nullptr, fromPanel);
    EXPECT_EQ(Pelk::KeyboardCtrl::kModeNone, fromPanel->GetKeyboardCtrlMode());
    EXPECT_EQ(Pelk::KeyboardCtrl::kModeNone, fromDialog->GetKeyboardCtrlMode());
}

// --- drawing ------------------------------------------------------------------------------

// The middle of a key's left edge, where its 2-pixel outline lies.
POINT LeftEdge(int index) {
    const CRect rect = ClientKey(index);
    return POINT{rect.left, (rect.top + rect.bottom) / 2};
}

// Inside the key, clear of its outline and its name.
POINT InsideCorner(int index) {
    const CRect rect = ClientKey(index);
    return POINT{rect.left + 4, rect.top + 4};
}

TEST(KeyboardCtrlTest, ModeNoneDrawsBoxesOnePixelInsideEachKeyWithoutThePicture) {
    Board board;
    ASSERT_NE(nullptr, board.keyboard);
    board.keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeNone);
    ClientPixels shot = board.Dialog().Capture();
    shot.SaveForTest();
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        const CRect rect = ClientKey(index);
        EXPECT_TRUE(shot.IsNear(rect.left + 1, rect.top + 1, kNoneBox, 4));
        EXPECT_TRUE(shot.IsNear(rect.right - 2, rect.bottom - 2, kNoneBox, 4));
        EXPECT_TRUE(shot.IsNear(rect.left, rect.top + 10, kBack, 4)) << "the outer pixel stays";
        EXPECT_TRUE(shot.IsNear(rect.left + 10, rect.top, kBack, 4));
    }
    // The picture is not drawn: between the keys lies the window.
    EXPECT_TRUE(shot.IsNear(kGap.x, kGap.y, kBack, 4));
    // The names are drawn in white over the boxes.
    EXPECT_GT(shot.Count(ClientKey(0), kWhite, 60), 0);

    // The same without any picture set, and with a face that does not
    // exist: the boxes, without names.
    Board bare(false);
    bare.keyboard->SetTextFont(L"No Such Face");
    bare.keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeNone);
    ClientPixels plain = bare.Dialog().Capture();
    EXPECT_TRUE(plain.IsNear(InsideCorner(1).x, InsideCorner(1).y, kNoneBox, 4));
    EXPECT_EQ(0, plain.Count(ClientKey(0), kWhite, 60));
}

TEST(KeyboardCtrlTest, ModeNonePlacesIconsBelowNamesOrCentred) {
    constexpr DWORD kIcon = 0xF0A000;
    const std::wstring icon = TestSkins::WriteStrip(L"kbicon", 12, 12, {kIcon});
    {
        Board board;
        ASSERT_NE(nullptr, board.keyboard);
        board.keyboard->ClearItem();
        // Picture (10, 10, 50, 60): the box is (11, 11, 49, 59) in the picture.
        board.keyboard->AddKeyItem(L"Vol", L"", 0xE9, CRect(10, 10, 50, 60), icon.c_str());
        board.keyboard->AddKeyItem(L"", L"", 0xEA, CRect(60, 10, 100, 60), icon.c_str());
        board.keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeNone);
        ClientPixels shot = board.Dialog().Capture();
        shot.SaveForTest();
        const std::vector<Pelk::KEY_INFO*> keys = board.keyboard->GetKeyItems();
        ASSERT_EQ(2u, keys.size());
        EXPECT_EQ(12, keys[0]->iconWidth);
        // With a name: its top 20 pixels above the box's bottom, centred across.
        const RECT named{kOriginX + 11 + (38 - 12) / 2, kOriginY + 59 - 20, kOriginX + 11 + (38 - 12) / 2 + 12,
                         kOriginY + 59 - 20 + 12};
        EXPECT_GT(shot.Count(named, kIcon, 24), 100);
        EXPECT_EQ(0, shot.Count(RECT{named.left, named.top - 4, named.right, named.top}, kIcon, 24));
        // Alone: in the middle of the box.
        const int left = kOriginX + 61 + (38 - 12) / 2;
        const int top = kOriginY + 11 + (48 - 12) / 2;
        EXPECT_GT(shot.Count(RECT{left, top, left + 12, top + 12}, kIcon, 24), 100);
        EXPECT_EQ(0, shot.Count(RECT{left, top - 4, left + 12, top}, kIcon, 24));
    }
    TestSkins::Remove(icon);
}

TEST(KeyboardCtrlTest, CustomKeyModeOutlinesOnlyCheckedHoveredAndSelectedKeys) {
    Board board;
    ASSERT_NE(nullptr, board.keyboard);
    board.keyboard->SetKeyCheck(0x3A, 1);
    board.keyboard->SetSelectItem(0);
    board.Move(Centre(2));
    ClientPixels shot = board.Dialog().Capture();
    shot.SaveForTest();
    for (int index : {0, 1, 2}) {
        const POINT edge = LeftEdge(index);
        EXPECT_TRUE(shot.IsNear(edge.x, edge.y, kWhite, 40)) << "key " << index;
    }
    for (int index : {3, 4}) {
        const POINT edge = LeftEdge(index);
        EXPECT_TRUE(shot.IsNear(edge.x, edge.y, kPicture, 8)) << "key " << index;
    }
    // Outlines, never fills.
    EXPECT_TRUE(shot.IsNear(InsideCorner(1).x, InsideCorner(1).y, kPicture, 8));
    EXPECT_TRUE(shot.IsNear(kGap.x, kGap.y - 30, kPicture, 8)) << "the picture shows";
}

TEST(KeyboardCtrlTest, TheBandIsDrawnInCustomKeyModeOnly) {
    Board board;
    ASSERT_NE(nullptr, board.keyboard);
    board.keyboard->EnableFrameSelect(1);
    const POINT start = Offset(Centre(0), 0, 0);
    const POINT corner = Offset(start, 120, 60);
    const RECT band{start.x - 2, start.y - 2, corner.x + 2, corner.y + 2};
    board.Press(start);
    board.Move(corner, MK_LBUTTON);
    ClientPixels custom = board.Dialog().Capture();
    custom.SaveForTest(L"band");
    EXPECT_GT(custom.Count(band, kBandGreen, 24), 40);
    // Along the top edge, between the keys' outlines.
    EXPECT_GT(custom.Count(RECT{start.x, start.y - 1, corner.x, start.y + 1}, kBandGreen, 24), 10);
    board.Release(corner);
    EXPECT_EQ(0, board.Dialog().Capture().Count(band, kBandGreen, 24)) << "gone with the band";

    for (int mode : {Pelk::KeyboardCtrl::kModeLight, Pelk::KeyboardCtrl::kModeUserLight}) {
        board.keyboard->SetKeyboardCtrlMode(mode);
        board.Press(start);
        board.Move(corner, MK_LBUTTON);
        EXPECT_EQ(0, board.Dialog().Capture().Count(band, kBandGreen, 24)) << "mode " << mode;
        EXPECT_GT(board.keyboard->GetCheckItemCount(), 0) << "the band still marks keys";
        board.Release(corner);
    }
}

TEST(KeyboardCtrlTest, ColourModesOutlineInTheKeysColourMadeOpaque) {
    for (int mode : {Pelk::KeyboardCtrl::kModeUserLight, Pelk::KeyboardCtrl::kModeMusic}) {
        SCOPED_TRACE(mode);
        Board board;
        ASSERT_NE(nullptr, board.keyboard);
        board.keyboard->SetKeyboardCtrlMode(mode);
        board.keyboard->SetKeyColor(0x29, 0x000000FF);
        board.keyboard->SetKeyColor(0x3A, 0);
        board.keyboard->SetKeyColor(0x3B, 0x00FF0000);
        ClientPixels shot = board.Dialog().Capture();
        shot.SaveForTest(mode == Pelk::KeyboardCtrl::kModeUserLight ? L"103" : L"104");
        EXPECT_TRUE(shot.IsNear(LeftEdge(0).x, LeftEdge(0).y, 0xFF0000, 40)) << "red";
        EXPECT_TRUE(shot.IsNear(LeftEdge(1).x, LeftEdge(1).y, 0x000000, 40)) << "black";
        EXPECT_TRUE(shot.IsNear(LeftEdge(2).x, LeftEdge(2).y, 0x0000FF, 40)) << "blue";
        // A new key's colour: red 255, green 225, blue 0.
        EXPECT_TRUE(shot.IsNear(LeftEdge(4).x, LeftEdge(4).y, 0xFFE100, 40));
        EXPECT_TRUE(shot.IsNear(InsideCorner(0).x, InsideCorner(0).y, kPicture, 8));
    }
}

TEST(KeyboardCtrlTest, WithoutAPictureTheOutlineModesShowOnlyTheBackground) {
    Board board(false);
    ASSERT_NE(nullptr, board.keyboard);
    board.keyboard->SetKeyCheck(0x29, 1);
    for (int mode : {101, 102, 103, 104, 99, 105}) {
        board.keyboard->SetKeyboardCtrlMode(mode);
        ClientPixels shot = board.Dialog().Capture();
        EXPECT_EQ(0, shot.CountOther(kControl, kBack, 4)) << "mode " << mode;
    }
}

// --- light preview -----------------------------------------------------------------------------

// A board of four keys in mode 102, ticked by a driver.
class LightBoard {
public:
    LightBoard() {
        keyboard = board.keyboard;
        keyboard->ClearItem();
        for (int i = 0; i < 4; ++i) {
            keyboard->AddKeyItem(kKeys[i].name, L"", kKeys[i].value, CRect(kKeys[i].rect), L"");
        }
        keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeLight);
        keyboard->SetRunTimer(1);
        ticks = std::make_unique<TickDriver>(board.Dialog().Manager());
    }
    // The key whose outline shows cyan; -1 for none, -2 for more than one.
    int LitKey() {
        ClientPixels shot = board.Dialog().Capture();
        int lit = -1;
        for (int i = 0; i < 4; ++i) {
            if (!shot.IsNear(LeftEdge(i).x, LeftEdge(i).y, kCyan, 40)) continue;
            lit = lit == -1 ? i : -2;
        }
        return lit;
    }

    Board board;
    Pelk::KeyboardCtrl* keyboard = nullptr;
    std::unique_ptr<TickDriver> ticks;
};

TEST(KeyboardCtrlTest, LightFramesStepOnTheTickAtTheGivenSpeed) {
    LightBoard light;
    ASSERT_NE(nullptr, light.keyboard);
    // Three frames over four keys, each lighting one key; the 13th byte
    // would light key 0 in a fourth frame that does not exist.
    unsigned char data[13] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255};
    light.keyboard->SetLightModeData(data, 12);
    EXPECT_EQ(3, light.keyboard->GetFrameCount());
    light.keyboard->SetLightSpeed(3);
    const int expected[] = {0, 0, 1, 1, 2, 2, 0, 0, 1};
    for (size_t step = 0; step < std::size(expected); ++step) {
        EXPECT_EQ(expected[step], light.LitKey()) << "after " << step << " ticks";
        light.ticks->Tick();
    }

    light.keyboard->SetLightModeData(data, 13);
    EXPECT_EQ(3, light.keyboard->GetFrameCount());
    EXPECT_EQ(0, light.keyboard->GetFrameIndex()) << "new data starts over";
    light.keyboard->SetLightSpeed(4);
    for (int frame : {1, 2, 0, 1, 2, 0}) {
        light.ticks->Tick();
        EXPECT_EQ(frame, light.keyboard->GetFrameIndex());
    }
    // Every repaint of the preview re-renders.
    for (const ProbeDialog::Event& event : light.board.Dialog().Repaints(kId)) EXPECT_EQ(1, event.flag);
}

TEST(KeyboardCtrlTest, TicksPerFrameFollowTheSpeed) {
    LightBoard light;
    ASSERT_NE(nullptr, light.keyboard);
    unsigned char data[8] = {255, 255, 255, 255, 0, 0, 0, 0};
    light.keyboard->SetLightModeData(data, 8);
    // Speed -> ticks until the next frame. Until a speed is set, every tick.
    const std::vector<std::pair<int, int>> rows = {{100, 1}, {0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {7, 1}, {-1, 1}};
    for (const auto& [speed, ticks] : rows) {
        SCOPED_TRACE(speed);
        if (speed != 100) light.keyboard->SetLightSpeed(speed);
        // Line up on a frame change first: the counter carries over.
        const int start = light.keyboard->GetFrameIndex();
        int waited = 0;
        while (light.keyboard->GetFrameIndex() == start && waited < 10) {
            light.ticks->Tick();
            ++waited;
        }
        const int from = light.keyboard->GetFrameIndex();
        int counted = 0;
        while (light.keyboard->GetFrameIndex() == from && counted < 10) {
            light.ticks->Tick();
            ++counted;
        }
        EXPECT_EQ(ticks, counted);
    }
}

TEST(KeyboardCtrlTest, WithoutLightDataEveryKeyIsOpaqueCyanAndTicksRepaintNothing) {
    LightBoard light;
    ASSERT_NE(nullptr, light.keyboard);
    ClientPixels shot = light.board.Dialog().Capture();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(shot.IsNear(LeftEdge(i).x, LeftEdge(i).y, kCyan, 24)) << i;
    light.board.Dialog().ClearLog();
    light.ticks->Tick(5);
    EXPECT_TRUE(light.board.Dialog().Repaints(kId).empty());

    // Data for four keys, then more keys than it was made for: the added
    // keys read no byte and look as without data.
    unsigned char data[4] = {0, 0, 0, 0};
    light.keyboard->SetLightModeData(data, 4);
    light.keyboard->AddKeyItem(kKeys[4].name, L"", kKeys[4].value, CRect(kKeys[4].rect), L"");
    ClientPixels grown = light.board.Dialog().Capture();
    EXPECT_TRUE(grown.IsNear(LeftEdge(0).x, LeftEdge(0).y, kPicture, 8));
    EXPECT_TRUE(grown.IsNear(LeftEdge(4).x, LeftEdge(4).y, kCyan, 24));
}

// --- repaints -------------------------------------------------------------------------------------

TEST(KeyboardCtrlTest, OnceTickedHoverAndSelectionRequestNoRepaint) {
    Board board;
    ASSERT_NE(nullptr, board.keyboard);
    board.Move(Centre(0));
    board.Move(Centre(1));
    board.Press(Centre(1));
    board.Release(Centre(1));
    std::vector<ProbeDialog::Event> repaints = board.Dialog().Repaints(kId);
    EXPECT_GE(repaints.size(), 2u) << "hover changes repaint before the first tick";
    for (const ProbeDialog::Event& event : repaints) EXPECT_EQ(1, event.flag);

    board.keyboard->SetRunTimer(1);
    {
        TickDriver ticks(board.Dialog().Manager());
        ticks.Tick();
    }
    board.Dialog().ClearLog();
    board.Move(Centre(2));
    board.Move(Centre(0));
    board.Press(Centre(0));
    board.Release(Centre(0));
    EXPECT_TRUE(board.Dialog().Repaints(kId).empty());
    EXPECT_EQ((std::vector<Note>{Note{2, 0, 0x29}}), board.Notes()) << "input still works";
}

TEST(KeyboardCtrlTest, RepaintsFromAnotherThreadOnlyMarkAndInvalidate) {
    Board board;
    ASSERT_NE(nullptr, board.keyboard);
    board.keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeUserLight);
    board.Dialog().Capture();
    ASSERT_EQ(1, board.keyboard->GetUpdate());
    board.Dialog().ClearLog();
    std::thread worker([&] {
        board.keyboard->SetKeyColor(0x29, 0x000000FF);
        board.keyboard->UpdateControl(1, 0);
    });
    worker.join();
    EXPECT_EQ(0, board.keyboard->GetUpdate()) << "marked stale";
    EXPECT_EQ(1u, board.Dialog().Manager().GetPendingUpdateCount()) << "queued for the UI thread";
    std::vector<ProbeDialog::Event> repaints = board.Dialog().Repaints(kId);
    ASSERT_EQ(1u, repaints.size());
    EXPECT_NE(board.Dialog().UiThread(), repaints[0].thread);
    // The UI thread draws it.
    ClientPixels shot = board.Dialog().Capture();
    EXPECT_TRUE(shot.IsNear(LeftEdge(0).x, LeftEdge(0).y, 0xFF0000, 40));
    EXPECT_EQ(1, board.keyboard->GetUpdate());
}

// --- the tip popup ------------------------------------------------------------------------------------

TEST(KeyboardCtrlTest, TheTipShowsAboveTheHoveredKeyAndHidesOnLeaving) {
    Board board;
    ASSERT_NE(nullptr, board.keyboard);
    board.keyboard->SetTitle(L"Default text");
    board.Move(Centre(1));
    board.Move(Offset(Centre(1), 1, 0));
    EXPECT_EQ(nullptr, board.keyboard->GetKeyTips()) << "tips are off";

    board.keyboard->EnableKBTips(true);
    board.Move(Offset(Centre(1), 2, 0));
    Pelk::CKeyboardTips* tips = board.keyboard->GetKeyTips();
    ASSERT_NE(nullptr, tips);
    HWND tip = tips->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(tip));
    EXPECT_TRUE(IsWindowVisible(tip));
    const CRect key = ClientKey(1);
    const POINT anchor = board.Dialog().Screen((key.left + key.right) / 2, key.top);
    RECT placed{};
    GetWindowRect(tip, &placed);
    EXPECT_EQ(CRect(anchor.x - 95, anchor.y - 100, anchor.x + 95, anchor.y), CRect(placed));
    // Without tip lines: the description, the picture's own text, the description.
    EXPECT_EQ(L"Function 1", TipsPeek::Title(tips));
    EXPECT_EQ(L"Default text", TipsPeek::Text(tips));
    EXPECT_EQ(L"Function 1", TipsPeek::Second(tips));

    board.keyboard->SetTipKey(0x3A, L"Macro", L"Play twice");
    board.Move(Offset(Centre(1), 3, 0));
    EXPECT_EQ(L"Function 1", TipsPeek::Title(tips));
    EXPECT_EQ(L"Macro", TipsPeek::Text(tips));
    EXPECT_EQ(L"Play twice", TipsPeek::Second(tips));
    EXPECT_TRUE(IsWindowVisible(tip));

    board.Move(kGap);
    EXPECT_FALSE(IsWindowVisible(tip)) << "left the key";
    EXPECT_EQ(-1, board.keyboard->GetHoverItem());
    board.Move(Centre(2));
    board.Move(Offset(Centre(2), 1, 0));
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(L"Function 2", TipsPeek::Title(tips));
    board.Away();
    EXPECT_FALSE(IsWindowVisible(tip)) << "left the picture";
}

// With the system's own pointer and buttons: a right-button band whose
// pointer leaves the picture (the window's hover goes elsewhere) and is
// released there still ends with code 24, and the keys its rectangle
// touched stay checked.
TEST(KeyboardCtrlTest, ARealRightBandReleasedAfterLeavingThePictureReports24) {
    Board board;
    ASSERT_NE(nullptr, board.keyboard);
    board.keyboard->EnableFrameSelect(1);
    ProbeDialog& dialog = board.Dialog();
    SetForegroundWindow(dialog.Handle());
    dialog.PumpFor(50);
    dialog.RealMoveTo(Centre(1).x, Centre(1).y);
    dialog.Pump();
    RealInput::Button(MOUSEEVENTF_RIGHTDOWN);
    dialog.Pump();
    // Over keys 1, 2 and 4 (the overlapping key 5 lies left of the band),
    // then out of the picture.
    for (int step = 1; step <= 5; ++step) {
        dialog.RealMoveTo(Centre(1).x + step * 10, Centre(1).y + step * 10);
        dialog.Pump();
    }
    dialog.RealMoveTo(kControl.right + 60, kControl.top + 20);
    dialog.Pump();
    dialog.RealMoveTo(kOutside.x, kOutside.y);
    dialog.Pump();
    EXPECT_EQ(std::vector<Note>{}, board.Notes()) << "nothing before the release";
    RealInput::Button(MOUSEEVENTF_RIGHTUP);
    dialog.PumpFor(50);
    EXPECT_EQ(std::vector<Note>{Note(24, 0, 0)}, board.Notes());
    EXPECT_EQ((std::vector<int>{1, 2, 4}), board.CheckedIndexes()) << "the band's rectangle";
    EXPECT_EQ(nullptr, GetCapture()) << "the window let the capture go";

    // The next right click on a key is an ordinary one again.
    board.Dialog().ClearLog();
    dialog.RealMoveTo(Centre(0).x, Centre(0).y);
    RealInput::Button(MOUSEEVENTF_RIGHTDOWN);
    RealInput::Button(MOUSEEVENTF_RIGHTUP);
    dialog.PumpFor(50);
    EXPECT_EQ(std::vector<Note>{Note(5, 0, 0x29)}, board.Notes());
}

// The tip goes with the picture: hidden itself, hidden with its page (no
// pointer move in between), or emptied of its keys.
TEST(KeyboardCtrlTest, TheTipHidesWhenThePictureOrItsPageIsHiddenOrCleared) {
    for (const char* how : {"picture hidden", "page hidden", "keys cleared"}) {
        SCOPED_TRACE(how);
        Board board(true, true);
        ASSERT_NE(nullptr, board.keyboard);
        board.keyboard->EnableKBTips(true);
        ProbeDialog& dialog = board.Dialog();
        SetForegroundWindow(dialog.Handle());
        dialog.PumpFor(50);
        dialog.RealMoveTo(Centre(1).x, Centre(1).y);
        dialog.RealMoveTo(Centre(1).x + 1, Centre(1).y);
        dialog.Pump();
        Pelk::CKeyboardTips* tips = board.keyboard->GetKeyTips();
        ASSERT_NE(nullptr, tips);
        HWND tip = tips->GetSafeHwnd();
        ASSERT_TRUE(IsWindowVisible(tip));
        const std::string what = how;
        if (what == "picture hidden") {
            board.keyboard->SetVisible(0);
        } else if (what == "page hidden") {
            board.page->SetVisible(0);
        } else {
            board.keyboard->ClearItem();
        }
        dialog.PumpFor(50);
        EXPECT_FALSE(IsWindowVisible(tip));
    }
}

// With the system's own pointer: the tip shows without taking the
// activation, so the window keeps its hover (and its focused field) and the
// tip stays up while the pointer rests on the key.
TEST(KeyboardCtrlTest, TheTipLeavesTheWindowActive) {
    Board board;
    ASSERT_NE(nullptr, board.keyboard);
    board.keyboard->EnableKBTips(true);
    SetForegroundWindow(board.Dialog().Handle());
    board.Dialog().PumpFor(50);
    ASSERT_EQ(board.Dialog().Handle(), GetForegroundWindow());
    for (int key : {1, 2}) {
        SCOPED_TRACE(key);
        for (int step = 0; step < 4; ++step) {
            board.Dialog().RealMoveTo(Centre(key).x + step, Centre(key).y);
            if (step == 0) continue;
            Pelk::CKeyboardTips* tips = board.keyboard->GetKeyTips();
            ASSERT_NE(nullptr, tips);
            EXPECT_TRUE(IsWindowVisible(tips->GetSafeHwnd())) << "step " << step;
            EXPECT_EQ(key, board.keyboard->GetHoverItem()) << "step " << step;
            EXPECT_EQ(board.Dialog().Handle(), GetForegroundWindow()) << "step " << step;
        }
        board.Dialog().RealMoveTo(kGap.x, kGap.y);
        EXPECT_FALSE(IsWindowVisible(board.keyboard->GetKeyTips()->GetSafeHwnd()));
    }
}
