// The worker thread base and its queues.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "worker/CThreadBasic.h"
#include "worker/CommandQueue.h"

namespace {

// The counters are atomic because the worker thread writes them while the test thread reads them.
// sendTo is a plain pointer, so set it before Start and leave it alone until the worker has
// stopped.
class CountingThread : public CThreadBasic {
public:
    std::atomic<int> passes{0};
    std::atomic<DWORD> threadId{0};
    HWND sendTo = nullptr; // a pass sends it a message when set

protected:
    void WorkerRun() override {
        threadId = GetCurrentThreadId();
        ++passes;
        // A message to another thread's window blocks here until that thread takes it. The pass is
        // already counted by then.
        if (sendTo) SendMessageW(sendTo, WM_NULL, 0, 0);
    }
};

// Polls every 2 ms and gives up after 10 seconds. The unsigned subtraction keeps the elapsed time
// right even when the tick count wraps to zero.
bool WaitFor(const std::function<bool()>& condition) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > 10000) return false;
        Sleep(2);
    }
    return true;
}

} // namespace

TEST(WorkerThread, RunsPassesOnItsOwnThreadUntilStopped) {
    CountingThread worker;
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.Start(), 1);
    EXPECT_EQ(worker.Start(), 0) << "already running";
    ASSERT_TRUE(WaitFor([&] { return worker.passes >= 3; }));
    EXPECT_NE(worker.threadId, GetCurrentThreadId());
    EXPECT_TRUE(worker.StopAndWait(1000));
    const int passes = worker.passes;
    Sleep(50);
    EXPECT_EQ(worker.passes, passes) << "no pass after the stop";
    EXPECT_FALSE(worker.IsRunning());
}

TEST(WorkerThread, TheStopWaitAnswersMessagesThePassSendsThisThread) {
    // A pass that waits for this thread's window (as the main window's pass
    // does when it disables the window) must not keep the stop from ending.
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CountingThread worker;
    worker.sendTo = window;
    worker.Start();
    MSG message;
    // The first pass counts itself and then blocks in its send, so reaching 2 proves that this
    // loop answered a message. Without the peeking the count would stay at 1.
    while (worker.passes < 2) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(1);
    }
    // The worker may be blocked in a send to this thread right now, so the wait has to take sent
    // messages or it would run out its 5 seconds.
    EXPECT_TRUE(worker.StopAndWait(5000));
    // The window goes last because a running pass still sends to it.
    DestroyWindow(window);
}

TEST(WorkerThread, WaitTakingSentMessagesTimesOutOnAnUnsignalledHandle) {
    // A manual-reset event, unsignalled at first; once set it stays set.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(WaitTakingSentMessages(event, 30));
    SetEvent(event);
    EXPECT_TRUE(WaitTakingSentMessages(event, 30));
    CloseHandle(event);
}

TEST(CommandQueue, CommandsAndMacrosComeOutFirstInFirstOut) {
    CommandQueue queue;
    int value = -1;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.Front(value));
    queue.Push(12);
    queue.Push(1);
    queue.Push(12);
    EXPECT_EQ(queue.Commands(), (std::vector<int>{12, 1, 12}));
    ASSERT_TRUE(queue.Front(value));
    EXPECT_EQ(value, 12);
    EXPECT_EQ(queue.Commands().size(), 3u) << "the front stays until it is taken";
    queue.PopFront();
    ASSERT_TRUE(queue.Front(value));
    EXPECT_EQ(value, 1);

    // Commands 1 and 12 are still queued here, so macros are kept apart from commands. TakeMacro
    // also removes what it returns, unlike Front.
    EXPECT_FALSE(queue.TakeMacro(value));
    queue.PushMacro(7);
    queue.PushMacro(9);
    ASSERT_TRUE(queue.TakeMacro(value));
    EXPECT_EQ(value, 7);
    ASSERT_TRUE(queue.TakeMacro(value));
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(queue.TakeMacro(value));
}

TEST(CommandQueue, PushesFromSeveralThreadsAreAllKept) {
    CommandQueue queue;
    std::vector<std::thread> pushers;
    for (int t = 0; t < 4; ++t)
        pushers.emplace_back([&queue, t] {
            for (int i = 0; i < 500; ++i) queue.Push(t);
        });
    int taken = 0;
    int value = 0;
    // Four threads push 500 commands each, which makes 2000. Front and PopFront are two separate
    // steps, which works here because this thread is the only one taking.
    while (taken < 2000) {
        if (queue.Front(value)) {
            queue.PopFront();
            ++taken;
        }
    }
    for (std::thread& pusher : pushers) pusher.join();
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(CommandQueue, TheBusyDialogIsReplacedAndClosedUnderTheQueue) {
    CommandQueue queue;
    queue.CloseBusyDialog(); // none yet: nothing happens
    // The queue takes ownership of the dialog; the returned pointer is only for looking at it, and
    // the test does not use the first one after the second push.
    WaitDlg* first = queue.PushWithBusyDialog(7, std::make_unique<WaitDlg>());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsDone());
    WaitDlg* second = queue.PushWithBusyDialog(8, std::make_unique<WaitDlg>());
    EXPECT_EQ(queue.Commands(), (std::vector<int>{7, 8}));
    queue.CloseBusyDialog();
    EXPECT_TRUE(second->IsDone()) << "the close waits for the window to appear";
}
