// The drop shadow: its settings, the computed picture (kernel, soft edges,
// the hole under the window), and the shadow window following a real parent
// window through moves, resizes, minimising and destruction.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "DesktopInputLock.h"
#include "MShadow.h"
#include "Manager.h"
#include "PaintManager.h"
#include "TestSkins.h"

namespace {

// Opens the shadow's inner workings to the tests.
class ProbeShadow : public Pelk::MShadow {
public:
    using MShadow::CreateFor;
    using MShadow::GetShadowMap;
    using MShadow::KernelRadius;
    using MShadow::MakeKernel;
    using MShadow::MakeShadow;
    using MShadow::PreMultiply;

    HWND Window() const { return m_window; }
    // A set of bits. The tests below see 7 while the parent is visible and 1 while it is hidden;
    // the bit 2 is clear while it is minimised.
    BYTE Status() const { return m_status; }
    int Size() const { return m_size; }
    int Sharpness() const { return m_sharpness; }
    int Darkness() const { return m_darkness; }
    int XOffset() const { return m_xOffset; }
    int YOffset() const { return m_yOffset; }
    int ImageMode() const { return m_imageMode; }

    // The kernel cell at row offset i and column offset j from its centre.
    UINT KernelAt(int i, int j) {
        // The kernel is a square of 2k + 1 cells a side, stored row by row. With radius 5 a row
        // has 11 cells, so the centre (0, 0) is cell 5 x 11 + 5 = 60 and (-1, 0) is cell 49. It is
        // made anew on each call and so follows the settings in force at that moment.
        const int k = KernelRadius();
        return MakeKernel()[static_cast<size_t>(i + k) * (2 * k + 1) + (j + k)];
    }
};

// A top-level popup with a paint manager on it, the way library windows
// are shadowed. Messages it receives are counted by kind.
class ShadowParent {
public:
    // Without a paint manager when withManager is false (its set-up loads
    // the program's font, which would dominate a test of hundreds of windows).
    ShadowParent(int x, int y, int width, int height, bool visible = true, bool withManager = true) {
        // A static local runs the registration once per process, however many parents are made;
        // registering the same class name again would fail.
        static const ATOM registered = [] {
            WNDCLASSEXW windowClass{sizeof(windowClass)};
            windowClass.lpfnWndProc = &ShadowParent::Procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"PelkShadowParent";
            return RegisterClassExW(&windowClass);
        }();
        (void)registered;
        // The object's own address travels as the creation parameter, and Procedure picks it up in
        // WM_NCCREATE.
        m_window = CreateWindowExW(0, L"PelkShadowParent", L"shadowed", WS_POPUP, x, y, width, height,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), this);
        if (withManager) m_manager.Init(m_window, nullptr);
        if (visible) ShowWindow(m_window, SW_SHOWNOACTIVATE);
        Pump();
    }
    // The window has to go while the members still exist: DestroyWindow sends its messages to
    // Procedure directly, and that writes to seen. The check covers a window that was destroyed
    // earlier.
    ~ShadowParent() {
        if (IsWindow(m_window)) DestroyWindow(m_window);
        m_manager.DestroyData();
    }
    // Not copyable, since the window holds a pointer to this very object.
    ShadowParent(const ShadowParent&) = delete;
    ShadowParent& operator=(const ShadowParent&) = delete;

    HWND Handle() const { return m_window; }
    Pelk::PaintManager& Manager() { return m_manager; }
    RECT Rect() const {
        RECT rect{};
        GetWindowRect(m_window, &rect);
        return rect;
    }

    struct Seen {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Seen> seen;

    // Handles what is queued for this thread and returns without waiting. WM_PAINT comes only when
    // no other message is left, so after this call the paints caused by the earlier messages are
    // done too.
    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // The pointer is stored with the first message that carries it. Anything that arrives
        // sooner finds null, which is why self is tested below.
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<ShadowParent*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Only messages from WM_USER up are recorded, so the system's own sizing, moving and
        // painting messages do not disturb the counts.
        if (self && message >= WM_USER) self->seen.push_back(Seen{message, wParam, lParam});
        // BeginPaint marks the window as painted. Without that, Windows would go on producing
        // WM_PAINT and Pump would never end.
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    Pelk::PaintManager m_manager;
};

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The place where a shadow is expected: the parent's rectangle moved by the offset, then widened
// on all four sides. A parent at (200, 150)-(440, 310) with offset 5, 5 and size 4 gives (201,
// 151)-(449, 319), which is larger by 8 each way.
RECT Grown(const RECT& rect, int dx, int dy, int grow) {
    return RECT{rect.left + dx - grow, rect.top + dy - grow, rect.right + dx + grow, rect.bottom + dy + grow};
}

void ExpectRect(const RECT& expected, const RECT& actual) {
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}

class ShadowTest : public testing::Test {
protected:
    // The window class must exist before a test creates a shadow window. The result is not
    // checked, because 0 also comes back when the class is already registered.
    static void SetUpTestSuite() { Pelk::MShadow::Initialize(Pelk::Manager::m_hInstance, false); }
};

// Pixel (x, y) of a bottom-up picture, top row first.
UINT PictureAt(const std::vector<UINT>& pixels, int width, int height, int x, int y) {
    // The first stored row is the lowest one, so in a picture 128 high y = 127 reads row 0 and y =
    // 0 reads row 127.
    return pixels[static_cast<size_t>(height - 1 - y) * width + x];
}

} // namespace

TEST_F(ShadowTest, RegistersTheClassOnceUnlessForced) {
    // The suite's set-up has already registered the class, so the plain call reports 0 and only
    // the forced one does the work again.
    EXPECT_EQ(0, Pelk::MShadow::Initialize(Pelk::Manager::m_hInstance, false));
    EXPECT_EQ(1, Pelk::MShadow::Initialize(Pelk::Manager::m_hInstance, true));
    WNDCLASSEXW info{sizeof(info)};
    ASSERT_TRUE(GetClassInfoExW(Pelk::Manager::m_hInstance, L"ShadowWnd", &info));
    EXPECT_EQ(static_cast<UINT>(CS_HREDRAW | CS_VREDRAW), info.style);
}

TEST_F(ShadowTest, SettersRefuseValuesOutOfRangeAndKeepTheOldOnes) {
    ProbeShadow shadow;
    EXPECT_EQ(0, shadow.Size());
    EXPECT_EQ(5, shadow.Sharpness());
    EXPECT_EQ(150, shadow.Darkness());

    struct Case {
        const char* what;
        int result;
        int expected;
    };
    // The setters run while this table is being filled, in the order written. By the time the loop
    // starts, every refused call has been made, and the checks after it would notice one that
    // returned 0 but still changed a field.
    const Case cases[] = {
        {"size 36", shadow.SetSize(36), 0},
        {"size -36", shadow.SetSize(-36), 0},
        {"sharpness 36", shadow.SetSharpness(36), 0},
        {"darkness 256", shadow.SetDarkness(256), 0},
        {"position (10, 40)", shadow.SetPosition(10, 40), 0},
        {"position (-36, 0)", shadow.SetPosition(-36, 0), 0},
        {"corner with a negative side", shadow.SetShadowCorner(RECT{1, 2, -1, 4}), 0},
        {"null image name", shadow.SetImage(static_cast<const wchar_t*>(nullptr)), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.result) << c.what;
    EXPECT_EQ(0, shadow.Size());
    EXPECT_EQ(5, shadow.Sharpness());
    EXPECT_EQ(150, shadow.Darkness());
    EXPECT_EQ(5, shadow.XOffset());
    EXPECT_EQ(5, shadow.YOffset());
    EXPECT_EQ(0, shadow.ImageMode());

    // The limits themselves belong to the range: 35 and -35 are taken where 36 and -36 were
    // refused. A refused position changes neither offset, even when only one of the two is out of
    // range, as with (10, 40).
    EXPECT_EQ(1, shadow.SetSize(-35));
    EXPECT_EQ(-35, shadow.Size());
    EXPECT_EQ(1, shadow.SetSize(35));
    EXPECT_EQ(1, shadow.SetSharpness(35));
    EXPECT_EQ(1, shadow.SetDarkness(255));
    EXPECT_EQ(1, shadow.SetPosition(-35, 35));
    EXPECT_EQ(-35, shadow.XOffset());
    EXPECT_EQ(35, shadow.YOffset());
    // Corner sides may be zero; one negative side is enough to refuse the whole rectangle.
    EXPECT_EQ(1, shadow.SetShadowCorner(RECT{0, 0, 0, 0}));
}

TEST_F(ShadowTest, KernelFallsOffLinearlyOverTheSharpness) {
    ProbeShadow shadow;
    ASSERT_EQ(1, shadow.SetSize(4));
    ASSERT_EQ(1, shadow.SetSharpness(5));
    ASSERT_EQ(1, shadow.SetDarkness(150));
    ASSERT_EQ(5, shadow.KernelRadius());
    // The expected alpha is (1 - distance / (sharpness + 1)) x darkness, cut to a whole number:
    // distance 1 gives 5 / 6 x 150 = 125, distance 3 gives 75. Beyond the sharpness it is 0
    // outright. Cell (1, 5) is about 5.1 away and would get 22 by the formula, yet it must be 0,
    // which makes the kernel round.
    struct Cell {
        int i, j;
        UINT alpha;
    };
    // (1 - 5 / 6) x 150 is just below 25 in double precision.
    const Cell cells[] = {{0, 0, 150}, {0, 1, 125}, {-1, 0, 125}, {0, 3, 75}, {3, 4, 24},
                          {0, -5, 24}, {5, 0, 24},  {1, 5, 0},    {4, 4, 0},  {-5, -5, 0}};
    for (const Cell& cell : cells) {
        // Black: only the alpha byte is set.
        EXPECT_EQ(cell.alpha << 24, shadow.KernelAt(cell.i, cell.j)) << cell.i << ", " << cell.j;
    }
}

TEST_F(ShadowTest, ColourIsPremultipliedByTheAlpha) {
    ProbeShadow shadow;
    // Each colour byte is multiplied by alpha / 255: 0x33 is 51, and 51 x 75 / 255 = 15 = 0x0F;
    // likewise 102 gives 30 and 153 gives 45. The top byte of the input is dropped, as the next
    // line shows, so the caller has to add the alpha itself.
    EXPECT_EQ(0x000F1E2Du, shadow.PreMultiply(0x00336699, 75));
    EXPECT_EQ(0x00336699u, shadow.PreMultiply(0xFF336699, 255));
    EXPECT_EQ(0u, shadow.PreMultiply(0x00FFFFFF, 0));
    ASSERT_EQ(1, shadow.SetSize(4));
    // The kernel stores finished pixels: alpha 75 is 0x4B in the top byte, with the premultiplied
    // colour below it. Layered windows with alpha per pixel expect this form.
    ASSERT_EQ(1, shadow.SetColor(0x00336699));
    // Distance 3 has alpha 75 with sharpness 5 and darkness 150.
    EXPECT_EQ(0x4B0F1E2Du, shadow.KernelAt(3, 0));
}

TEST_F(ShadowTest, PictureFollowsTheParentRegionWithAHoleUnderIt) {
    const int width = 200, height = 120;
    ShadowParent parent(300, 200, width, height, false);
    ProbeShadow shadow;
    ASSERT_EQ(1, shadow.SetSize(4));
    // The picture is larger than the parent by the size on both sides, here 208 by 128.
    const int ws = width + 8, hs = height + 8;
    RECT rect = parent.Rect();

    // Without a region the parent has no shape, so there is no shadow either.
    std::vector<UINT> pixels(static_cast<size_t>(ws) * hs, 0);
    shadow.MakeShadow(pixels.data(), parent.Handle(), &rect);
    int lit = 0;
    for (UINT pixel : pixels) lit += pixel != 0;
    EXPECT_EQ(0, lit);

    // The right and bottom edges of a region are excluded by this call, hence the + 1 to cover the
    // whole window. After success the system owns the region, so it is not deleted here.
    ASSERT_NE(0, SetWindowRgn(parent.Handle(), CreateRoundRectRgn(0, 0, width + 1, height + 1, 20, 20), FALSE));
    shadow.MakeShadow(pixels.data(), parent.Handle(), &rect);
    // Picture (X, Y) lies under parent point (X + 5 - 4, Y + 5 - 4).
    auto at = [&](int x, int y) { return PictureAt(pixels, ws, hs, x, y); };
    // These three points fall inside the parent's shape, for example (190, 110) at parent point
    // (191, 111), and must stay fully clear.
    EXPECT_EQ(0u, at(99, 59)) << "the middle of the window";
    EXPECT_EQ(0u, at(20, 20));
    EXPECT_EQ(0u, at(190, 110));
    // Below and right of the window: the dark inside, then the soft edge.
    EXPECT_EQ(150u << 24, at(99, 120));
    EXPECT_EQ(150u << 24, at(202, 60));
    // Rows 123, 125 and 127 carry the kernel's values for distances 1, 3 and 5, so the fading is
    // counted from row 122. Row 127 is the last of the picture, which means the edge fits in
    // without being cut.
    EXPECT_EQ(125u << 24, at(99, 123));
    EXPECT_EQ(75u << 24, at(99, 125));
    EXPECT_EQ(24u << 24, at(99, 127));
    EXPECT_EQ(24u << 24, at(207, 60));
    // The rounded corner stays lighter than the straight edge beside it.
    EXPECT_LT(at(205, 125), at(99, 125));
}

TEST_F(ShadowTest, FollowsItsParentAndStaysLargerByTwiceTheSize) {
    DesktopInputLock desktop;
    ProbeShadow shadow;
    // Declared after the shadow and therefore destroyed before it, so the shadow must cope with
    // the end of its parent.
    ShadowParent parent(200, 150, 240, 160);
    ASSERT_EQ(1, shadow.SetSize(4));
    shadow.Create(&parent.Manager()); // the show flag is still 0
    EXPECT_EQ(nullptr, shadow.Window());
    // The flag has to be set before Create, because the call above found it at 0 and made no
    // window.
    shadow.ShowShadow(1);
    shadow.Create(&parent.Manager());
    ASSERT_NE(nullptr, shadow.Window());
    EXPECT_EQ(7, shadow.Status());
    EXPECT_EQ(1u, ProbeShadow::GetShadowMap().count(parent.Handle()));
    // Together these two styles let mouse clicks fall through the shadow to whatever lies beneath.
    const LONG_PTR shadowExStyle = GetWindowLongPtrW(shadow.Window(), GWL_EXSTYLE);
    EXPECT_EQ(WS_EX_LAYERED | WS_EX_TRANSPARENT, shadowExStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT));
    // Windows keeps an owned window above its owner, so it is the hole in the picture that leaves
    // the parent uncovered. An owned window is also destroyed along with its owner.
    EXPECT_EQ(parent.Handle(), GetWindow(shadow.Window(), GW_OWNER));
    EXPECT_TRUE(IsWindowVisible(shadow.Window()));
    ExpectRect(Grown(parent.Rect(), 5, 5, 4), WindowRect(shadow.Window()));

    SetWindowPos(parent.Handle(), nullptr, 260, 190, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShadowParent::Pump();
    ExpectRect(Grown(parent.Rect(), 5, 5, 4), WindowRect(shadow.Window()));

    // Growing waits for the parent's paint; shrinking redraws at once.
    SetWindowPos(parent.Handle(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShadowParent::Pump();
    ExpectRect(Grown(parent.Rect(), 5, 5, 4), WindowRect(shadow.Window()));
    SetWindowPos(parent.Handle(), nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // There is no Pump before this check, so the shadow must have been redrawn inside SetWindowPos
    // itself.
    ExpectRect(Grown(parent.Rect(), 5, 5, 4), WindowRect(shadow.Window()));

    // A new size redraws a visible shadow at once.
    ASSERT_EQ(1, shadow.SetSize(10));
    ExpectRect(Grown(parent.Rect(), 5, 5, 10), WindowRect(shadow.Window()));

    ShowWindow(parent.Handle(), SW_MINIMIZE);
    ShadowParent::Pump();
    EXPECT_FALSE(IsWindowVisible(shadow.Window()));
    // Only this bit is tested; the others are left open while the parent is minimised.
    EXPECT_EQ(0, shadow.Status() & 2);

    ShowWindow(parent.Handle(), SW_HIDE);
    ShadowParent::Pump();
    // The same value as for a shadow created on a parent that was never shown.
    EXPECT_EQ(1, shadow.Status());
}

TEST_F(ShadowTest, DefaultSizeDrawsNothing) {
    DesktopInputLock desktop;
    ProbeShadow shadow;
    ShadowParent parent(200, 150, 240, 160);
    shadow.ShowShadow(1);
    shadow.Create(&parent.Manager());
    ASSERT_NE(nullptr, shadow.Window());
    // A size of 0 does not mean a shadow as large as the parent, 240 by 160. The window exists but
    // keeps an empty rectangle until a size is set.
    const RECT rect = WindowRect(shadow.Window());
    EXPECT_EQ(0, rect.right - rect.left);
    EXPECT_EQ(0, rect.bottom - rect.top);
}

TEST_F(ShadowTest, HiddenParentShowsItsShadowWhenShown) {
    DesktopInputLock desktop;
    ProbeShadow shadow;
    ShadowParent parent(200, 150, 240, 160, false);
    ASSERT_EQ(1, shadow.SetSize(6));
    shadow.ShowShadow(1);
    shadow.Create(&parent.Manager());
    ASSERT_NE(nullptr, shadow.Window());
    // Create makes the window even for a hidden parent; only showing it waits.
    EXPECT_EQ(1, shadow.Status());
    EXPECT_FALSE(IsWindowVisible(shadow.Window()));

    ShowWindow(parent.Handle(), SW_SHOWNOACTIVATE);
    // Sends the outstanding WM_PAINT straight to the window, and Pump then delivers what is still
    // queued.
    UpdateWindow(parent.Handle());
    ShadowParent::Pump();
    EXPECT_EQ(7, shadow.Status());
    EXPECT_TRUE(IsWindowVisible(shadow.Window()));
    ExpectRect(Grown(parent.Rect(), 5, 5, 6), WindowRect(shadow.Window()));
}

TEST_F(ShadowTest, DisabledShadowLetsEveryMessagePassUnchanged) {
    DesktopInputLock desktop;
    ProbeShadow shadow;
    ShadowParent parent(200, 150, 240, 160);
    ASSERT_EQ(1, shadow.SetSize(4));
    shadow.ShowShadow(1);
    shadow.Create(&parent.Manager());
    ASSERT_NE(nullptr, shadow.Window());
    shadow.DisableShadow(1);
    EXPECT_EQ(1, shadow.IsDisableShadow());
    EXPECT_FALSE(IsWindowVisible(shadow.Window()));
    const RECT before = WindowRect(shadow.Window());

    // The parent is moved, resized, hidden and shown again. With the shadow enabled, these steps
    // would have moved and redrawn it.
    SetWindowPos(parent.Handle(), nullptr, 320, 260, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(parent.Handle(), SW_HIDE);
    ShowWindow(parent.Handle(), SW_SHOWNOACTIVATE);
    ShadowParent::Pump();
    ExpectRect(before, WindowRect(shadow.Window()));
    EXPECT_FALSE(IsWindowVisible(shadow.Window()));
    EXPECT_EQ(7, shadow.Status());

    // Emptied so that only the next message is counted. A count of exactly 1 then shows that it
    // was passed on once, neither lost nor doubled.
    parent.seen.clear();
    EXPECT_EQ(0, SendMessageW(parent.Handle(), WM_USER + 7, 0x1234, 0x5678));
    ASSERT_EQ(1u, parent.seen.size());
    EXPECT_EQ(static_cast<UINT>(WM_USER + 7), parent.seen[0].message);
    EXPECT_EQ(0x1234u, parent.seen[0].wParam);
    EXPECT_EQ(0x5678, parent.seen[0].lParam);

    // Enabled again, it takes up the parent's state and place.
    shadow.DisableShadow(0);
    EXPECT_EQ(7, shadow.Status());
    EXPECT_TRUE(IsWindowVisible(shadow.Window()));
    ExpectRect(Grown(parent.Rect(), 5, 5, 4), WindowRect(shadow.Window()));
}

TEST_F(ShadowTest, ImageModeLiesOutsideByTheCornerMargins) {
    DesktopInputLock desktop;
    const std::wstring image = TestSkins::WriteStrip(L"shadow", 40, 40, {0x2060A0});
    ASSERT_FALSE(image.empty());
    {
        ProbeShadow shadow;
        ShadowParent parent(400, 300, 200, 120);
        ASSERT_EQ(1, shadow.SetImage(image.c_str()));
        EXPECT_EQ(1, shadow.ImageMode());
        // The four numbers are margins for left, top, right and bottom, not the corners of a
        // rectangle. In image mode they replace size and offset: a parent of 200 by 120 gets a
        // shadow of 222 by 142.
        ASSERT_EQ(1, shadow.SetShadowCorner(RECT{10, 8, 12, 14}));
        shadow.ShowShadow(1);
        shadow.Create(&parent.Manager());
        ASSERT_NE(nullptr, shadow.Window());
        const RECT r = parent.Rect();
        ExpectRect(RECT{r.left - 10, r.top - 8, r.right + 12, r.bottom + 14}, WindowRect(shadow.Window()));

        // The skin shows in the margin left of the window (colour only: the
        // screen here shows layered windows without blending them).
        ShadowParent::Pump();
        // GDI may hold drawing calls back in a batch, and the desktop needs a moment to show the
        // window, so both are given their time before the screen is read.
        GdiFlush();
        Sleep(50);
        HDC screen = GetDC(nullptr);
        // Half way into the left margin of 10 pixels and half way down the parent, away from the
        // corners.
        const COLORREF margin = GetPixel(screen, r.left - 5, (r.top + r.bottom) / 2);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(RGB(0x20, 0x60, 0xA0), margin);

        SetWindowPos(parent.Handle(), nullptr, 450, 320, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShadowParent::Pump();
        const RECT moved = parent.Rect();
        const RECT shadowRect = WindowRect(shadow.Window());
        EXPECT_EQ(moved.left - 10, shadowRect.left);
        EXPECT_EQ(moved.top - 8, shadowRect.top);
    }
    // Only after the block has ended, when the shadow that was given this file no longer exists.
    TestSkins::Remove(image);
}

TEST_F(ShadowTest, CopyGivesTheTargetTheSettings) {
    ProbeShadow source, target;
    ASSERT_EQ(1, source.SetSize(7));
    ASSERT_EQ(1, source.SetSharpness(9));
    ASSERT_EQ(1, source.SetDarkness(90));
    ASSERT_EQ(1, source.SetPosition(-3, 2));
    source.ShowShadow(1);
    // Copies from the object it is called on into its argument. Each value set above differs from
    // the default (0, 5, 150 and offsets 5, 5), so a setting left out would show.
    EXPECT_EQ(1, source.CopyShadow(&target));
    EXPECT_EQ(7, target.Size());
    EXPECT_EQ(9, target.Sharpness());
    EXPECT_EQ(90, target.Darkness());
    EXPECT_EQ(-3, target.XOffset());
    EXPECT_EQ(2, target.YOffset());
    EXPECT_EQ(1, target.IsShowShadow());
    EXPECT_EQ(0, target.ImageMode());
}

TEST_F(ShadowTest, AShadowDeletedBeforeItsParentGivesTheParentItsProcedureBack) {
    ShadowParent parent(200, 200, 160, 120);
    // Read before Create, because the shadow puts its own procedure in this place.
    const LONG_PTR original = GetWindowLongPtrW(parent.Handle(), GWLP_WNDPROC);
    HWND shadowWindow = nullptr;
    {
        ProbeShadow shadow;
        shadow.ShowShadow(1);
        shadow.SetSize(6);
        shadow.Create(&parent.Manager());
        shadowWindow = shadow.Window();
        ASSERT_NE(shadowWindow, nullptr);
        ASSERT_NE(GetWindowLongPtrW(parent.Handle(), GWLP_WNDPROC), original) << "subclassed";
    }
    // The shadow's destructor has done three things: put the old procedure back, destroyed its
    // window and removed the parent from the map.
    EXPECT_EQ(GetWindowLongPtrW(parent.Handle(), GWLP_WNDPROC), original);
    EXPECT_FALSE(IsWindow(shadowWindow));
    EXPECT_EQ(ProbeShadow::GetShadowMap().count(parent.Handle()), 0u);
    // The parent lives on: moving it, its messages and its end reach no
    // freed shadow.
    SetWindowPos(parent.Handle(), nullptr, 220, 230, 170, 130, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(parent.Handle(), WM_USER + 5, 1, 2);
    ShadowParent::Pump();
    ASSERT_FALSE(parent.seen.empty());
    EXPECT_EQ(parent.seen.back().message, static_cast<UINT>(WM_USER + 5));
}

TEST_F(ShadowTest, AShadowDeletedUnderALaterSubclassKeepsTheChainWhole) {
    ShadowParent parent(200, 200, 160, 120);
    // Static, because a lambda used as a window procedure cannot capture locals. The counter is
    // set to 0 again below so that a repeated run in the same process starts fresh.
    static WNDPROC below = nullptr;
    static int passed = 0;
    passed = 0;
    HWND shadowWindow = nullptr;
    {
        ProbeShadow shadow;
        shadow.ShowShadow(1);
        shadow.SetSize(6);
        shadow.Create(&parent.Manager());
        shadowWindow = shadow.Window();
        ASSERT_NE(shadowWindow, nullptr);
        // Someone subclasses the parent after the shadow did.
        below = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            parent.Handle(), GWLP_WNDPROC,
            reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                // Below is the shadow's procedure, and it is still called through here after the
                // shadow is gone.
                if (message == WM_USER + 6) ++passed;
                return CallWindowProcW(below, hwnd, message, wParam, lParam);
            })));
    }
    EXPECT_FALSE(IsWindow(shadowWindow));
    SendMessageW(parent.Handle(), WM_USER + 6, 0, 0);
    // Simply restoring the parent's first procedure would cut out the later subclass and leave
    // this at 0. The shadow's procedure therefore stays in the chain and must pass messages on
    // without its shadow.
    EXPECT_EQ(passed, 1);
    ASSERT_FALSE(parent.seen.empty());
    EXPECT_EQ(parent.seen.back().message, static_cast<UINT>(WM_USER + 6)) << "the parent's own procedure ran";
}

TEST_F(ShadowTest, FiveHundredShadowedParentsLeaveTheMapEmpty) {
    DesktopInputLock desktop;
    // A reference to the live map, so the checks below see entries come and go. It must start
    // empty, which also means that earlier tests left none behind.
    auto& shadows = ProbeShadow::GetShadowMap();
    ASSERT_TRUE(shadows.empty());
    // The shadows outlive their parents, as the paint managers that embed them do.
    std::vector<std::unique_ptr<ProbeShadow>> made;
    std::vector<HWND> shadowWindows;
    for (int i = 0; i < 500; ++i) {
        auto shadow = std::make_unique<ProbeShadow>();
        // Sizes run from 1 to 20 and sharpness from 0 to 29, so the pairs include a soft edge
        // wider than the shadow itself: i = 29 gives size 10 and sharpness 29.
        ASSERT_EQ(1, shadow->SetSize(1 + i % 20));
        ASSERT_EQ(1, shadow->SetSharpness(i % 30));
        shadow->ShowShadow(1);
        {
            ShadowParent parent(100 + i % 50, 100 + i % 40, 120 + i % 30, 80 + i % 20, true, false);
            // One more than the parent's own width and height, for the same reason as above. A
            // parent without a region would get an empty picture.
            SetWindowRgn(parent.Handle(), CreateRoundRectRgn(0, 0, 121 + i % 30, 81 + i % 20, 8, 8), FALSE);
            shadow->CreateFor(parent.Handle());
            ASSERT_NE(nullptr, shadow->Window());
            shadowWindows.push_back(shadow->Window());
            SetWindowPos(parent.Handle(), nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Grows each parent, at most 149 by 99 before, and the Pump that follows delivers the
            // paint a larger shadow waits for. The shrink after it needs no Pump.
            SetWindowPos(parent.Handle(), nullptr, 0, 0, 160, 110, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ShadowParent::Pump();
            SetWindowPos(parent.Handle(), nullptr, 0, 0, 90, 70, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ASSERT_EQ(1u, shadows.count(parent.Handle()));
        }
        // The parent has just been destroyed at the end of the inner block, while its shadow is
        // kept.
        made.push_back(std::move(shadow));
    }
    // All 500 shadows are still alive in made, so it was the end of the parents that emptied the
    // map, not the shadows' destructors.
    EXPECT_TRUE(shadows.empty());
    int alive = 0;
    for (HWND window : shadowWindows) alive += IsWindow(window) ? 1 : 0;
    EXPECT_EQ(0, alive);
}
