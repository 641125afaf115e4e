// A ticked container whose children come and go from three threads at once:
// from a handler on the window's thread (while the container walks its
// children), from the multimedia tick (while the tick walks them) and from a
// worker thread, with repaint requests from the worker in between. A
// watchdog fails the test when the rounds stop advancing (a deadlock).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

#include "PaintTestWindow.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"

namespace {

constexpr int kRounds = 3000;
constexpr std::size_t kMostChildren = 12;
const CRect kWhole(0, 0, 200, 100);

class ChurningContainer;

// A child that makes its container churn from its own mouse and tick
// handlers, which run while the container walks its children.
class ChurningChild : public SolidControl {
public:
    ChurningChild(ChurningContainer* container, UINT id, CRect rect);
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlTimer() override;

private:
    ChurningContainer* m_container;
};

// A container that removes one child and adopts another on every churn,
// keeping between a few and kMostChildren children.
class ChurningContainer : public SolidControl {
public:
    ChurningContainer(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
        : SolidControl(parent, id, rect, visible, enabled) {}

    void Churn(unsigned seed) {
        MControl* victim = nullptr;
        std::size_t count = 0;
        {
            Pelk::CriticalSection::Guard guard(GetChildLock());
            count = m_children.size();
            if (count > 2) victim = m_children[seed % count];
        }
        // Another thread may take the same victim first: removing it again
        // finds nothing and deletes nothing.
        if (victim && (count >= kMostChildren || seed % 2)) RemoveControl(victim);
        if (count < kMostChildren) {
            const int x = static_cast<int>(seed % 150);
            auto* child = new ChurningChild(this, 100 + seed % 50, CRect(x, 10, x + 40, 90));
            child->SetTicking();
            AdoptChild(child);
        }
        ++churns;
    }
    int OnControlTimer() override {
        SolidControl::OnControlTimer();
        Churn(++m_tickSeed * 2654435761u);
        return 1;
    }

    std::atomic<long> churns{0};

private:
    unsigned m_tickSeed = 0;
};

ChurningChild::ChurningChild(ChurningContainer* container, UINT id, CRect rect)
    : SolidControl(container, id, rect, 1, 1), m_container(container) {}

int ChurningChild::OnControlMouseMove(UINT flags, CPoint point) {
    SolidControl::OnControlMouseMove(flags, point);
    m_container->Churn(static_cast<unsigned>(point.x * 7919 + point.y));
    return 1;
}

int ChurningChild::OnControlTimer() {
    SolidControl::OnControlTimer();
    m_container->Churn(static_cast<unsigned>(GetTickCount()) * 40503u);
    return 1;
}

// Ends the process with a failure when progress stops for kQuiet.
class Watchdog {
public:
    explicit Watchdog(const std::atomic<long>& progress) : m_progress(progress) {
        m_thread = std::thread([this] { Watch(); });
    }
    ~Watchdog() {
        m_done = true;
        m_thread.join();
    }

private:
    static constexpr int kQuietSeconds = 30;
    void Watch() {
        long last = -1;
        int quiet = 0;
        while (!m_done) {
            Sleep(100);
            const long now = m_progress.load();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
            if (quiet >= kQuietSeconds * 10) {
                std::fprintf(stderr, "no progress for %d s at round %ld: deadlock\n", kQuietSeconds, now);
                std::fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
    }

    const std::atomic<long>& m_progress;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

TEST(PaintContainerStress, ChildrenComeAndGoFromHandlerTickAndWorker) {
    ScopedControlClass<ChurningContainer, Pelk::ConstructorForm::VisibleEnabled> containers(L"CArea");
    PaintTestWindow window(200, 100);
    HWND handle = window.Handle();
    Pelk::PaintManager& manager = window.Manager();
    POINT inside{60, 50};
    ClientToScreen(handle, &inside);
    SetCursorPos(inside.x, inside.y);
    const long aliveBefore = SolidControl::Alive();

    auto* container = static_cast<ChurningContainer*>(window.Create(L"CArea", 1, kWhole));
    ASSERT_NE(nullptr, container);
    for (unsigned seed = 0; seed < 6; ++seed) container->Churn(seed * 3 + 1);
    container->SetTicking();
    container->AddMTimer();
    manager.SetMTimer(1);

    // The worker keeps the queue busy: a few messages a round, not "until
    // none is waiting".
    auto PumpSome = [] {
        MSG message;
        for (int i = 0; i < 20 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
            DispatchMessageW(&message);
        }
    };
    std::atomic<long> rounds{0};
    Watchdog watchdog(rounds);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        std::mt19937 random(7);
        while (!stop) {
            container->Churn(random());
            container->UpdateControl(1, 0); // walks the children from this thread
            if (random() % 4 == 0) Sleep(0);
        }
    });

    for (int round = 0; round < kRounds; ++round) {
        const int x = 5 + round % 190;
        SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(x, 50));
        if (round % 7 == 0) SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 50));
        if (round % 7 == 1) SendMessageW(handle, WM_LBUTTONUP, 0, MAKELPARAM(x, 50));
        if (round % 5 == 0) PumpSome(); // paints, and deletes what other threads removed
        if (round % 50 == 0) Sleep(1);      // lets the tick land
        ++rounds;
    }
    stop = true;
    worker.join();
    manager.KillMTimer();
    window.Pump();

    EXPECT_GT(container->churns.load(), kRounds);
    EXPECT_GT(SolidControl::TotalTicks(), 0) << "the tick never reached the container";
    EXPECT_EQ(0, SolidControl::CallsAfterDeath());
    manager.ClearAllControls();
    window.Pump();
    EXPECT_EQ(aliveBefore, SolidControl::Alive()) << "a removed child was never deleted";
}
