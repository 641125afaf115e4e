// Check boxes, radio buttons, colour swatches and icon buttons on a real
// dialog: who a click resets in a group, the space bar, the frame each
// state shows, the swatch's looks and the icon button's key tip.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "CIconButton.h"
#include "CKeyboardTips.h"
#include "CRadioButton.h"
#include "ClientPixels.h"
#include "ProbeDialog.h"
#include "ProbePanel.h"
#include "TestSkins.h"

namespace {

// Known colours (0x00RRGGBB): the window and the eight frames of the strip.
constexpr DWORD kBack = 0x101418;
// The index is the frame a check box or radio button shows: 0, 1 and 2 are rest, hover and pressed
// while unchecked, and adding 4 gives the checked ones, so 5 is checked hover. Frame 7 is checked
// and disabled.
const std::vector<DWORD> kEightFrames = {0xC03030, 0x30C030, 0x3030C0, 0xA0A030,
                                         0xE0E0E0, 0x30E0E0, 0xE030E0, 0x806060};
const std::vector<DWORD> kFourFrames = {0xC03030, 0x30C030, 0x3030C0, 0xA0A030};

// Turns 0x00RRGGBB into a COLORREF, which keeps red in the lowest byte: 0x101418 becomes
// 0x00181410. Passing a table colour on without this would swap red and blue.
constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Gives each test its own dialog on a known background and two strips of flat colours, so one
// pixel is enough to tell which frame a control shows.
class SelectionTest : public testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        // The new colour shows everywhere, not only where controls repaint.
        InvalidateRect(dialog->Handle(), nullptr, TRUE);
        eight = TestSkins::WriteStrip(L"box8", 18, 18, kEightFrames);
        four = TestSkins::WriteStrip(L"icon4", 60, 60, kFourFrames);
        ASSERT_FALSE(eight.empty());
        ASSERT_FALSE(four.empty());
    }
    void TearDown() override {
        // The dialog goes first and takes its controls with it, so nothing that was given a strip
        // is left when the strips are removed.
        dialog.reset();
        TestSkins::Remove(eight);
        TestSkins::Remove(four);
    }

    // Made on first use, so tests without a panel have no extra control on the dialog. The panel
    // covers the dialog from y = 300 down and is made through the dialog, so the pointer is of no
    // use once the dialog is reset.
    Pelk::MPanel* Panel() {
        if (!panel) {
            panel = dynamic_cast<Pelk::MPanel*>(
                dialog->Make(ProbePanel::kClassName, 900, CRect(0, 300, 800, 600)));
        }
        return panel;
    }

    // Returns null when the control can't be made. The expectation here only records the failure
    // and goes on, which is why callers assert on the result before using it.
    Pelk::CCheckButton* MakeBox(UINT id, int top, int enabled = 1) {
        auto* box = dialog->MakeAs<Pelk::CCheckButton>(L"CCheckButton", id,
                                                       CRect(100, top, 220, top + 24), L"Box", 1,
                                                       enabled);
        EXPECT_NE(nullptr, box);
        if (box) {
            EXPECT_EQ(1, box->SetImage(eight.c_str(), 8));
            box->UpdateControl(1, 0);
        }
        return box;
    }

    // The colour at the middle of a box (its frame, 18 x 18 at the left).
    DWORD BoxColour(Pelk::MControl* control) {
        // The frame is 18 pixels wide, so 9 is its middle. For a box at (100, 20) with height 24
        // this reads the pixel (109, 32) of a new capture of the dialog.
        const CRect rect = control->GetRect();
        return dialog->Capture().At(rect.left + 9, (rect.top + rect.bottom) / 2);
    }

    // A control keeps the pictures of its states side by side in its memory context, each as wide
    // as the control. Callers capture the dialog first, so that the slices have been drawn before
    // they are read.
    static ClientPixels Slices(Pelk::MControl* control, int slices) {
        const CRect rect = control->GetRect();
        return ClientPixels::FromDC(control->GetMemDC(), rect.Width() * slices, rect.Height());
    }

    // Declared before the dialog, so the panel's class is registered before SetUp builds the
    // dialog and stays so until after the dialog is destroyed.
    ProbePanel::Scope panelClass{ProbePanel::kClassName};
    std::unique_ptr<ProbeDialog> dialog;
    Pelk::MPanel* panel = nullptr;
    std::wstring eight;
    std::wstring four;
};

// --- groups: one table, clicked with window messages ---------------------------

enum class Kind { Radio, Swatch, Icon };

struct Member {
    Kind kind;
    bool inPanel;
    const wchar_t* group;
    int selected; // before the click
    int visible;
    int enabled;
};

// The two result lists run parallel to members, one entry for each at the same index. A new case
// must keep the three the same length, because the test indexes them together.
struct GroupCase {
    const char* name;
    std::vector<Member> members;
    int clicked;                 // index of the member clicked
    std::vector<int> selectedAfter;
    // The state each member shows afterwards; -1 where it does not matter.
    std::vector<int> stateAfter;
};

// In the table of hidden and disabled swatches, a click on member 4 resets only member 2. Member 0
// is hidden, member 1 is disabled, and member 3 belongs to "C", a different group from "c". For
// radio buttons the same table shows hidden and disabled members being reset too.
std::vector<GroupCase> GroupCases() {
    return {
        {"RadioNamesDifferingInCaseAreTwoGroups",
         {{Kind::Radio, false, L"mode", 1, 1, 1}, {Kind::Radio, false, L"Mode", 0, 1, 1}},
         1, {1, 1}, {-1, -1}},
        {"RadioSameNameUnderTwoParentsAreTwoGroups",
         {{Kind::Radio, false, L"mode", 1, 1, 1}, {Kind::Radio, true, L"mode", 0, 1, 1}},
         1, {1, 1}, {-1, -1}},
        {"RadiosDirectlyOnTheDialogShareTheDialogsList",
         {{Kind::Radio, false, L"mode", 1, 1, 1},
          {Kind::Radio, false, L"mode", 1, 0, 1},
          {Kind::Radio, false, L"mode", 0, 1, 1}},
         2, {0, 0, 1}, {0, 0, -1}},
        {"DisabledRadioIsResetToTheNormalFrame",
         {{Kind::Radio, false, L"mode", 1, 1, 0}, {Kind::Radio, false, L"mode", 0, 1, 1}},
         1, {0, 1}, {0, -1}},
        {"RadiosInAPanelResetTheirSiblings",
         {{Kind::Radio, true, L"mode", 1, 1, 1}, {Kind::Radio, true, L"mode", 0, 1, 1}},
         1, {0, 1}, {0, -1}},
        {"HiddenAndDisabledSwatchesAreLeftAlone",
         {{Kind::Swatch, true, L"c", 1, 0, 1},
          {Kind::Swatch, true, L"c", 1, 1, 0},
          {Kind::Swatch, true, L"c", 1, 1, 1},
          {Kind::Swatch, true, L"C", 1, 1, 1},
          {Kind::Swatch, true, L"c", 0, 1, 1}},
         4, {1, 1, 0, 1, 1}, {-1, 3, 0, -1, -1}},
        {"SwatchesOnTheDialogHaveNoGroup",
         {{Kind::Swatch, false, L"c", 1, 1, 1}, {Kind::Swatch, false, L"c", 0, 1, 1}},
         1, {1, 1}, {-1, -1}},
        {"IconButtonsOnTheDialogUnselectEachOther",
         {{Kind::Icon, false, L"i", 1, 1, 1},
          {Kind::Icon, false, L"i", 1, 1, 0},
          {Kind::Icon, false, L"i", 0, 1, 1}},
         2, {0, 1, 1}, {0, -1, -1}},
        {"RadioAndIconOfOneNameAreNotOneGroup",
         {{Kind::Radio, false, L"x", 1, 1, 1}, {Kind::Icon, false, L"x", 0, 1, 1}},
         1, {1, 1}, {-1, -1}},
    };
}

class GroupTable : public SelectionTest, public testing::WithParamInterface<GroupCase> {
protected:
    Pelk::MControl* MakeMember(const Member& member, UINT id, int index) {
        // Indexed by the value of Kind, so the order must match the enumeration.
        static const wchar_t* kClasses[] = {L"CRadioButton", L"CColorButton", L"CIconButton"};
        const wchar_t* className = kClasses[static_cast<int>(member.kind)];
        // Members are 40 pixels apart and 30 high, so they never overlap. Those in the panel start
        // at 320, below its top edge at 300, since their rectangles are also given in the dialog's
        // coordinates.
        const int top = (member.inPanel ? 320 : 20) + index * 40;
        const CRect rect(100, top, 200, top + 30);
        Pelk::MControl* control =
            member.inPanel ? Panel()->CreateControl(className, id, rect, L"", 1, 1)
                           : dialog->Make(className, id, rect, L"", 1, 1);
        EXPECT_NE(nullptr, control);
        if (!control) return nullptr;
        // SetControlCheck sets only this member and leaves its group alone. SetCheck would reset
        // the others, and the cases that begin with several selected members couldn't be built.
        if (auto* radio = dynamic_cast<Pelk::CRadioButton*>(control)) {
            radio->SetImage(eight.c_str(), 8);
            radio->SetGroupName(member.group);
            radio->SetControlCheck(member.selected);
        } else if (auto* swatch = dynamic_cast<Pelk::CColorButton*>(control)) {
            swatch->SetGroupName(member.group);
            swatch->SetControlCheck(member.selected);
        } else if (auto* icon = dynamic_cast<Pelk::CIconButton*>(control)) {
            icon->SetImage(four.c_str(), 4);
            icon->SetGroupName(member.group);
            icon->SetControlCheck(member.selected);
        }
        // Applied after the image, the group and the check, so a disabled or hidden member already
        // has its starting selection.
        control->SetEnabled(member.enabled);
        control->SetVisible(member.visible);
        return control;
    }

    // Reads the selection through whichever accessor the class has; the icon button reports it as
    // GetSelected. A -1 for another type can't match an expected 0 or 1.
    static int Selected(Pelk::MControl* control) {
        if (auto* radio = dynamic_cast<Pelk::CRadioButton*>(control)) return radio->GetCheck();
        if (auto* swatch = dynamic_cast<Pelk::CColorButton*>(control)) return swatch->GetCheck();
        if (auto* icon = dynamic_cast<Pelk::CIconButton*>(control)) return icon->GetSelected();
        return -1;
    }
    static int State(Pelk::MControl* control) {
        if (auto* radio = dynamic_cast<Pelk::CRadioButton*>(control)) return radio->GetState();
        if (auto* swatch = dynamic_cast<Pelk::CColorButton*>(control)) return swatch->GetState();
        if (auto* icon = dynamic_cast<Pelk::CIconButton*>(control)) return icon->GetState();
        return -1;
    }
};

TEST_P(GroupTable, AClickResetsExactlyTheGroup) {
    const GroupCase& test = GetParam();
    std::vector<Pelk::MControl*> controls;
    for (std::size_t i = 0; i < test.members.size(); ++i) {
        controls.push_back(MakeMember(test.members[i], static_cast<UINT>(10 + i), static_cast<int>(i)));
        ASSERT_NE(nullptr, controls.back());
    }
    Pelk::MControl* clicked = controls[test.clicked];
    const CRect rect = clicked->GetRect();
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    // The pointer moves onto the member before the log is cleared, so whatever the hover reports
    // is dropped and only the click is recorded.
    dialog->MoveTo(x, y);
    dialog->ClearLog();
    dialog->Click(x, y);

    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(test.selectedAfter[i], Selected(controls[i])) << "member " << i;
        if (test.stateAfter[i] >= 0) {
            EXPECT_EQ(test.stateAfter[i], State(controls[i])) << "member " << i;
        }
    }
    bool clickedNotified = false;
    // Searches for the code and doesn't compare the whole list, because the kinds differ: a
    // swatch, for one, sends code 1 ahead of code 2.
    for (const auto& note : dialog->Notifications(clicked->GetControlID())) {
        clickedNotified = clickedNotified || note.code == 2;
    }
    EXPECT_TRUE(clickedNotified) << "the clicked member reports NOTIFY_CLICKED";
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupTable, testing::ValuesIn(GroupCases()),
                         [](const testing::TestParamInfo<GroupCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters, digits and underscores only.
                             return std::string(info.param.name);
                         });

TEST_F(SelectionTest, ClickingACheckedRadioKeepsItAndAnotherMemberTakesTheCheck) {
    auto* first = dialog->MakeAs<Pelk::CRadioButton>(L"CRadioButton", 1, CRect(100, 20, 220, 44), L"One");
    auto* second = dialog->MakeAs<Pelk::CRadioButton>(L"CRadioButton", 2, CRect(100, 60, 220, 84), L"Two");
    ASSERT_TRUE(first && second);
    for (auto* radio : {first, second}) {
        radio->SetImage(eight.c_str(), 8);
        radio->SetGroupName(L"g");
    }
    EXPECT_EQ(1, first->SetCheck(1));
    dialog->MoveTo(110, 32);
    dialog->ClearLog();
    dialog->Click(110, 32);
    EXPECT_EQ(1, first->GetCheck()) << "a click never unchecks";
    const auto notes = dialog->Notifications(1);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(2u, notes[0].code);
    // The pointer is still over the button after the click, so the frame is 4 for checked plus 1
    // for hover.
    EXPECT_TRUE(ClientPixels::Near(BoxColour(first), kEightFrames[5], 10)) << "checked hover";

    dialog->MoveTo(110, 72);
    dialog->Click(110, 72);
    EXPECT_EQ(0, first->GetCheck());
    EXPECT_EQ(1, second->GetCheck());
    // Moving the pointer away takes the hover off the second button; its checked frame at rest is
    // 4, and the first is back at 0.
    dialog->MoveTo(400, 200);
    EXPECT_TRUE(ClientPixels::Near(BoxColour(first), kEightFrames[0], 10));
    EXPECT_TRUE(ClientPixels::Near(BoxColour(second), kEightFrames[4], 10));
    dialog->Capture().SaveForTest();
}

TEST_F(SelectionTest, ResetRefusesAParentThatOffersNoList) {
    // A radio button whose parent is no dialog and no control (here a
    // window object of another kind) has no group to reset.
    class Owner : public Pelk::MObject {} owner;
    Pelk::CRadioButton loose(&owner, 1, CRect(0, 0, 10, 10), L"", 1, 1);
    loose.SetGroupName(L"g");
    // The result 0 means there was no list to go through. SetCheck below still works, so a missing
    // group doesn't stop the button from being checked.
    EXPECT_EQ(0, loose.ResetGroupCheck());
    EXPECT_EQ(1, loose.SetCheck(1)) << "still checked";
    // A null parent must be met with the same refusal, not followed.
    Pelk::CRadioButton orphan(nullptr, 2, CRect(0, 0, 10, 10), L"", 1, 1);
    EXPECT_EQ(0, orphan.ResetGroupCheck());
    Pelk::CColorButton swatch(&owner, 3, CRect(0, 0, 10, 10), 1, 1);
    EXPECT_EQ(0, swatch.ResetGroupCheck());
    Pelk::CIconButton icon(&owner, 4, CRect(0, 0, 10, 10), L"", 1, 1);
    EXPECT_EQ(0, icon.ResetGroupCheck());
}

// The lighting page shows a mode from the worker: a radio is checked there
// and its group reset, while the window's thread adds and removes members
// of the same group (on the dialog itself and inside a panel). The reset
// walks the parent's list under that list's lock, so it never visits a
// member that is being removed and deleted.
TEST_F(SelectionTest, AWorkersGroupResetMeetsMembersAddedAndRemovedOnTheWindowsThread) {
    constexpr int kRounds = 3000;
    for (const bool inPanel : {false, true}) {
        SCOPED_TRACE(inPanel ? "panel" : "dialog");
        auto make = [&](UINT id, int top) {
            // The id picks the column and top the row. Ids 1 and 2 stay in the upper rows, and 10
            // to 15 fill columns 2, 3, 0, 1, 2, 3 from y = 380 down, so none of them overlap.
            const CRect rect(100 + (id % 4) * 130, top, 220 + (id % 4) * 130, top + 24);
            Pelk::MControl* control = inPanel ? Panel()->CreateControl(L"CRadioButton", id, rect, L"", 1, 1)
                                              : dialog->Make(L"CRadioButton", id, rect, L"", 1, 1);
            auto* radio = dynamic_cast<Pelk::CRadioButton*>(control);
            if (radio) radio->SetGroupName(L"mode");
            return radio;
        };
        auto remove = [&](Pelk::MControl* control) {
            if (inPanel) {
                Panel()->RemoveControl(control);
            } else {
                dialog->Manager().RemoveControl(control);
            }
        };
        // These two outlive the worker: they are removed only after it has been joined. The
        // members that come and go during the rounds are never touched by the worker directly,
        // only through the group reset.
        Pelk::CRadioButton* shown[2] = {make(1, 310), make(2, 340)};
        ASSERT_TRUE(shown[0] && shown[1]);
        // Bounded: every reset asks for repaints, which the dialog logs.
        constexpr int kMostResets = 60000;
        std::atomic<bool> stop{false};
        std::atomic<int> resets{0};
        std::thread worker([&] {
            for (int n = 0; !stop && n < kMostResets; ++n) {
                // Each call checks one of the pair and resets the rest of the group, so the worker
                // is walking the parent's list nearly all the time.
                shown[n % 2]->SetCheck(1);
                ++resets;
            }
        });
        for (int round = 0; round < kRounds; ++round) {
            std::vector<Pelk::CRadioButton*> added;
            // Six members come and go in each round, 18000 over all rounds for each kind of
            // parent, so resets meet the list in many different stages of change.
            for (UINT i = 0; i < 6; ++i) added.push_back(make(10 + i, 380 + static_cast<int>(i % 3) * 30));
            for (auto* member : added) {
                EXPECT_NE(nullptr, member);
                if (member) remove(member);
            }
            if (round % 20 == 0) {
                // The worker's resets keep adding to the log, so it is emptied at intervals to
                // stop it from growing through the whole run.
                dialog->ClearLog();
                // Bounded: the worker's repaint requests never let the queue run dry.
                MSG message;
                for (int i = 0; i < 20 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
                    ::DispatchMessageW(&message);
                }
            }
        }
        stop = true;
        // After the join nothing else changes the group, so the checks and removals below see its
        // final state.
        worker.join();
        dialog->Pump();
        EXPECT_GT(resets.load(), 100) << "the worker reset the group beside the changes";
        // The group's rule holds: the last mode shown is the one checked.
        const int last = (resets.load() - 1) % 2;
        // The counter equals the number of finished SetCheck calls, so the last one used n =
        // resets - 1. After 101 resets that is n = 100, and shown[0] holds the check.
        EXPECT_EQ(1, shown[last]->GetCheck());
        EXPECT_EQ(0, shown[1 - last]->GetCheck());
        // The pair is removed before the next pass, which makes ids 1 and 2 again under the other
        // kind of parent.
        remove(shown[0]);
        remove(shown[1]);
        dialog->Pump();
    }
}

// --- the check box: mouse, keys, frames --------------------------------------------

TEST_F(SelectionTest, CheckBoxTogglesOnAClickAndShowsEachOfItsFrames) {
    auto* box = MakeBox(1, 20);
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(ClientPixels::Near(BoxColour(box), kEightFrames[0], 10));
    dialog->MoveTo(110, 32);
    EXPECT_TRUE(ClientPixels::Near(BoxColour(box), kEightFrames[1], 10)) << "hover";
    dialog->Press(110, 32);
    EXPECT_TRUE(ClientPixels::Near(BoxColour(box), kEightFrames[2], 10)) << "pressed";
    // Cleared between press and release, so the trace below holds only what the release caused.
    dialog->ClearLog();
    dialog->Release(110, 32);
    EXPECT_EQ(1, box->GetCheck());
    EXPECT_EQ("N2 R0", dialog->Trace(1)) << "toggled and reported, then repainted";
    EXPECT_TRUE(ClientPixels::Near(BoxColour(box), kEightFrames[5], 10)) << "checked hover";
    dialog->Press(110, 32);
    EXPECT_TRUE(ClientPixels::Near(BoxColour(box), kEightFrames[6], 10)) << "checked pressed";
    // The press had shown the checked pressed frame, and letting go at (400, 300) cancels it: no
    // toggle, and the frame at rest comes back.
    dialog->Release(400, 300);
    EXPECT_EQ(1, box->GetCheck()) << "released outside: no toggle";
    EXPECT_TRUE(ClientPixels::Near(BoxColour(box), kEightFrames[4], 10));
}

TEST_F(SelectionTest, DisabledCheckedBoxShowsFrameSevenAndRefusesSetCheck) {
    auto* box = MakeBox(1, 20);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(1, box->SetCheck(1));
    box->SetEnabled(0);
    EXPECT_TRUE(ClientPixels::Near(BoxColour(box), kEightFrames[7], 10));
    // A refused call returns 1 on this checked box but 0 on the unchecked radio button and swatch
    // below, so the result doesn't tell a caller whether the change was made.
    EXPECT_EQ(1, box->SetCheck(0)) << "refused while disabled";
    EXPECT_EQ(1, box->GetCheck());
    box->SetEnabled(1);
    EXPECT_TRUE(ClientPixels::Near(BoxColour(box), kEightFrames[4], 10));

    // The radio button refuses SetCheck too, but not SetControlCheck.
    auto* radio = dialog->MakeAs<Pelk::CRadioButton>(L"CRadioButton", 2, CRect(100, 60, 220, 84), L"R", 1, 0);
    ASSERT_NE(nullptr, radio);
    radio->SetImage(eight.c_str(), 8);
    EXPECT_EQ(0, radio->SetCheck(1));
    // SetControlCheck skips the test for enabled, so code can still show a selection on a disabled
    // button.
    radio->SetControlCheck(1);
    EXPECT_EQ(1, radio->GetCheck());
    auto* swatch = dialog->MakeAs<Pelk::CColorButton>(L"CColorButton", 3, CRect(100, 100, 130, 130), L"", 1, 0);
    ASSERT_NE(nullptr, swatch);
    EXPECT_EQ(0, swatch->SetCheck(1));
    swatch->SetControlCheck(1);
    EXPECT_EQ(1, swatch->GetCheck());
}

TEST_F(SelectionTest, SpaceTogglesTheFocusedBoxAndReportsTheNewCheck) {
    auto* box = MakeBox(1, 20);
    ASSERT_NE(nullptr, box);
    // Without the focus the key must not reach the box. Taking the focus sets the keyboard toggle,
    // and that is what lets the space bar through below.
    dialog->Key(VK_SPACE);
    EXPECT_TRUE(dialog->Notifications(1).empty()) << "no focus, no key";
    dialog->SetFocusControl(box);
    EXPECT_EQ(1, box->GetKeyboardToggle());
    dialog->ClearLog();
    dialog->Key(VK_SPACE);
    EXPECT_EQ(1, box->GetCheck());
    auto notes = dialog->Notifications(1);
    ASSERT_EQ(1u, notes.size());
    // A toggle by key is reported with code 7, where a click uses 2, and lParam carries the check
    // after the change.
    EXPECT_EQ(7u, notes[0].code);
    EXPECT_EQ(0u, notes[0].wParam);
    EXPECT_EQ(1, notes[0].lParam);
    dialog->Key(VK_SPACE);
    EXPECT_EQ(0, box->GetCheck());
    notes = dialog->Notifications(1);
    // The log wasn't cleared between the two keys, so the second report is entry 1 and carries 0.
    ASSERT_EQ(2u, notes.size());
    EXPECT_EQ(0, notes[1].lParam);
    dialog->Key('A');
    EXPECT_EQ(2u, dialog->Notifications(1).size()) << "other keys do nothing";

    dialog->SetFocusControl(nullptr);
    EXPECT_EQ(0, box->GetKeyboardToggle()) << "losing the focus ends it";
}

TEST_F(SelectionTest, APressOnACheckedBoxHandsItTheSpaceBar) {
    auto* unchecked = MakeBox(1, 20);
    auto* checked = MakeBox(2, 60);
    ASSERT_TRUE(unchecked && checked);
    checked->SetCheck(1);
    dialog->MoveTo(110, 32);
    dialog->Click(110, 32);
    // What counts is the check at the moment of the press. This box was still unchecked then, so
    // it gets no keyboard toggle although the same click leaves it checked.
    EXPECT_EQ(0, unchecked->GetKeyboardToggle()) << "an unchecked box is not handed it";
    EXPECT_EQ(1, unchecked->GetCheck());

    dialog->MoveTo(110, 72);
    dialog->Click(110, 72);
    // The reverse case: the box was checked when pressed, so it keeps the keyboard toggle even
    // though the release unchecked it. The space bar then checks it again and reports 1.
    EXPECT_EQ(0, checked->GetCheck()) << "the click toggled it";
    EXPECT_EQ(1, checked->GetKeyboardToggle());
    dialog->ClearLog();
    dialog->Key(VK_SPACE);
    EXPECT_EQ(1, checked->GetCheck());
    const auto notes = dialog->Notifications(2);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(7u, notes[0].code);
    EXPECT_EQ(1, notes[0].lParam);
    EXPECT_TRUE(dialog->Notifications(1).empty());
}

TEST_F(SelectionTest, SpaceWithShiftHeldDoesNothing) {
    auto* box = MakeBox(1, 20);
    ASSERT_NE(nullptr, box);
    dialog->SetFocusControl(box);
    dialog->ClearLog();
    // The modifier is held for this key, and the box must then neither change nor report. The same
    // key without it is the control that shows the route itself works.
    dialog->RealKey(VK_SPACE, VK_SHIFT);
    EXPECT_EQ(0, box->GetCheck());
    EXPECT_TRUE(dialog->Notifications(1).empty());
    // The same key through the same queue without Shift does toggle it.
    dialog->RealKey(VK_SPACE);
    EXPECT_EQ(1, box->GetCheck());
}

TEST_F(SelectionTest, SpaceSelectsARadioAndReportsEvenWhileDisabled) {
    auto* first = dialog->MakeAs<Pelk::CRadioButton>(L"CRadioButton", 1, CRect(100, 20, 220, 44), L"One");
    auto* second = dialog->MakeAs<Pelk::CRadioButton>(L"CRadioButton", 2, CRect(100, 60, 220, 84), L"Two");
    ASSERT_TRUE(first && second);
    first->SetGroupName(L"g");
    second->SetGroupName(L"g");
    first->SetCheck(1);
    // Taking the focus doesn't select the button by itself; the key does, and it resets the first
    // member just as a click would.
    dialog->SetFocusControl(second);
    dialog->ClearLog();
    dialog->Key(VK_SPACE);
    EXPECT_EQ(1, second->GetCheck());
    EXPECT_EQ(0, first->GetCheck());
    auto notes = dialog->Notifications(2);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(7u, notes[0].code);
    EXPECT_EQ(1, notes[0].lParam);

    // Disabled with the space bar still handed to it: no change, a report.
    second->SetControlCheck(0);
    // Disabling doesn't take the keyboard toggle away. The key is still reported with code 7, and
    // lParam is 0 because the check wasn't changed.
    second->SetEnabled(0);
    dialog->ClearLog();
    dialog->Key(VK_SPACE);
    EXPECT_EQ(0, second->GetCheck());
    notes = dialog->Notifications(2);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(7u, notes[0].code);
    EXPECT_EQ(0, notes[0].lParam);
}

// --- the colour swatch -----------------------------------------------------------------

TEST_F(SelectionTest, BorderedSwatchLooksTheSameInEveryState) {
    auto* swatch = dialog->MakeAs<Pelk::CColorButton>(L"CColorButton", 1, CRect(100, 20, 130, 50));
    ASSERT_NE(nullptr, swatch);
    swatch->SetVisibleBorder(true);
    swatch->SetColor(RGB(0x20, 0x90, 0xF0));
    // The result isn't used; the capture makes the dialog paint, which fills the memory context
    // that Slices reads next.
    dialog->Capture();
    const ClientPixels slices = Slices(swatch, 4);
    // Slice 0 is the reference, and each pixel of the other three is compared with it. For pixel
    // (5, 5) of slice 2 the column is 2 × 30 + 5 = 65.
    for (int slice = 1; slice < 4; ++slice) {
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                ASSERT_EQ(slices.At(x, y), slices.At(slice * 30 + x, y)) << slice << ": " << x << "," << y;
            }
        }
    }
    // From the corner inwards come one light pixel, two dark ones at 1 and 2, then the colour from
    // 3 on. On a 30-pixel swatch the far side mirrors this, so 26 is the last coloured pixel and
    // 27 is dark again.
    EXPECT_EQ(0xEBEBEBu, slices.At(0, 0));
    EXPECT_EQ(0x050505u, slices.At(1, 1));
    EXPECT_EQ(0x050505u, slices.At(2, 2));
    EXPECT_EQ(0x2090F0u, slices.At(3, 3));
    EXPECT_EQ(0x2090F0u, slices.At(26, 26));
    EXPECT_EQ(0x050505u, slices.At(27, 27));
}

TEST_F(SelectionTest, SwatchOutlinesFollowThePointerAndASelectedOneLooksPressed) {
    auto* swatch = dialog->MakeAs<Pelk::CColorButton>(L"CColorButton", 1, CRect(100, 20, 130, 50));
    ASSERT_NE(nullptr, swatch);
    swatch->SetColor(RGB(0x20, 0x90, 0xF0));
    ClientPixels pixels = dialog->Capture();
    // The swatch starts at (100, 20), so (101, 21) lies one pixel in, where the outline runs. The
    // same point is read in each state below.
    EXPECT_TRUE(pixels.IsNear(101, 21, kBack, 4)) << "no outline at rest, the window shows at the edge";
    EXPECT_TRUE(pixels.IsNear(115, 35, 0x2090F0, 2));

    dialog->ClearLog();
    dialog->MoveTo(115, 35);
    EXPECT_EQ(1, swatch->GetState());
    EXPECT_EQ("R0", dialog->Trace(1)) << "the hover repaints at once";
    EXPECT_TRUE(dialog->Capture().IsNear(101, 21, 0xF5F5F5, 12)) << "hover outline";

    dialog->ClearLog();
    dialog->Click(115, 35);
    const auto notes = dialog->Notifications(1);
    // A click on a swatch sends two reports, code 1 and then code 2, and their order is part of
    // the check.
    ASSERT_EQ(2u, notes.size());
    EXPECT_EQ(1u, notes[0].code);
    EXPECT_EQ(2u, notes[1].code);
    EXPECT_EQ(1, swatch->GetCheck());
    dialog->MoveTo(400, 300);
    // The state is back to 0, yet the outline stays: for a selected swatch the selection and not
    // the state decides which slice is shown.
    EXPECT_EQ(0, swatch->GetState());
    EXPECT_TRUE(dialog->Capture().IsNear(101, 21, 0xF5F5F5, 12)) << "selected: the pressed slice";

    // The selection is taken off before disabling, so the grey outline below belongs to the
    // disabled look of an unselected swatch.
    swatch->SetControlCheck(0);
    swatch->SetEnabled(0);
    EXPECT_TRUE(dialog->Capture().IsNear(101, 21, 0x808080, 12)) << "disabled outline";
}

// --- the icon button -------------------------------------------------------------------

TEST_F(SelectionTest, CheckedIconButtonShowsSliceThreeWhateverThePointerDoes) {
    auto* icon = dialog->MakeAs<Pelk::CIconButton>(L"CIconButton", 1, CRect(100, 20, 200, 70), L"");
    ASSERT_NE(nullptr, icon);
    icon->SetImage(four.c_str(), 4);
    EXPECT_EQ(1, icon->SetCheck(1));
    // Takes a new capture on each call and reads the middle of the button, (150, 45), so it can be
    // asked again after each pointer step.
    auto shows = [&](DWORD colour) { return dialog->Capture().IsNear(150, 45, colour, 10); };
    EXPECT_TRUE(shows(kFourFrames[3]));
    dialog->MoveTo(150, 45);
    EXPECT_TRUE(shows(kFourFrames[3])) << "hover";
    dialog->Press(150, 45);
    EXPECT_TRUE(shows(kFourFrames[3])) << "pressed";
    dialog->Release(150, 45);
    EXPECT_TRUE(shows(kFourFrames[3])) << "released";
    dialog->MoveTo(400, 300);
    EXPECT_TRUE(shows(kFourFrames[3])) << "away";

    EXPECT_EQ(1, icon->SetCheck(0));
    EXPECT_TRUE(shows(kFourFrames[0]));
    dialog->MoveTo(150, 45);
    dialog->Click(150, 45);
    // A click selects the button, and a selected one rests on slice 1. That differs from
    // SetCheck(1) above, which holds slice 3 whatever the pointer does.
    EXPECT_EQ(1, icon->GetSelected());
    dialog->MoveTo(400, 300);
    EXPECT_TRUE(shows(kFourFrames[1])) << "selected shows the hover slice";
    // With the value 5 the call still returns 1 but leaves the button unselected, showing slice 0.
    EXPECT_EQ(1, icon->SetDownState(5));
    EXPECT_EQ(0, icon->GetSelected());
    EXPECT_TRUE(shows(kFourFrames[0]));
}

TEST_F(SelectionTest, IconButtonSkinIsANineGridWithCornerTwenty) {
    const std::wstring bordered =
        TestSkins::WriteBorderedStrip(L"grid", 60, 60, kFourFrames, 0xFFFFFF, 20);
    auto* icon = dialog->MakeAs<Pelk::CIconButton>(L"CIconButton", 1, CRect(100, 20, 300, 120), L"");
    ASSERT_NE(nullptr, icon);
    // The size set here differs from the 20-pixel border painted in the strip. If it were used for
    // the grid, the border would be stretched and the points at 19 and 30 would show other
    // colours.
    icon->SetFrameSize(4);
    icon->SetImage(bordered.c_str(), 4);
    const ClientPixels pixels = dialog->Capture();
    // The 20-pixel border stays 20 pixels wide whatever the corner member
    // says (the stretched centre blurs a few pixels into its ends).
    EXPECT_TRUE(pixels.IsNear(100 + 19, 70, 0xFFFFFF, 8));
    EXPECT_TRUE(pixels.IsNear(300 - 19, 70, 0xFFFFFF, 8));
    EXPECT_TRUE(pixels.IsNear(200, 100 + 19, 0xFFFFFF, 8));
    // On the left the border ends at 120, so 130 is ten pixels into the centre, clear of the
    // blurred edge. The point at 300 - 30 does the same on the right.
    EXPECT_TRUE(pixels.IsNear(100 + 30, 70, kFourFrames[0], 8));
    EXPECT_TRUE(pixels.IsNear(300 - 30, 70, kFourFrames[0], 8));
    EXPECT_TRUE(pixels.IsNear(200, 70, kFourFrames[0], 8));
    // This strip was written by the test itself, so TearDown doesn't know of it.
    TestSkins::Remove(bordered);
}

TEST_F(SelectionTest, IconButtonTitleGrowsByTwoPixelsOutOfTheNormalSlice) {
    auto* icon = dialog->MakeAs<Pelk::CIconButton>(L"CIconButton", 1, CRect(100, 20, 260, 70), L"MMMM");
    ASSERT_NE(nullptr, icon);
    // No image is set, so the slices hold only the text on the window's colour, and any pixel
    // unlike kBack counts as ink.
    icon->SetFont(icon->GetTextFont().GetString(), 16, Gdiplus::FontStyleBold);
    icon->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    icon->UpdateControl(1, 0);
    dialog->Capture();
    const ClientPixels slices = Slices(icon, 4);
    RECT ink[4];
    for (int i = 0; i < 4; ++i) {
        // Slice i begins at i × 160, the button's width. The assertion makes sure that text was
        // found at all before the widths are compared.
        ink[i] = slices.Marks(RECT{i * 160, 0, i * 160 + 160, 50}, kBack);
        ASSERT_LT(ink[i].left, ink[i].right) << "slice " << i;
    }
    const int normal = ink[0].right - ink[0].left;
    for (int i = 1; i < 4; ++i) {
        EXPECT_GT(ink[i].right - ink[i].left, normal) << "slice " << i << " uses the larger font";
        // The middle of slice i is i × 160 + 80. The tolerance of 3 allows for letter shapes that
        // don't fill their cells evenly.
        EXPECT_NEAR(i * 160 + 80, (ink[i].left + ink[i].right) / 2, 3) << "centred, no sinking";
    }

    // With a text rectangle only the hover slice keeps the text colour,
    // and the pressed one sinks by a pixel.
    icon->SetTextRect(CRect(0, 0, 160, 50));
    icon->UpdateControl(1, 0);
    dialog->Capture();
    const ClientPixels quiet = Slices(icon, 4);
    // White, the text colour set above, must appear in the hover slice and be absent from the
    // normal one, which uses the dimmer 0xC8C8C8.
    EXPECT_GT(quiet.Count(RECT{160, 0, 320, 50}, 0xFFFFFF, 6), 0);
    EXPECT_EQ(0, quiet.Count(RECT{0, 0, 160, 50}, 0xFFFFFF, 6));
    EXPECT_GT(quiet.Count(RECT{0, 0, 160, 50}, 0xC8C8C8, 6), 0);
    const RECT pressed = quiet.Marks(RECT{320, 0, 480, 50}, kBack);
    const RECT hover = quiet.Marks(RECT{160, 0, 320, 50}, kBack);
    // The pressed slice starts 160 pixels after the hover one, so equal text would begin at
    // hover.left + 160; the extra 1 is the sinking. Both slices use the larger font, which is why
    // their edges can be compared.
    EXPECT_EQ(hover.left + 160 + 1, pressed.left);
    EXPECT_EQ(hover.top + 1, pressed.top);
}

TEST_F(SelectionTest, IconButtonTipSitsAboveItAndHidesOnLeave) {
    auto* icon = dialog->MakeAs<Pelk::CIconButton>(L"CIconButton", 1, CRect(100, 150, 200, 200), L"F1");
    ASSERT_NE(nullptr, icon);
    icon->SetImage(four.c_str(), 4);
    icon->SetTips(L"F1", L"Help", L"Macro");
    dialog->MoveTo(150, 175);
    EXPECT_EQ(nullptr, icon->GetTipsWindow()) << "tips are off";
    // The pointer has to leave first, since the tip is created when it comes onto the button.
    // Staying there after SetShowTips would not give a new entry.
    dialog->MoveTo(400, 300);

    icon->SetShowTips(true);
    dialog->MoveTo(150, 175);
    Pelk::CKeyboardTips* tips = icon->GetTipsWindow();
    ASSERT_NE(nullptr, tips);
    HWND window = tips->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    wchar_t name[64] = {};
    GetWindowTextW(window, name, 64);
    EXPECT_EQ(std::wstring(L"KeyboardTip Window"), name);
    // The button's middle in x, and ten pixels below its top edge at 150. The tip is 190 × 100, so
    // it starts 95 to the left and 100 above this point, and its lower edge overlaps the button by
    // ten pixels.
    const POINT anchor = dialog->Screen(150, 160);
    RECT placed{};
    GetWindowRect(window, &placed);
    EXPECT_EQ(anchor.x - 95, placed.left);
    EXPECT_EQ(anchor.y - 100, placed.top);
    EXPECT_EQ(190, placed.right - placed.left);
    EXPECT_EQ(100, placed.bottom - placed.top);
    // Messages are pumped for a moment so that the tip can paint itself before the picture is
    // saved.
    dialog->PumpFor(50);
    dialog->Capture().SaveForTest(L"with-tip");

    dialog->LeaveWindow();
    EXPECT_FALSE(IsWindowVisible(window)) << "hidden once the pointer left";
    EXPECT_EQ(0, icon->GetState());
}

} // namespace
