// The full-size keyboard picture in each display mode, drawn in three states
// one after the other and then switched to the next mode, compared pixel by
// pixel with reference images (tests\data\keyboard\): at most 2 apart in
// every channel. The references are what the picture drew when it drew every
// frame with GDI+ alone; whatever the picture keeps between frames must
// never show something else, after a change of colours, checks, names or
// light frame, of its placement and what lies beneath it, or of its mode.
//
// KESTREL_WRITE_REFERENCES=1 in the environment (and KESTREL_SOURCE_DIR, as
// ctest sets it) writes the references instead of comparing: only ever from
// a drawing known to be right.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "KeyboardCtrl.h"
#include "KeyboardRender.h"
#include "LayoutKeyTable.h"
#include "TestEnvironment.h"

namespace {

constexpr int kTolerance = 2;
const CRect kControl(30, 10, 930, 310);
// Narrower than the picture, which then hangs over both sides.
const CRect kNarrow(30, 10, 830, 310);
constexpr uint32_t kBackground = 0xFF16191E;
constexpr uint32_t kOtherBackground = 0xFF283848;
constexpr int kLightFrames = 3;

using Keyboard = Pelk::KeyboardCtrl;

bool Writing() {
    wchar_t value[8] = {};
    return GetEnvironmentVariableW(L"KESTREL_WRITE_REFERENCES", value, 8) > 0 && value[0] == L'1';
}

// Music mode draws as user light does: the two share their references.
std::wstring ReferencePath(int mode, char state) {
    if (mode == Keyboard::kModeMusic) mode = Keyboard::kModeUserLight;
    return TestEnvironment::SourceFolder() + L"tests\\data\\keyboard\\mode" + std::to_wstring(mode) + L"-" +
           static_cast<wchar_t>(state) + L".png";
}

std::wstring ShotPath(int mode, char state) {
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"test-shots\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"KeyboardReference.mode" + std::to_wstring(mode) + L"-" + static_cast<wchar_t>(state) + L".png";
}

int NextMode(int mode) { return mode == Keyboard::kModeMusic ? Keyboard::kModeNone : mode + 1; }

class KeyboardReference : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        table = LayoutKeyTable::Read(L"QK720");
        ASSERT_EQ(104u, table.keys.size());
        ASSERT_NE(nullptr, render.Keyboard());
        render.Fill(table);
        frames.resize(table.keys.size() * kLightFrames);
        for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<unsigned char>((i * 37 + i / 104 * 91) & 0xFF);
        keyboard()->SetLightModeData(frames.data(), static_cast<int>(frames.size()));
        keyboard()->SetLightSpeed(4);
    }

    Keyboard* keyboard() { return render.Keyboard(); }

    size_t Find(const wchar_t* name, bool fromBack = false) const {
        for (size_t n = 0; n < table.keys.size(); ++n) {
            const size_t i = fromBack ? table.keys.size() - 1 - n : n;
            if (table.keys[i].name == name) return i;
        }
        return 0;
    }
    unsigned long Code(const wchar_t* name, bool fromBack = false) const { return table.keys[Find(name, fromBack)].code; }

    // State a: a rainbow of colours, the movement keys marked, nothing
    // hovered or selected, light frame 0, the layout's names.
    void StateA() {
        for (size_t i = 0; i < table.keys.size(); ++i) {
            const int x = table.keys[i].rect.left * 255 / table.width;
            keyboard()->SetKeyColor(table.keys[i].code, RGB(255 - x, x, (i * 40) & 0xFF));
        }
        keyboard()->SetKeyColor(Code(L"Esc"), 0x000000FF);
        keyboard()->SetKeyColor(Code(L"Space"), 0);
        for (const wchar_t* name : {L"W", L"A", L"S", L"D", L"Space"}) keyboard()->SetKeyCheck(Code(name), 1);
        keyboard()->UpdateControl(1, 0);
    }

    // State b: other colours, the number pad marked instead, F5 hovered and
    // Enter selected, other light frames, four keys renamed.
    void StateB() {
        for (size_t i = 0; i < table.keys.size(); ++i) {
            keyboard()->SetKeyColor(table.keys[i].code, RGB((i * 53) & 0xFF, 200 - (i % 7) * 25, (i * 11) & 0xFF));
        }
        keyboard()->ResetAllItemCheck(0);
        for (const wchar_t* name : {L"Num", L"7", L"8", L"9", L"+"}) keyboard()->SetKeyCheck(Code(name, true), 1);
        const RECT& f5 = table.keys[Find(L"F5")].rect;
        keyboard()->OnControlMouseMove(0, CPoint(kControl.left + (f5.left + f5.right) / 2,
                                                 kControl.top + (f5.top + f5.bottom) / 2));
        keyboard()->SetSelectItem(static_cast<int>(Find(L"Enter")));
        keyboard()->SetLightModeData(&frames[table.keys.size()], static_cast<int>(table.keys.size()));
        keyboard()->SetKeyDesc(Code(L"Esc"), L"Escape");
        keyboard()->SetKeyDesc(Code(L"F1"), L"Mute");
        keyboard()->SetKeyDesc(Code(L"Q"), L"Fire!");
        keyboard()->SetKeyDesc(Code(L"Space"), L"Jump and glide");
        keyboard()->UpdateControl(1, 0);
    }

    // State c: b on a narrower control over another background.
    void StateC() {
        render.SetBackground(kOtherBackground);
        keyboard()->SetRect(kNarrow);
    }

    void Check(int mode, char state) {
        const std::vector<uint32_t> drawn = render.Draw();
        ReferenceImage::Save(drawn, KeyboardRender::kSurfaceWidth, KeyboardRender::kSurfaceHeight,
                             ShotPath(mode, state));
        if (Writing()) {
            if (mode == Keyboard::kModeMusic) return;
            ASSERT_TRUE(ReferenceImage::Save(drawn, KeyboardRender::kSurfaceWidth, KeyboardRender::kSurfaceHeight,
                                             ReferencePath(mode, state)));
            return;
        }
        const std::vector<uint32_t> reference = ReferenceImage::Load(
            ReferencePath(mode, state), KeyboardRender::kSurfaceWidth, KeyboardRender::kSurfaceHeight);
        const PixelDifference difference =
            PixelDifference::Of(reference, drawn, KeyboardRender::kSurfaceWidth, kTolerance);
        EXPECT_TRUE(!difference.sizeDiffers && difference.over == 0)
            << "mode " << mode << " state " << state << ": " << difference.Describe();
    }

    LayoutKeyTable table;
    KeyboardRender render{kControl};
    std::vector<unsigned char> frames;
};

} // namespace

TEST_P(KeyboardReference, ThreeStatesThenTheNextMode) {
    const int mode = GetParam();
    keyboard()->SetKeyboardCtrlMode(mode);
    StateA();
    Check(mode, 'a');
    StateB();
    Check(mode, 'b');
    StateC();
    Check(mode, 'c');
    // Whatever the last mode kept must not show in the next one.
    keyboard()->SetKeyboardCtrlMode(NextMode(mode));
    if (!Writing()) Check(NextMode(mode), 'c');
}

// Drawn again with nothing changed, the picture shows the same.
TEST_P(KeyboardReference, UnchangedRedrawShowsTheSame) {
    const int mode = GetParam();
    keyboard()->SetKeyboardCtrlMode(mode);
    StateA();
    const std::vector<uint32_t> first = render.Draw();
    keyboard()->UpdateControl(1, 0);
    const std::vector<uint32_t> again = render.Draw();
    EXPECT_EQ(0, PixelDifference::Of(first, again, KeyboardRender::kSurfaceWidth, 0).over);
    // The state b drawing differs from a's where the states differ.
    StateB();
    EXPECT_GT(PixelDifference::Of(first, render.Draw(), KeyboardRender::kSurfaceWidth, kTolerance).over, 20);
}

// A tick to the next light frame shows what a picture whose frames start
// there shows.
TEST(KeyboardLightTick, TheNextFrameShowsAsThatFrameDrawnFirst) {
    const LayoutKeyTable table = LayoutKeyTable::Read(L"QK720");
    ASSERT_EQ(104u, table.keys.size());
    std::vector<unsigned char> frames(table.keys.size() * kLightFrames);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<unsigned char>((i * 29 + 7) & 0xFF);
    KeyboardRender ticked(kControl);
    KeyboardRender started(kControl);
    for (KeyboardRender* render : {&ticked, &started}) {
        render->Fill(table);
        render->Keyboard()->SetLightSpeed(4);
        render->Keyboard()->SetKeyboardCtrlMode(Keyboard::kModeLight);
    }
    ticked.Keyboard()->SetLightModeData(frames.data(), static_cast<int>(frames.size()));
    const std::vector<uint32_t> first = ticked.Draw();
    for (int frame = 1; frame < kLightFrames; ++frame) {
        ticked.Keyboard()->OnControlTimer();
        ASSERT_EQ(frame, ticked.Keyboard()->GetFrameIndex());
        started.Keyboard()->SetLightModeData(&frames[table.keys.size() * frame],
                                             static_cast<int>(table.keys.size()));
        const PixelDifference difference =
            PixelDifference::Of(started.Draw(), ticked.Draw(), KeyboardRender::kSurfaceWidth, kTolerance);
        EXPECT_EQ(0, difference.over) << "frame " << frame << ": " << difference.Describe();
    }
    // Back to frame 0 after the last.
    ticked.Keyboard()->OnControlTimer();
    EXPECT_EQ(0, PixelDifference::Of(first, ticked.Draw(), KeyboardRender::kSurfaceWidth, kTolerance).over);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, KeyboardReference,
                         testing::Values(Keyboard::kModeNone, Keyboard::kModeCustomKey, Keyboard::kModeLight,
                                         Keyboard::kModeUserLight, Keyboard::kModeMusic),
                         [](const testing::TestParamInfo<int>& info) { return "Mode" + std::to_string(info.param); });
