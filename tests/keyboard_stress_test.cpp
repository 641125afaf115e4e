// The keyboard picture of a full-size layout shared by the threads that use
// it in the program: a worker recolouring every key and reading the colours
// back, an audio-like thread resetting all colours, the tick stepping light
// frames, and the UI thread moving the pointer, painting and now and then
// refilling the keys. Nothing may deadlock (a watchdog ends the process) or
// crash, and a colour snapshot is always a prefix of the layout's key list.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "ClientPixels.h"
#include "KeyboardCtrl.h"
#include "LayoutKeyTable.h"
#include "ProbeDialog.h"
#include "TickDriver.h"

namespace {

constexpr UINT kId = 70;
constexpr int kUiRounds = 3000;
constexpr int kPaintEvery = 20;
constexpr int kRefillEvery = 300;
constexpr int kFrames = 8;
// Far beyond any pass of a loop: a thread this long without progress waits
// for a lock it will never get.
constexpr DWORD kStallMs = 20000;

void Fill(Pelk::KeyboardCtrl* keyboard, const LayoutKeyTable& table) {
    keyboard->ClearItem();
    keyboard->SetKeyboardImage(table.picture.c_str());
    keyboard->SetWidthAndHeight(table.width, table.height);
    for (const LayoutKeyTable::Key& key : table.keys) {
        keyboard->AddKeyItem(key.name.c_str(), key.description.c_str(), key.code, CRect(key.rect), L"");
    }
}

// Input and posted messages only: painting happens when the round asks.
void PumpInput() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0,
                        PM_REMOVE | PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Counts each thread's passes; ends the process when one stops moving.
class Watchdog {
public:
    static constexpr int kThreads = 4;
    std::atomic<long> passes[kThreads] = {};

    Watchdog() : m_thread([this] { Run(); }) {}
    ~Watchdog() {
        m_stop = true;
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Run() {
        long seen[kThreads] = {};
        DWORD moved[kThreads];
        for (DWORD& at : moved) at = GetTickCount();
        while (!m_stop) {
            Sleep(100);
            for (int i = 0; i < kThreads; ++i) {
                const long now = passes[i].load();
                if (now != seen[i]) {
                    seen[i] = now;
                    moved[i] = GetTickCount();
                } else if (GetTickCount() - moved[i] > kStallMs) {
                    std::fprintf(stderr, "deadlock: thread %d made no pass for %lu ms\n", i,
                                 static_cast<unsigned long>(kStallMs));
                    std::fflush(stderr);
                    TerminateProcess(GetCurrentProcess(), 3);
                }
            }
        }
    }

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

TEST(KeyboardStressTest, WorkerAudioTickAndUiThreadsShareThePicture) {
    const LayoutKeyTable table = LayoutKeyTable::Read(L"QK720");
    ASSERT_EQ(104u, table.keys.size());
    ProbeDialog dialog;
    // Narrower than the picture: it hangs over both sides.
    auto* keyboard = dialog.MakeAs<Pelk::KeyboardCtrl>(L"KeyboardCtrl", kId, CRect(0, 100, 800, 420));
    ASSERT_NE(nullptr, keyboard);
    Fill(keyboard, table);
    std::vector<unsigned char> frames(table.keys.size() * kFrames);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<unsigned char>(i * 37);
    keyboard->SetLightModeData(frames.data(), static_cast<int>(frames.size()));
    keyboard->SetLightSpeed(4);
    keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeLight);
    keyboard->SetRunTimer(1);
    TickDriver ticks(dialog.Manager());

    std::atomic<bool> stop{false};
    std::atomic<int> badSnapshots{0};
    Watchdog watchdog;

    // The worker's idle pass: every key recoloured, one repaint, the
    // colours read back to be streamed.
    std::thread worker([&] {
        for (unsigned round = 0; !stop; ++round) {
            for (const LayoutKeyTable::Key& key : table.keys) {
                keyboard->SetKeyColor(key.code, RGB(round & 0xFF, key.code & 0xFF, 0x40));
            }
            keyboard->UpdateControl(1, 0);
            const std::vector<Pelk::KEY_COLOR> colours = keyboard->GetKeyColors();
            bool prefix = colours.size() <= table.keys.size();
            for (size_t i = 0; prefix && i < colours.size(); ++i) {
                prefix = colours[i].keyValue == table.keys[i].code;
            }
            if (!prefix) ++badSnapshots;
            ++watchdog.passes[0];
            if (round % 4 == 0) Sleep(1);
        }
    });
    std::thread audio([&] {
        for (unsigned round = 0; !stop; ++round) {
            keyboard->ResetAllItemsColor(RGB(0, round & 0xFF, 0xFF));
            ++watchdog.passes[1];
            Sleep(1);
        }
    });
    std::thread ticker([&] {
        while (!stop) {
            ticks.Tick();
            ++watchdog.passes[2];
        }
    });

    std::mt19937 random(23);
    const HWND window = dialog.Handle();
    for (int round = 0; round < kUiRounds; ++round) {
        const LayoutKeyTable::Key& key = table.keys[random() % table.keys.size()];
        // The key's centre in the window: picture x offset (800 - 900) / 2.
        const int x = (key.rect.left + key.rect.right) / 2 - 50;
        const int y = 100 + (key.rect.top + key.rect.bottom) / 2;
        PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        PumpInput();
        if (round % kPaintEvery == 0) {
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
        }
        if (round % kRefillEvery == kRefillEvery - 1) {
            // Another keyboard chosen: the records the other threads were
            // recolouring are freed.
            Fill(keyboard, table);
            EXPECT_EQ(104u, keyboard->GetKeyItems().size());
        }
        ++watchdog.passes[3];
    }
    stop = true;
    worker.join();
    audio.join();
    ticker.join();

    EXPECT_EQ(0, badSnapshots.load());
    EXPECT_GT(watchdog.passes[0].load(), 10);
    EXPECT_GT(watchdog.passes[1].load(), 10);
    EXPECT_GT(watchdog.passes[2].load(), 10);
    EXPECT_EQ(104u, keyboard->GetKeyColors().size());
    // Still drawing: a last colour reaches every key's outline.
    keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeMusic);
    keyboard->ResetAllItemsColor(RGB(255, 0, 0));
    ClientPixels shot = dialog.Capture();
    shot.SaveForTest();
    EXPECT_GT(shot.Count(RECT{0, 100, 800, 420}, 0xFF0000, 40), 104 * 20);
    std::printf("passes: worker %ld, audio %ld, ticks %ld, ui %ld\n", watchdog.passes[0].load(),
                watchdog.passes[1].load(), watchdog.passes[2].load(), watchdog.passes[3].load());
}
