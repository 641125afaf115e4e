#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <map>
#include <new>

#include "DesktopInputLock.h"
#include "MWindow.h"
#include "PrivateDesktop.h"
#include "ProbeWindow.h"

namespace {

constexpr UINT kRun = WM_APP + 1;          // run the window's scripted step
constexpr UINT kUserClose = 0x442;         // end the modal loop with a result

// A modal window whose behaviour a test scripts: kRun runs `step` inside the
// modal loop, 0x442 posts WM_CLOSE with its result as dialogs do, and WM_CLOSE
// may be kept from closing the window.
class ModalProbe : public ProbeWindow {
public:
    std::function<void()> step;
    std::function<void()> onClose;
    bool closeDestroys = true;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(message);
        if (message == kRun && step) {
            step();
            return 0;
        }
        if (message == kUserClose) {
            PostMessageW(WM_CLOSE, wParam, lParam);
            return 1;
        }
        if (message == WM_CLOSE) {
            if (onClose) onClose();
            if (!closeDestroys) return 0;
        }
        return MWindow::OnWindowMessage(message, wParam, lParam);
    }
};

// Drops a WM_QUIT that a test left for the thread, so that it ends no later loop.
int takeQuit() {
    MSG message;
    if (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return static_cast<int>(message.wParam);
    return -1;
}

// Each test runs on a desktop of this process's own: the loop hands the
// focus to the owner at its end, and on the shared desktop that would take
// the foreground from tests typing into their windows beside this one.
class WindowModalTest : public testing::Test {
protected:
    void onOwnDesktop(const std::function<void()>& body) {
        // Its windows, though never shown, come and go on the X server while
        // tests beside this one search its window list.
        DesktopInputLock input;
        PrivateDesktop::Run([&] {
            if (owner.CreatePopup()) body();
            else ADD_FAILURE() << "no owner window";
            owner.DestroyWindow();
            PumpMessages();
            takeQuit();
        });
    }

    // The loop does not depend on what it shows; a window that is never
    // shown never reaches the X server, whose focus and pointer the tests
    // beside this one use.
    UINT runModal(ModalProbe& window) {
        ModalWatchdog watchdog(window.GetSafeHwnd());
        UINT result = window.ShowModal(SW_HIDE);
        EXPECT_FALSE(watchdog.Fired()) << "the modal loop did not end by itself";
        return result;
    }

    ProbeWindow owner;
};

TEST_F(WindowModalTest, AWindowlessObjectReturnsAllBitsSet) {
    onOwnDesktop([&] {
        ModalProbe window;
        EXPECT_EQ(window.ShowModal(SW_SHOW), 0xFFFFFFFFu);
        EXPECT_TRUE(owner.IsWindowEnabled());
    });
}

TEST_F(WindowModalTest, TheLoopShowsTheWindowWithTheGivenCommand) {
    onOwnDesktop([&] {
        // A child of the hidden owner: visible to the system, mapped on no screen.
        ModalProbe window;
        ASSERT_NE(window.Create(owner.GetSafeHwnd(), L"", WS_CHILD, 0, CRect(0, 0, 50, 50)), nullptr);
        bool visibleInLoop = false;
        window.step = [&] {
            visibleInLoop = (window.GetStyle() & WS_VISIBLE) != 0;
            window.PostMessageW(WM_CLOSE, 1, 0);
        };
        window.PostMessageW(kRun, 0, 0);
        ModalWatchdog watchdog(window.GetSafeHwnd());
        EXPECT_EQ(window.ShowModal(SW_SHOW), 1u);
        EXPECT_TRUE(visibleInLoop);
    });
}

TEST_F(WindowModalTest, APostedCloseGivesItsResult) {
    onOwnDesktop([&] {
        for (UINT result : {1u, 2u, 6u, 7u}) {
            SCOPED_TRACE(result);
            ModalProbe window;
            ASSERT_NE(window.CreatePopup(owner.GetSafeHwnd()), nullptr);
            window.PostMessageW(kUserClose, result, 0);
            EXPECT_EQ(runModal(window), result);
            EXPECT_EQ(window.GetSafeHwnd(), nullptr);
        }
        ModalProbe direct;
        ASSERT_NE(direct.CreatePopup(owner.GetSafeHwnd()), nullptr);
        direct.PostMessageW(WM_CLOSE, 0x1234, 0);
        EXPECT_EQ(runModal(direct), 0x1234u);
    });
}

TEST_F(WindowModalTest, ASentCloseOrADestroyedWindowGivesZero) {
    onOwnDesktop([&] {
        ModalProbe sent;
        ASSERT_NE(sent.CreatePopup(owner.GetSafeHwnd()), nullptr);
        sent.step = [&] { sent.SendMessageW(WM_CLOSE, 6, 0); };
        sent.PostMessageW(kRun, 0, 0);
        EXPECT_EQ(runModal(sent), 0u);
        EXPECT_EQ(sent.Seen(WM_CLOSE), 1);

        ModalProbe destroyed;
        ASSERT_NE(destroyed.CreatePopup(owner.GetSafeHwnd()), nullptr);
        destroyed.step = [&] { destroyed.DestroyWindow(); };
        destroyed.PostMessageW(kRun, 0, 0);
        EXPECT_EQ(runModal(destroyed), 0u);
    });
}

TEST_F(WindowModalTest, TheOwnerIsDisabledUntilTheCloseArrives) {
    onOwnDesktop([&] {
        ModalProbe window;
        ASSERT_NE(window.CreatePopup(owner.GetSafeHwnd()), nullptr);
        window.closeDestroys = false;
        int ownerEnabledDuringLoop = -1;
        int ownerEnabledAtClose = -1;
        HWND focusAtClose = nullptr;
        window.step = [&] {
            ownerEnabledDuringLoop = owner.IsWindowEnabled();
            if (window.Seen(WM_CLOSE) == 0) {
                window.PostMessageW(WM_CLOSE, 3, 0);
                window.PostMessageW(kRun, 0, 0);
            } else {
                window.DestroyWindow();
            }
        };
        window.onClose = [&] {
            ownerEnabledAtClose = owner.IsWindowEnabled();
            focusAtClose = GetFocus();
        };
        window.PostMessageW(kRun, 0, 0);
        // The close is handled without destroying the window; the loop goes on
        // until the window is gone and keeps the close's result.
        EXPECT_EQ(runModal(window), 3u);
        EXPECT_EQ(ownerEnabledDuringLoop, 1);
        EXPECT_EQ(ownerEnabledAtClose, 1);
        EXPECT_EQ(focusAtClose, owner.GetSafeHwnd());
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_EQ(GetFocus(), owner.GetSafeHwnd());
    });
}

TEST_F(WindowModalTest, OnlyACloseAddressedToTheWindowCounts) {
    onOwnDesktop([&] {
        ModalProbe other;
        ASSERT_NE(other.CreatePopup(), nullptr);
        other.closeDestroys = false;
        ModalProbe window;
        ASSERT_NE(window.CreatePopup(owner.GetSafeHwnd()), nullptr);
        other.PostMessageW(WM_CLOSE, 9, 0);
        window.step = [&] { window.DestroyWindow(); };
        window.PostMessageW(kRun, 0, 0);
        EXPECT_EQ(runModal(window), 0u);
        EXPECT_EQ(other.Seen(WM_CLOSE), 1);
        other.DestroyWindow();
    });
}

TEST_F(WindowModalTest, PreTranslateMessageKeepsMessagesFromDispatch) {
    onOwnDesktop([&] {
        struct Filter : ModalProbe {
            std::vector<MSG> filtered;
            int PreTranslateMessage(MSG* message) override {
                if (message->message != WM_APP + 9) return 0;
                filtered.push_back(*message);
                return 1;
            }
        } window;
        ASSERT_NE(window.CreatePopup(owner.GetSafeHwnd()), nullptr);
        window.PostMessageW(WM_APP + 9, 1, 2);
        window.PostMessageW(WM_APP + 10, 0, 0);
        window.PostMessageW(WM_CLOSE, 2, 0);
        EXPECT_EQ(runModal(window), 2u);
        ASSERT_EQ(window.filtered.size(), 1u);
        EXPECT_EQ(window.filtered[0].hwnd, window.destroyed.at(0));
        EXPECT_EQ(window.filtered[0].wParam, 1u);
        EXPECT_EQ(window.Seen(WM_APP + 9), 0);
        EXPECT_EQ(window.Seen(WM_APP + 10), 1);
    });
}

TEST_F(WindowModalTest, NestedLoopsEachEndWithTheirOwnResult) {
    onOwnDesktop([&] {
        ModalProbe outer;
        ModalProbe inner;
        ASSERT_NE(outer.CreatePopup(owner.GetSafeHwnd()), nullptr);
        UINT innerResult = 0;
        bool outerEnabledInside = true;
        outer.step = [&] {
            ASSERT_NE(inner.CreatePopup(outer.GetSafeHwnd()), nullptr);
            inner.step = [&] {
                outerEnabledInside = outer.IsWindowEnabled() != 0;
                // Messages of the enclosing window still arrive through the inner loop.
                outer.SendMessageW(WM_APP + 20, 0, 0);
                outer.PostMessageW(WM_APP + 21, 0, 0);
                inner.PostMessageW(kUserClose, 6, 0);
            };
            inner.PostMessageW(kRun, 0, 0);
            innerResult = inner.ShowModal(SW_HIDE);
            outer.PostMessageW(kUserClose, 1, 0);
        };
        outer.PostMessageW(kRun, 0, 0);
        EXPECT_EQ(runModal(outer), 1u);
        EXPECT_EQ(innerResult, 6u);
        EXPECT_FALSE(outerEnabledInside);
        EXPECT_EQ(outer.Seen(WM_APP + 21), 1);
        EXPECT_EQ(owner.IsWindowEnabled(), 1);
    });
}

TEST_F(WindowModalTest, QuitEndsTheNestedAndTheEnclosingLoop) {
    onOwnDesktop([&] {
        ModalProbe outer;
        ModalProbe inner;
        ASSERT_NE(outer.CreatePopup(owner.GetSafeHwnd()), nullptr);
        bool innerReturned = false;
        bool outerStillRunningAfterInner = false;
        UINT innerResult = 99;
        outer.step = [&] {
            ASSERT_NE(inner.CreatePopup(outer.GetSafeHwnd()), nullptr);
            inner.PostMessageW(WM_CLOSE, 7, 0);
            inner.closeDestroys = false;
            PostQuitMessage(42);
            innerResult = inner.ShowModal(SW_HIDE);
            innerReturned = true;
            outerStillRunningAfterInner = IsWindow(outer.GetSafeHwnd()) != 0;
        };
        outer.PostMessageW(kRun, 0, 0);
        EXPECT_EQ(runModal(outer), 0u);
        EXPECT_TRUE(innerReturned);
        EXPECT_EQ(innerResult, 7u);
        EXPECT_TRUE(outerStillRunningAfterInner);
        // Both windows are still there: WM_QUIT ends the loops, not the windows.
        EXPECT_TRUE(IsWindow(outer.GetSafeHwnd()));
        EXPECT_TRUE(IsWindow(inner.GetSafeHwnd()));
        EXPECT_EQ(owner.IsWindowEnabled(), 1);
        EXPECT_EQ(takeQuit(), 42);
        outer.DestroyWindow();
    });
}

// Memory of the self-deleting window below stays mapped and is filled with
// the handle of a live window, so a loop that still read the object after its
// deletion would keep running (and call through a broken table).
struct PoisonedMemory {
    static inline HWND pattern = nullptr;
    static inline std::map<void*, size_t> blocks;
};

class SelfDeletingWindow : public ModalProbe {
public:
    static void* operator new(size_t size) {
        void* memory = ::operator new(size);
        PoisonedMemory::blocks[memory] = size;
        return memory;
    }
    static void operator delete(void* memory) {
        auto* cells = static_cast<HWND*>(memory);
        for (size_t i = 0; i < PoisonedMemory::blocks[memory] / sizeof(HWND); ++i) cells[i] = PoisonedMemory::pattern;
    }
    void OnDestroyMessage(HWND) override { delete this; }
};

TEST_F(WindowModalTest, AWindowObjectMayDeleteItselfWhenItsWindowGoes) {
    onOwnDesktop([&] {
        PoisonedMemory::pattern = owner.GetSafeHwnd();
        auto* window = new SelfDeletingWindow;
        void* block = window;
        ASSERT_NE(window->CreatePopup(owner.GetSafeHwnd()), nullptr);
        window->PostMessageW(kUserClose, 7, 0);
        ModalWatchdog watchdog(window->GetSafeHwnd());
        EXPECT_EQ(window->ShowModal(SW_HIDE), 7u);
        EXPECT_FALSE(watchdog.Fired());
        EXPECT_EQ(*static_cast<HWND*>(block), owner.GetSafeHwnd()); // it was deleted
        PoisonedMemory::blocks.erase(block);
        ::operator delete(block);
    });
}

} // namespace
