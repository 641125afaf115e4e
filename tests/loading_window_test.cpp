// The loading window: where its logo, animation and close button lie, the
// animation's pace and wrap, the close button's clicks, the close request it
// ignores, and the skin set's own pictures.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "DesktopInputLock.h"
#include "LoadingWnd.h"
#include "Manager.h"
#include "ScreenPixels.h"
#include "TestEnvironment.h"
#include "TestSkins.h"

namespace {

// Opens up LoadingWnd for the tests: the using lines make its drawing and image loading callable,
// and the getters read its state without changing it. Since nothing is overridden, the tests run
// the window's real behaviour.
class ProbeLoading : public Pelk::LoadingWnd {
public:
    using LoadingWnd::DrawWindow;
    using LoadingWnd::LoadCloseImage;
    using LoadingWnd::LoadLogoImage;
    int CurrentFrame() const { return m_currentFrame; }
    int AnimationFrames() const { return m_animationFrames; }
    int Animating() const { return m_animating; }
    int CloseState() const { return m_closeState; }
    RECT CloseRect() const { return m_closeRect; }
    bool HasLogo() const { return m_logo.IsGood(); }
};

// A hidden 10 x 10 window that stands in for the loading window's parent. It uses the system
// STATIC class, so no window class has to be registered, and it is never shown, so it can't cover
// the pixels the tests read.
class ParentWindow {
public:
    ParentWindow() {
        m_window = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    }
    ~ParentWindow() { DestroyWindow(m_window); }
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;
    HWND Handle() const { return m_window; }

    // Takes every 0x5F4 posted to the window so far.
    int TakeCloseClicks() const {
        int clicks = 0;
        MSG message;
        // The filter's two ends are the same message, so other messages stay queued. PM_REMOVE
        // takes each click out as it is counted, so a second call straight after returns 0.
        while (PeekMessageW(&message, m_window, Pelk::LoadingWnd::kCloseClickedMessage,
                            Pelk::LoadingWnd::kCloseClickedMessage, PM_REMOVE))
            ++clicks;
        return clicks;
    }

private:
    HWND m_window;
};

// Dispatches what is queued for this thread's windows and returns once the queue is empty, without
// waiting for more. Timer ticks and posted messages reach the loading window only through this
// loop, whereas SendMessageW calls its procedure directly.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A test animation from the build folder, copied under the skin folder
// (where the window loads from) for the test's life.
class SkinCopy {
public:
    explicit SkinCopy(const wchar_t* testFile) {
        m_name = TestEnvironment::DeviceName() + L"-" + testFile;
        // The relative part is appended straight to the module path, so that path must end in a
        // separator. The same holds for the skin path in SkinFolder.
        const std::wstring from = std::wstring(Pelk::GetModulePath().GetString()) + L"..\\testdata\\" + testFile;
        // FALSE lets the copy replace a file of the same name, such as one left by an aborted run.
        m_copied = CopyFileW(from.c_str(), (SkinFolder() + m_name).c_str(), FALSE) != FALSE;
    }
    ~SkinCopy() { DeleteFileW((SkinFolder() + m_name).c_str()); }
    SkinCopy(const SkinCopy&) = delete;
    SkinCopy& operator=(const SkinCopy&) = delete;
    bool Copied() const { return m_copied; }
    // The bare name, for LoadGifImage, which looks in the skin folder itself; Path gives the full
    // path that GDI+ needs.
    CString Name() const { return CString(m_name.c_str()); }
    std::wstring Path() const { return SkinFolder() + m_name; }

private:
    static std::wstring SkinFolder() { return Pelk::GetSkinPath().GetString(); }
    std::wstring m_name;
    bool m_copied = false;
};

// The colour of each frame of a GIF, read with GDI+.
std::vector<DWORD> FrameColours(const std::wstring& path) {
    std::vector<DWORD> colours;
    // GDI+ keeps the file open for as long as the Bitmap lives. It is local, so the file is
    // released on return.
    Gdiplus::Bitmap gif(path.c_str());
    GUID time = Gdiplus::FrameDimensionTime;
    const UINT frames = gif.GetFrameCount(&time);
    for (UINT i = 0; i < frames; ++i) {
        gif.SelectActiveFrame(&time, i);
        Gdiplus::Color colour;
        // The middle of a 232 x 58 picture, the size that the layout test finds on screen.
        gif.GetPixel(116, 29, &colour);
        // Drops the alpha byte, leaving 0xRRGGBB like the colour constants below.
        colours.push_back(colour.GetValue() & 0x00FFFFFF);
    }
    return colours;
}

constexpr DWORD kBackground = 0x283848;
constexpr DWORD kLogo = 0xD0D8E0;
const std::vector<DWORD> kCloseFrames{0x902020, 0xB03030, 0xD04040, 0x606060};
// Left, top, right and bottom, so the window is 400 x 300. The expected positions and the row
// width in At depend on this size.
const CRect kPlace(300, 200, 700, 500);

// A loading window of 400 x 300 with test pictures and its timer stopped,
// so that the test gives the ticks.
class LoadingFixture : public testing::Test {
protected:
    void SetUp() override {
        background = TestSkins::WriteStrip(L"loading-bk", 30, 30, {kBackground});
        logo = TestSkins::WriteStrip(L"loading-logo", 100, 40, {kLogo});
        close = TestSkins::WriteStrip(L"loading-close", 30, 30, kCloseFrames);
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_FALSE(background.empty() || logo.empty() || close.empty());
        ASSERT_NE(nullptr, loading.CreateDlg(parent.Handle(), kPlace));
        // Has to follow CreateDlg, which starts timer 100. Left running, it would add ticks to
        // those the tests count.
        KillTimer(loading.GetSafeHwnd(), 100);
        ASSERT_EQ(1, loading.LoadBKImage(CString(background.c_str())));
        ASSERT_TRUE(loading.LoadLogoImage(CString(logo.c_str())));
        ASSERT_TRUE(loading.LoadCloseImage(CString(close.c_str())));
    }
    void TearDown() override {
        loading.DestroyWindow();
        TestSkins::Remove(background);
        TestSkins::Remove(logo);
        TestSkins::Remove(close);
    }

    // What the window shows, read from the screen.
    std::vector<DWORD> Shown() { return ScreenPixels::CaptureWindow(loading.GetSafeHwnd()); }
    // Pixels are stored row by row from the top left: (200, 150) is index 150 * 400 + 200 = 60200.
    // The index is not checked, so x must stay below 400 and y below 300.
    static DWORD At(const std::vector<DWORD>& pixels, int x, int y) { return pixels[static_cast<size_t>(y) * 400 + x]; }

    // Members are destroyed in reverse order, so the loading window goes before its parent, and
    // the desktop lock is held until both are gone.
    DesktopInputLock desktop;
    ParentWindow parent;
    ProbeLoading loading;
    std::wstring background, logo, close;
};

void ExpectColour(DWORD expected, DWORD actual, const char* what) {
    // Allows a small colour difference instead of asking for equality. The failure text gives the
    // actual colour in hex.
    EXPECT_LT(ScreenPixels::Distance2(expected, actual), 12) << what << ": " << std::hex << actual;
}

} // namespace

TEST_F(LoadingFixture, LaysOutLogoAnimationAndCloseButton) {
    SkinCopy gif(L"frames12.gif");
    ASSERT_TRUE(gif.Copied());
    const std::vector<DWORD> frames = FrameColours(gif.Path());
    ASSERT_EQ(12u, frames.size());
    // The return value is 0 even though the load succeeds, so the frame count is what shows that
    // the animation is there.
    EXPECT_EQ(0, loading.LoadGifImage(gif.Name()));
    EXPECT_EQ(12, loading.AnimationFrames());

    const RECT close = loading.CloseRect();
    // The left edge lies 39 pixels in from the window's right side, 400 - 39 = 361, and the width
    // is that of one strip frame, here 30.
    EXPECT_EQ(361, close.left);
    EXPECT_EQ(10, close.top);
    EXPECT_EQ(391, close.right);
    EXPECT_EQ(40, close.bottom);

    loading.DrawWindow();
    EXPECT_NE(0, GetWindowLongPtrW(loading.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    const std::vector<DWORD> shown = Shown();
    ASSERT_EQ(400u * 300u, shown.size());
    struct Probe {
        int x, y;
        DWORD colour;
        const char* what;
    };
    // Points come in pairs just inside and just outside an edge, so a shift of one pixel shows.
    // The animation is centred: (400 - 232) / 2 = 84 and (300 - 58) / 2 = 121. The logo is centred
    // across, (400 - 100) / 2 = 150, and ends 20 pixels above the animation: 121 - 20 - 40 = 61.
    const Probe probes[] = {
        {200, 200, kBackground, "background"},
        {84, 121, frames[0], "animation, top left"},
        {315, 178, frames[0], "animation, bottom right"},
        {83, 150, kBackground, "left of the animation"},
        {316, 150, kBackground, "right of the animation"},
        {200, 120, kBackground, "above the animation"},
        {200, 179, kBackground, "below the animation"},
        {150, 61, kLogo, "logo, top left"},
        {249, 100, kLogo, "logo, bottom right"},
        {149, 80, kBackground, "left of the logo"},
        {200, 101, kBackground, "below the logo"},
        {361, 10, kCloseFrames[0], "close button, top left"},
        {390, 39, kCloseFrames[0], "close button, bottom right"},
        {391, 25, kBackground, "right of the close button"},
    };
    for (const Probe& probe : probes) ExpectColour(probe.colour, At(shown, probe.x, probe.y), probe.what);
}

TEST_F(LoadingFixture, AdvancesAFrameEverySecondTickAndWraps) {
    SkinCopy gif(L"frames12.gif");
    ASSERT_TRUE(gif.Copied());
    const std::vector<DWORD> frames = FrameColours(gif.Path());
    ASSERT_EQ(12u, frames.size());
    loading.LoadGifImage(gif.Name());
    loading.DrawWindow();

    for (int tick = 1; tick <= 24; ++tick) {
        loading.OnTimer(100);
        // Integer division gives the pace: tick 1 still shows frame 0, tick 2 shows frame 1, tick
        // 22 the last frame, 11, and tick 24 wraps to 0.
        const int expected = (tick / 2) % 12;
        ASSERT_EQ(expected, loading.CurrentFrame()) << "tick " << tick;
        if (tick == 2 || tick == 22 || tick == 24) {
            // DrawWindow is not called in the loop, so this also shows that OnTimer redraws the
            // window itself.
            ExpectColour(frames[expected], At(Shown(), 200, 150), ("frame after tick " + std::to_string(tick)).c_str());
        }
    }
    // Other timers do nothing.
    loading.OnTimer(101);
    // Two calls are needed: at two ticks a frame, a single wrongly counted tick would leave the
    // frame number unchanged.
    loading.OnTimer(101);
    EXPECT_EQ(0, loading.CurrentFrame());
}

// One frame is loaded and counted, yet the background shows in its place: a picture with nothing
// to animate is not painted.
TEST_F(LoadingFixture, SingleFrameIsNeverDrawn) {
    SkinCopy gif(L"frames1.gif");
    ASSERT_TRUE(gif.Copied());
    loading.LoadGifImage(gif.Name());
    EXPECT_EQ(1, loading.AnimationFrames());
    loading.DrawWindow();
    ExpectColour(kBackground, At(Shown(), 200, 150), "where the animation would be");
    // A missing file leaves no animation at all.
    loading.LoadGifImage(CString(L"no-such-animation.gif"));
    EXPECT_EQ(0, loading.AnimationFrames());
}

TEST_F(LoadingFixture, CloseButtonClickPostsOnceToTheParent) {
    HWND window = loading.GetSafeHwnd();
    const LPARAM inside = MAKELPARAM(375, 25), outside = MAKELPARAM(200, 25);
    // Empties the queue first, so that the later counts cover this test's clicks alone.
    parent.TakeCloseClicks();

    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    // The state is also the index of the strip frame drawn: 0 at rest, 1 under the mouse, 2
    // pressed. That is why kCloseFrames[2] is expected below.
    EXPECT_EQ(2, loading.CloseState());
    loading.DrawWindow();
    ExpectColour(kCloseFrames[2], At(Shown(), 375, 25), "pressed close button");
    SendMessageW(window, WM_LBUTTONUP, 0, inside);
    EXPECT_EQ(1, loading.CloseState());
    EXPECT_EQ(1, parent.TakeCloseClicks());

    // A press that is released off the button is cancelled, and a release with no press before it
    // does nothing. Neither may post, so the count taken after both is 0.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    SendMessageW(window, WM_LBUTTONUP, 0, outside);
    EXPECT_EQ(0, loading.CloseState());
    SendMessageW(window, WM_LBUTTONUP, 0, outside);
    EXPECT_EQ(0, parent.TakeCloseClicks());

    SendMessageW(window, WM_MOUSEMOVE, 0, inside);
    EXPECT_EQ(1, loading.CloseState());
    SendMessageW(window, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(0, loading.CloseState());
}

TEST_F(LoadingFixture, IgnoresTheLibraryCloseRequest) {
    HWND window = loading.GetSafeHwnd();
    EXPECT_EQ(1, SendMessageW(window, 0x442, 1, 0));
    // Pump follows so that anything this call posts is handled before the window is checked.
    loading.CloseWindow();
    Pump();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(1, loading.Animating());

    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(0, loading.Animating());
}

// Does without the fixture, whose SetUp replaces the pictures and stops the timer. Here CreateDlg
// alone must load the pictures and start the animation.
TEST(LoadingWindowTest, AnimatesTheSkinSetsOwnPictures) {
    DesktopInputLock desktop;
    ParentWindow parent;
    ProbeLoading loading;
    ASSERT_NE(nullptr, loading.CreateDlg(parent.Handle(), kPlace));
    EXPECT_EQ(12, loading.AnimationFrames());
    EXPECT_TRUE(loading.HasLogo());
    // The skin set's close strip is 4 frames of 20 x 20.
    const RECT close = loading.CloseRect();
    EXPECT_EQ(361, close.left);
    EXPECT_EQ(381, close.right);
    EXPECT_EQ(30, close.bottom);

    // Timer 100 runs the animation by itself (how fast depends on the
    // machine: each frame is a GDI+ redraw).
    const DWORD start = GetTickCount();
    int changes = 0, last = loading.CurrentFrame();
    // Gives up after ten seconds, so a stalled animation fails the test instead of hanging it. The
    // unsigned subtraction stays right even if the tick count wraps to zero meanwhile.
    while (changes < 3 && GetTickCount() - start < 10000) {
        Pump();
        // Compares the frame before and after a pump, so several advances within one pump count as
        // one change.
        if (loading.CurrentFrame() != last) ++changes;
        last = loading.CurrentFrame();
        Sleep(2);
    }
    EXPECT_GE(changes, 3);
    loading.DestroyWindow();
}
