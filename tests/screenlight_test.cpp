// The screen light against Wine's real desktop under Xvfb: a full-screen
// window of solid colour blocks, then the cells the capture makes of it.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <thread>

#include "DesktopInputLock.h"
#include "ScreenLight.h"

namespace {

using namespace std::chrono_literals;

// 6 × 2 blocks: each covers 3 × 3 cells of the 18 × 6 reduction.
constexpr int kBlockColumns = 6;
constexpr int kBlockRows = 2;
// Adjoining entries differ by far more than the 12 per channel that CloseTo tolerates, so a
// picture shifted by one block can't pass for the old one. After one shift the first block goes
// from (220, 30, 30) to (30, 200, 40).
constexpr COLORREF kBlocks[kBlockRows][kBlockColumns] = {
    {RGB(220, 30, 30), RGB(30, 200, 40), RGB(40, 60, 210), RGB(230, 220, 40), RGB(200, 40, 200), RGB(40, 210, 220)},
    {RGB(250, 250, 250), RGB(20, 20, 20), RGB(128, 64, 0), RGB(0, 128, 128), RGB(255, 160, 120), RGB(90, 90, 160)},
};

// A topmost window over the whole screen, painted in blocks of one set of colours.
// A square 32-bit bitmap of single black and white pixels.
HBITMAP CheckerBitmap(int size) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // No device context is needed because DIB_RGB_COLORS takes no palette from one. The pixel
    // memory belongs to the bitmap and goes with it, so the caller owns the handle and must pass
    // it to DeleteObject.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<uint32_t*>(bits);
    // At 32 bits a pixel the rows have no padding, so y * size + x finds the pixel without a
    // stride. The positive height stores the bottom row first, which only swaps black and white
    // for an even size.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[y * size + x] = (x + y) % 2 ? 0x00FFFFFF : 0;
    return bitmap;
}

// Whether this system's HALFTONE stretch averages the pixels it reduces.
// Wine 8's keeps the brighter one instead.
bool HalftoneAverages() {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP source = CheckerBitmap(4);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC sourceDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(sourceDc, source);
    HGDIOBJ oldTarget = SelectObject(dc, target);
    SetStretchBltMode(dc, HALFTONE);
    // GDI asks for the brush origin to be set again after the mode changes to HALFTONE; without
    // that the brush may be misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, 1, 1, sourceDc, 0, 0, 4, 4, SRCCOPY);
    // GDI may still hold the stretch in its batch. The flush completes it before the pixel is read
    // straight from the section's memory.
    GdiFlush();
    int green = static_cast<int>(*static_cast<uint32_t*>(bits) >> 8 & 0xFF);
    // A bitmap can't be deleted while it is selected into a device context, so the old objects go
    // back in before the contexts and bitmaps are released.
    SelectObject(sourceDc, oldSource);
    SelectObject(dc, oldTarget);
    DeleteDC(sourceDc);
    DeleteDC(dc);
    DeleteObject(source);
    DeleteObject(target);
    // Eight white and eight black pixels average to about 127, which lies inside the range. A
    // stretch that picks one of the pixels gives 0 or 255 and falls outside it.
    return green > 64 && green < 192;
}

// Shows a picture that depends only on shift and checker: the public methods change one of them
// and call Repaint, and Paint reads them back. A window belongs to the thread that made it, so
// construction, repainting and destruction must stay on one thread.
class ColourBlockWindow {
public:
    ColourBlockWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &ColourBlockWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ScreenLightTestBlocks";
        RegisterClassW(&windowClass);
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
        window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"blocks", WS_POPUP, 0, 0, width, height,
                                 nullptr, nullptr, windowClass.hInstance, nullptr);
        // Messages sent during CreateWindowExW find no pointer yet and get the default handling.
        // The pointer has to be in place before the first paint, or Procedure would leave WM_PAINT
        // to the default handler and no blocks would appear.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(window, SW_SHOW);
        Repaint();
    }
    ~ColourBlockWindow() { DestroyWindow(window); }

    // Back on top of every other window, freshly painted.
    void Raise() {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, width, height, SWP_SHOWWINDOW);
        Repaint();
    }

    // A checker of single black and white pixels over the whole screen
    // instead of the blocks.
    void ShowChecker(bool show) {
        checker = show;
        Repaint();
    }

    // Shifts every block's colour to the next block's, to show a new picture.
    void Rotate() {
        ++shift;
        Repaint();
    }

    COLORREF BlockColour(int blockRow, int blockColumn) const {
        // The blocks are numbered row by row and the shift wraps round the twelve of them. With
        // shift 1 the last block (1, 5) gives (6 + 5 + 1) % 12 = 0 and takes the first colour, so
        // shift may keep growing.
        int index = (blockRow * kBlockColumns + blockColumn + shift) % (kBlockRows * kBlockColumns);
        return kBlocks[index / kBlockColumns][index % kBlockColumns];
    }

    // The colour under cell (column, row) of the 18 × 6 reduction.
    COLORREF CellColour(int column, int row) const { return BlockColour(row / 3, column / 3); }

private:
    // UpdateWindow paints synchronously, then the loop pumps messages for at least 20 × 10 ms.
    // Raise, ShowChecker and Rotate therefore each take 200 ms or more, and the picture is settled
    // when they return.
    void Repaint() {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        // Let the X server show the picture before the desktop is read.
        for (int i = 0; i < 20; ++i) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            std::this_thread::sleep_for(10ms);
        }
        GdiFlush();
    }

    void Paint() {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (checker) {
            // The brush repeats the 8 × 8 tile from the client origin. Since 8 is even, black and
            // white go on alternating across the tile edges and no seam of equal pixels appears.
            HBITMAP pattern = CheckerBitmap(8);
            HBRUSH brush = CreatePatternBrush(pattern);
            RECT all = {0, 0, width, height};
            SetBrushOrgEx(dc, 0, 0, nullptr);
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            DeleteObject(pattern);
            EndPaint(window, &paint);
            return;
        }
        for (int row = 0; row < kBlockRows; ++row) {
            for (int column = 0; column < kBlockColumns; ++column) {
                // Multiplying before dividing makes one block's right edge the next one's left
                // edge, so no gap opens when the width isn't a multiple of 6. At 1024 pixels,
                // column 1 runs from 170 to 341, and the last column ends exactly at the width.
                RECT block = {column * width / kBlockColumns, row * height / kBlockRows,
                              (column + 1) * width / kBlockColumns, (row + 1) * height / kBlockRows};
                HBRUSH brush = CreateSolidBrush(BlockColour(row, column));
                FillRect(dc, &block, brush);
                DeleteObject(brush);
            }
        }
        EndPaint(window, &paint);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ColourBlockWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_PAINT && self) {
            self->Paint();
            return 0;
        }
        // Repaint invalidates with the erase flag set. Answering 1 reports the background as
        // erased, and Paint then covers the whole client area itself.
        if (message == WM_ERASEBKGND)
            return 1;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window = nullptr;
    int width = 0;
    int height = 0;
    int shift = 0;
    bool checker = false;
};

// Compares the three low bytes one by one, so the cell must have the byte order of a COLORREF, red
// lowest. Against an expected 220, a channel of 208 still passes and 207 fails. The unused top
// byte has to be exactly zero.
bool CloseTo(uint32_t cell, COLORREF expected, int tolerance = 12) {
    for (int shift = 0; shift < 24; shift += 8) {
        int difference = static_cast<int>(cell >> shift & 0xFF) - static_cast<int>(expected >> shift & 0xFF);
        if (std::abs(difference) > tolerance)
            return false;
    }
    return (cell >> 24) == 0;
}

// Prints the value as stored, with blue first: RGB(220, 30, 30) comes out as 1E1EDC. Even eight
// digits and the terminator fit the buffer.
std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "%06X", value);
    return text;
}

// A thread snapshot covers the whole system whatever process id is passed, so the owner of each
// entry has to be compared. Thread32First fails unless dwSize was filled in beforehand.
int ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    CloseHandle(snapshot);
    return count;
}

class ScreenLightTest : public testing::Test {
protected:
    // One window for all the tests: Wine takes a while to take a full-screen
    // window down. While it covers the desktop, no other test may show or
    // click windows there.
    static void SetUpTestSuite() {
        // The lock is taken before the window covers the desktop and released only after the
        // window is destroyed, so the screen is covered only while the lock is held.
        desktop = new DesktopInputLock();
        window = new ColourBlockWindow();
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
        delete desktop;
        desktop = nullptr;
    }

    void SetUp() override { blocks.Raise(); }

    static DesktopInputLock* desktop;
    static ColourBlockWindow* window;
    // Bound anew for each test object. This works because the suite's set-up has already created
    // the window when the first fixture is constructed.
    ColourBlockWindow& blocks = *window;
    std::unique_ptr<ScreenLight> light = std::make_unique<ScreenLight>();

    uint32_t Cell(int column, int row) const { return light->cells[ScreenLight::CellIndex(column, row)]; }
};

DesktopInputLock* ScreenLightTest::desktop = nullptr;
ColourBlockWindow* ScreenLightTest::window = nullptr;

TEST_F(ScreenLightTest, CellsMatchTheColourBlocksOnTheScreen) {
    // The grid size is written directly and CaptureFrame runs on the test's own thread. No worker
    // has been started, so the cells can be read straight afterwards.
    light->columns = 18;
    light->rows = 6;
    light->CaptureFrame();
    for (int column = 0; column < 18; ++column)
        for (int row = 0; row < 6; ++row)
            EXPECT_TRUE(CloseTo(Cell(column, row), blocks.CellColour(column, row)))
                << "cell " << column << ", " << row << ": " << Hex(Cell(column, row)) << " instead of "
                << Hex(blocks.CellColour(column, row));
    // The cells of one column lie next to each other, so the indices between (0, 6) and (1, 0) are
    // the unused tail of column 0. They are still zero because each test gets a new ScreenLight.
    for (int index = ScreenLight::CellIndex(0, 6); index < ScreenLight::CellIndex(1, 0); ++index)
        EXPECT_EQ(light->cells[index], 0u) << "rows 6 and 7 of a 6-row grid are not written";
}

TEST_F(ScreenLightTest, AFinePatternIsNotDarkenedByTheReduction) {
    // Stretching the desktop in the default mode ANDs the pixels it drops
    // together: black and white pixels side by side turn black.
    blocks.ShowChecker(true);
    light->columns = 18;
    light->rows = 6;
    light->CaptureFrame();
    // The shared window goes back to the blocks before anything is checked, so a failing
    // expectation can't leave the checker up for the next test.
    blocks.ShowChecker(false);
    const bool averages = HalftoneAverages();
    for (int column = 0; column < 18; ++column) {
        for (int row = 0; row < 6; ++row) {
            uint32_t cell = Cell(column, row);
            SCOPED_TRACE(testing::Message() << "cell " << column << ", " << row << ": " << Hex(cell));
            for (int shift = 0; shift < 24; shift += 8) {
                int channel = static_cast<int>(cell >> shift & 0xFF);
                // The lower bound holds for an averaging stretch, near 127, as well as for one
                // that keeps the brighter pixel, at 255. The upper bound is checked only where
                // HalftoneAverages found real averaging.
                EXPECT_GE(channel, 96);
                if (averages)
                    EXPECT_LE(channel, 160) << "the system averages: grey";
            }
        }
    }
}

TEST(ScreenLightDibTest, TheCaptureBitmapIsABottomUp32BitSection) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = ScreenLight::CreateCaptureDib(screen);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION section = {};
    // GetObjectW fills a whole DIBSECTION only for a bitmap made as a section; another bitmap
    // yields just the smaller BITMAP, and the size comparison fails. The positive height of 270
    // below is what marks the rows as bottom-up.
    ASSERT_EQ(GetObjectW(bitmap, sizeof(section), &section), static_cast<int>(sizeof(section)));
    EXPECT_EQ(section.dsBmih.biWidth, 480);
    EXPECT_EQ(section.dsBmih.biHeight, 270);
    EXPECT_EQ(section.dsBmih.biBitCount, 32);
    EXPECT_EQ(section.dsBmih.biCompression, static_cast<DWORD>(BI_RGB));
    DeleteObject(bitmap);
}

TEST_F(ScreenLightTest, PositionsOutsideTheReductionRepeatTheLastColourRead) {
    // 21 columns and 6 rows: columns 18 to 20 take pixel (17, 5).
    light->columns = 21;
    light->rows = 6;
    light->CaptureFrame();
    for (int column = 18; column < 21; ++column)
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(Cell(column, row), Cell(17, 5)) << "cell " << column << ", " << row;

    // 18 columns and 7 rows: row 6 of each column takes row 5 of the same column.
    light->columns = 18;
    light->rows = 7;
    light->CaptureFrame();
    for (int column = 0; column < 18; ++column)
        EXPECT_EQ(Cell(column, 6), Cell(column, 5)) << "column " << column;

    // 32 columns and 9 rows fill only the 30 × 8 cells there are.
    light->columns = 32;
    light->rows = 9;
    light->CaptureFrame();
    // The last cell, column 29 and row 7, lies outside the reduction in both directions and so
    // repeats pixel (17, 5). The grid settings keep 32 and 9 although fewer cells exist.
    EXPECT_EQ(light->cells[ScreenLight::CellCount - 1], Cell(17, 5));
    EXPECT_EQ(light->columns, 32) << "nothing past the cells was written";
    EXPECT_EQ(light->rows, 9);
}

TEST_F(ScreenLightTest, RepeatedStartsLeaveOneThreadWithTheLastGridSize) {
    // Counted after the fixture has built its ScreenLight, so the one extra thread expected below
    // comes from Start. The five calls ask for 14 to 18 columns, and the last one must win.
    int before = ThreadsOfThisProcess();
    for (int reload = 0; reload < 5; ++reload)
        light->Start(14 + reload, 6);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ThreadsOfThisProcess(), before + 1);
    EXPECT_EQ(light->columns, 18);
    EXPECT_EQ(light->rows, 6);
    EXPECT_TRUE(light->running);
    // The threads are counted right after the reset with no pause, so the destructor must have
    // waited for its thread to end before it returned.
    light.reset();
    EXPECT_EQ(ThreadsOfThisProcess(), before) << "destruction ends the thread";
}

TEST_F(ScreenLightTest, TheThreadCapturesOnlyWhileEnabled) {
    light->Start(18, 6);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(light->CaptureCount(), 0u) << "no capture while disabled";

    light->enabled = true;
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (light->CaptureCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_GT(light->CaptureCount(), 0u);
    EXPECT_TRUE(CloseTo(Cell(1, 1), blocks.CellColour(1, 1)));


    // Disabled again, the cells keep their colours while the screen changes.
    light->enabled = false;
    // A capture already under way when enabled was cleared gets time to finish. Without the pause
    // it could raise the count after stopped had been read.
    std::this_thread::sleep_for(100ms);
    unsigned stopped = light->CaptureCount();
    uint32_t kept[ScreenLight::CellCount];
    light->CopyCells(kept);
    blocks.Rotate();
    // At up to thirty captures a second this would be room for about 36, so a worker that ignored
    // the flag would show up in the count and in the cells.
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(light->CaptureCount(), stopped);
    uint32_t now[ScreenLight::CellCount];
    light->CopyCells(now);
    EXPECT_EQ(std::memcmp(kept, now, sizeof(kept)), 0);

    // Enabled once more, they follow the new picture.
    light->enabled = true;
    deadline = std::chrono::steady_clock::now() + 5s;
    while (light->CaptureCount() == stopped && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(CloseTo(Cell(1, 1), blocks.CellColour(1, 1)))
        << Hex(Cell(1, 1)) << " instead of " << Hex(blocks.CellColour(1, 1));
}

// Captures that cost nothing, so that only the pacing limits their rate.
class InstantScreenLight : public ScreenLight {
public:
    // The worker calls the overridden CaptureFrame, which touches captures. It has to stop here,
    // while this part of the object still exists; by the time the base destructor runs, the
    // counter is gone.
    ~InstantScreenLight() override { Stop(); }
    void CaptureFrame() override { ++captures; }
    // Atomic because the worker increments it while the test's thread reads it.
    std::atomic<int> captures{0};
};

TEST(ScreenLightPacingTest, CapturesAtMostThirtyTimesASecond) {
    InstantScreenLight light;
    light.enabled = true;
    light.Start(18, 6);
    std::this_thread::sleep_for(200ms);
    int start = light.captures;
    std::this_thread::sleep_for(1000ms);
    int inOneSecond = light.captures - start;
    // One more than thirty is allowed because a capture may fall on either end of the measured
    // second. The lower bound leaves room for sleeps that overrun but still catches a worker that
    // hardly runs.
    EXPECT_LE(inOneSecond, 31);
    EXPECT_GE(inOneSecond, 20);
    light.Stop();
    EXPECT_FALSE(light.running);
}

} // namespace
