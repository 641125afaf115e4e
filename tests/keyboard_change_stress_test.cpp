// The keyboard picture keeps images between its frames. Here a worker
// thread changes what they were drawn from, over and over, while the
// multimedia tick keeps stepping the light preview on its own thread: it
// refills the picture from another layout, places it on a control of
// another size, recolours and marks the keys and switches the mode. After
// each change the shown window is painted and read back, and must show
// what a picture drawing that state for the first time shows (at most 2
// apart per channel): nothing kept from before a change may show after it.
// Over the run the process's GDI objects and memory stay where they were.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ClientPixels.h"
#include "DesktopInputLock.h"
#include "KeyboardCtrl.h"
#include "KeyboardRender.h"
#include "LayoutKeyTable.h"
#include "MDialog.h"
#include "TickDriver.h"

namespace {

using Keyboard = Pelk::KeyboardCtrl;

constexpr UINT kId = 75;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRounds = 48;
constexpr int kWarmUpRounds = 12;
constexpr int kTolerance = 2;
// Far beyond a change and a check on a loaded machine.
constexpr DWORD kStepTimeoutMs = 60000;
const CRect kPlaces[] = {CRect(0, 100, 800, 420), CRect(40, 60, 760, 380), CRect(10, 200, 790, 520)};
const int kModes[] = {Keyboard::kModeCustomKey, Keyboard::kModeLight, Keyboard::kModeUserLight, Keyboard::kModeMusic};

// A shown library dialog with the picture on it and nothing else.
class StressDialog : public Pelk::MDialog {
public:
    StressDialog() {
        EnableWndDrag(0);
        Create(nullptr, L"keyboard change stress", WS_POPUP, 0, CRect(40, 40, 40 + kWidth, 40 + kHeight));
        m_paintManager.SetBackColor(RGB(0x16, 0x19, 0x1E), RGB(0x16, 0x19, 0x1E));
        ::ShowWindow(GetSafeHwnd(), SW_SHOWNOACTIVATE);
        ::UpdateWindow(GetSafeHwnd());
    }
    ~StressDialog() override {
        if (GetSafeHwnd() && ::IsWindow(GetSafeHwnd())) DestroyWindow();
    }
    StressDialog(const StressDialog&) = delete;
    StressDialog& operator=(const StressDialog&) = delete;

    Keyboard* Make(CRect rect) { return dynamic_cast<Keyboard*>(CreateControl(L"KeyboardCtrl", kId, rect, L"", 1, 1)); }
    Pelk::PaintManager& Manager() { return m_paintManager; }

private:
    DesktopInputLock m_desktop;
};

// What the worker last made the picture show.
struct PictureState {
    const LayoutKeyTable* table = nullptr;
    CRect place;
    int mode = Keyboard::kModeUserLight;
    std::vector<COLORREF> colours;
    std::vector<int> checks;
};

void Fill(Keyboard* keyboard, const LayoutKeyTable& table) {
    keyboard->ClearItem();
    keyboard->SetKeyboardImage(table.picture.c_str());
    keyboard->SetWidthAndHeight(table.width, table.height);
    for (const LayoutKeyTable::Key& key : table.keys) {
        keyboard->AddKeyItem(key.name.c_str(), key.description.c_str(), key.code, CRect(key.rect), L"");
    }
}

// One light frame at full brightness: the tick steps it, and repaints,
// without changing what it shows.
void SetStillLight(Keyboard* keyboard, size_t keys) {
    std::vector<unsigned char> frame(keys, 0xFF);
    keyboard->SetLightModeData(frame.data(), static_cast<int>(frame.size()));
}

void Apply(Keyboard* keyboard, const PictureState& state) {
    for (size_t i = 0; i < state.table->keys.size(); ++i) {
        keyboard->SetKeyColor(state.table->keys[i].code, state.colours[i]);
        keyboard->SetKeyCheck(state.table->keys[i].code, state.checks[i]);
    }
}

// The same state drawn by a picture that never drew before, over the
// background the window shows beside it.
std::vector<uint32_t> FirstDrawing(const PictureState& state, uint32_t background) {
    KeyboardRender render(state.place, kWidth, kHeight);
    render.SetBackground(background);
    Fill(render.Keyboard(), *state.table);
    SetStillLight(render.Keyboard(), state.table->keys.size());
    Apply(render.Keyboard(), state);
    render.Keyboard()->SetKeyboardCtrlMode(state.mode);
    return render.Draw();
}

int CountGdiObjects() {
    int count = 0;
    for (UINT_PTR index = 1; index <= 0xFFFF; ++index) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++count;
    }
    return count;
}

SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return counters.PrivateUsage;
}

// Hands one step at a time from the worker to the UI thread and back.
class Steps {
public:
    // Worker: the change is made; waits until the UI thread checked it.
    bool Changed() {
        std::unique_lock<std::mutex> lock(m_lock);
        ++m_changed;
        m_signal.notify_all();
        return m_signal.wait_for(lock, std::chrono::milliseconds(kStepTimeoutMs),
                                 [this] { return m_checked == m_changed || m_stop; });
    }
    // UI thread: whether a change waits to be checked.
    bool Pending() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_changed > m_checked;
    }
    void Checked() {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_checked;
        m_signal.notify_all();
    }
    void Stop() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
        m_signal.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_signal;
    int m_changed = 0;
    int m_checked = 0;
    bool m_stop = false;
};

// Runs the window's messages (its paints among them) for a moment.
void PumpBriefly() {
    MSG message;
    for (int i = 0; i < 50 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
}

} // namespace

TEST(KeyboardChangeStress, NoKeptImageOutlivesAChangeFromTheWorkerWhileTheTickRuns) {
    const LayoutKeyTable layouts[] = {LayoutKeyTable::Read(L"QK720"), LayoutKeyTable::Read(L"QK610")};
    ASSERT_EQ(104u, layouts[0].keys.size());
    ASSERT_FALSE(layouts[1].keys.empty());
    StressDialog dialog;
    // No hover: the pointer stays away from the window.
    SetCursorPos(1900, 1060);
    Keyboard* keyboard = dialog.Make(kPlaces[0]);
    ASSERT_NE(nullptr, keyboard);

    PictureState state;
    state.table = &layouts[0];
    state.place = kPlaces[0];
    state.colours.assign(state.table->keys.size(), 0x0000E1FF);
    state.checks.assign(state.table->keys.size(), 0);
    Fill(keyboard, *state.table);
    SetStillLight(keyboard, state.table->keys.size());
    keyboard->SetKeyboardCtrlMode(state.mode);
    keyboard->SetLightSpeed(4);
    keyboard->SetRunTimer(1);

    TickDriver ticks(dialog.Manager());
    std::atomic<bool> stop{false};
    std::atomic<long> tickCount{0};
    // Held while the window is read back: the light preview's tick repaints
    // each time, and the readback waits for a window with nothing to paint.
    std::atomic<bool> holdTicks{false};
    std::thread ticker([&] {
        while (!stop) {
            if (!holdTicks) {
                ticks.Tick();
                ++tickCount;
            }
            Sleep(1);
        }
    });

    Steps steps;
    PictureState shown = state; // what the worker made; read by the UI thread between steps
    std::atomic<bool> stepTimedOut{false};
    std::thread worker([&] {
        std::mt19937 random(48);
        PictureState next = state;
        for (int round = 0; round < kRounds && !stop; ++round) {
            switch (round % 4) {
            case 0: { // another layout, refilled from this thread
                next.table = &layouts[(round / 4) % 2];
                Fill(keyboard, *next.table);
                SetStillLight(keyboard, next.table->keys.size());
                next.colours.assign(next.table->keys.size(), 0x0000E1FF);
                next.checks.assign(next.table->keys.size(), 0);
                keyboard->UpdateControl(1, 0);
                break;
            }
            case 1: // another place and size
                next.place = kPlaces[(round / 4 + 1) % std::size(kPlaces)];
                keyboard->SetRect(next.place);
                break;
            case 2: // every key recoloured, some marked, one repaint
                for (size_t i = 0; i < next.colours.size(); ++i) {
                    next.colours[i] = RGB(random() & 0xFF, random() & 0xFF, random() & 0xFF);
                    next.checks[i] = random() % 5 == 0 ? 1 : 0;
                }
                Apply(keyboard, next);
                keyboard->UpdateControl(1, 0);
                break;
            default: // another mode
                next.mode = kModes[(round / 4) % std::size(kModes)];
                keyboard->SetKeyboardCtrlMode(next.mode);
                break;
            }
            shown = next;
            if (!steps.Changed()) {
                stepTimedOut = true;
                return;
            }
        }
    });

    int checked = 0;
    int gdiBefore = 0;
    SIZE_T memoryBefore = 0;
    const HWND window = dialog.GetSafeHwnd();
    const DWORD started = GetTickCount();
    while (checked < kRounds && !stepTimedOut && GetTickCount() - started < kRounds * kStepTimeoutMs) {
        PumpBriefly();
        if (!steps.Pending()) continue;
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        holdTicks = true;
        const ClientPixels pixels = ClientPixels::Read(window);
        holdTicks = false;
        // What the window shows beside the picture: the window's own background.
        const uint32_t background = 0xFF000000u | pixels.At(kWidth / 2, 30);
        const std::vector<uint32_t> expected = FirstDrawing(shown, background);
        std::vector<uint32_t> drawn(expected.size());
        int over = 0;
        int largest = 0;
        for (int y = shown.place.top; y < shown.place.bottom; ++y) {
            for (int x = shown.place.left; x < shown.place.right; ++x) {
                const uint32_t want = expected[static_cast<size_t>(y) * kWidth + x];
                const uint32_t got = pixels.At(x, y);
                int channel = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    channel = std::max(channel, std::abs(static_cast<int>((want >> shift) & 0xFF) -
                                                         static_cast<int>((got >> shift) & 0xFF)));
                }
                largest = std::max(largest, channel);
                if (channel > kTolerance) ++over;
            }
        }
        EXPECT_EQ(0, over) << "round " << checked << " (change " << checked % 4 << ", mode " << shown.mode
                           << "): largest channel difference " << largest;
        if (over > 0) pixels.SaveForTest((L"round" + std::to_wstring(checked)).c_str());
        ++checked;
        if (checked == kWarmUpRounds) {
            gdiBefore = CountGdiObjects();
            memoryBefore = PrivateBytes();
        }
        steps.Checked();
    }
    stop = true;
    steps.Stop();
    worker.join();
    ticker.join();

    EXPECT_FALSE(stepTimedOut.load());
    EXPECT_EQ(kRounds, checked);
    EXPECT_GT(tickCount.load(), kRounds);
    const int gdiAfter = CountGdiObjects();
    const SIZE_T memoryAfter = PrivateBytes();
    // The kept images are the program's own memory, not GDI objects; GDI+
    // objects under Wine are memory too, so a leaked picture, canvas or
    // mask per change would show here (a picture alone is over 1 MB).
    EXPECT_LE(gdiAfter, gdiBefore + 8) << "GDI objects: " << gdiBefore << " -> " << gdiAfter;
    EXPECT_LT(memoryAfter, memoryBefore + 12 * 1024 * 1024)
        << "private bytes: " << memoryBefore << " -> " << memoryAfter;
}
