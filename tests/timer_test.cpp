// The multimedia timer service under Wine's winmm: tick periods, the owner
// registry, kills racing running ticks, and the system period requests.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ImportPatch.h"
#include "TqTimer.h"

using Pelk::TqTimer;

namespace {

using Clock = std::chrono::steady_clock;

// Counts its ticks; stops its timers in its own destructor, as owners must.
class CountingTimer : public TqTimer {
public:
    CountingTimer() = default;
    // Written by hand because std::mutex can't be copied. The base gets the other timer; the tick
    // records of the new object start empty.
    CountingTimer(const CountingTimer& other) : TqTimer(other) {}
    // Assignment reaches the base alone, so the ticks this object has counted stay its own.
    CountingTimer& operator=(const CountingTimer& other) {
        TqTimer::operator=(other);
        return *this;
    }
    // The kill has to stand here: once this body ends, the lock and the vectors are destroyed, and
    // a tick would no longer reach these overrides.
    ~CountingTimer() { KillTimer(); }

    // Runs on the timer's thread while the test thread reads, hence the lock. The time is taken
    // before locking, so a wait for a reader doesn't distort the span.
    void OnMTimer(UINT id) override {
        Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> guard(lock_);
        if (ticks_.empty()) first_ = now;
        last_ = now;
        ticks_.push_back(id);
    }
    // Named ticks go into a list of their own, so a test can compare how often each of the two
    // overloads ran for one timer.
    void OnMTimer(UINT id, CString name) override {
        std::lock_guard<std::mutex> guard(lock_);
        appTicks_.push_back(id);
        lastName_ = name;
    }

    // An id of 0 counts the ticks of all timers of this owner.
    int Ticks(UINT id = 0) const {
        std::lock_guard<std::mutex> guard(lock_);
        int count = 0;
        for (UINT tick : ticks_) count += (id == 0 || tick == id) ? 1 : 0;
        return count;
    }
    int AppTicks() const {
        std::lock_guard<std::mutex> guard(lock_);
        return int(appTicks_.size());
    }
    CString LastName() const {
        std::lock_guard<std::mutex> guard(lock_);
        return lastName_;
    }
    // Covers one period fewer than there are ticks, and is 0 with no tick or a single one.
    double SpanMs() const {
        std::lock_guard<std::mutex> guard(lock_);
        return std::chrono::duration<double, std::milli>(last_ - first_).count();
    }

    // Waits until count ticks of id came, at most timeout; true when they did.
    bool AwaitTicks(int count, UINT id = 0, int timeoutMs = 3000) const {
        // The steady clock keeps the deadline right when the system time is changed.
        Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Ticks(id) < count) {
            if (Clock::now() > end) return false;
            // Ticks() has released the lock by now, so ticks can be recorded during the sleep.
            Sleep(2);
        }
        return true;
    }

private:
    // Mutable because the const readers lock it too.
    mutable std::mutex lock_;
    std::vector<UINT> ticks_;
    std::vector<UINT> appTicks_;
    CString lastName_;
    Clock::time_point first_, last_;
};

// At 10 ms, half a second has room for about 50 ticks; asking for 20 leaves slack for a loaded
// machine.
TEST(TimerTest, TicksArriveAtTheRequestedPeriod) {
    CountingTimer owner;
    UINT id = owner.SetTimer(10, L"", 0);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(owner.GetTimerIsRun(id), 1);
    Sleep(500);
    int ticks = owner.Ticks(id);
    // Read after the count: a tick that slips in between can only lengthen the span, which keeps
    // the lower bound below valid.
    double span = owner.SpanMs();
    owner.KillTimer(id);
    // Lower bounds only: enough ticks came, and they came no faster than the period.
    EXPECT_GE(ticks, 20);
    // n ticks enclose n - 1 periods. With 50 ticks the span must reach 49 * 10 * 0.7 = 343 ms.
    EXPECT_GE(span, (ticks - 1) * 10 * 0.7);
    EXPECT_EQ(owner.AppTicks(), 0); // not an application timer
}

TEST(TimerTest, AKilledTimerTicksNoMore) {
    CountingTimer owner;
    UINT id = owner.SetTimer(5, L"", 0);
    ASSERT_TRUE(owner.AwaitTicks(3, id));
    EXPECT_EQ(owner.KillTimer(id), 0);
    // Counted after the kill has returned, so a tick that was still running then is already
    // included.
    int ticks = owner.Ticks(id);
    // Twelve periods of 5 ms, enough for a timer that still runs to show itself.
    Sleep(60);
    EXPECT_EQ(owner.Ticks(id), ticks);
    EXPECT_EQ(owner.GetTimerIsRun(id), 0);
}

// An application timer gets both overloads called, a plain timer just the one without a name.
TEST(TimerTest, ApplicationTimersAlsoTickWithTheirName) {
    CountingTimer owner;
    UINT plain = owner.SetTimer(5, L"plain", 0);
    UINT app = owner.SetTimer(5, L"anim", 1);
    ASSERT_TRUE(owner.AwaitTicks(3, app));
    ASSERT_TRUE(owner.AwaitTicks(3, plain));
    // Stopping before comparing keeps both counts still, and lets a named call that belongs to the
    // third tick finish first.
    owner.KillTimer();
    EXPECT_GE(owner.AppTicks(), 3);
    EXPECT_LE(owner.AppTicks(), owner.Ticks(app));
    EXPECT_STREQ(owner.LastName(), L"anim");
    EXPECT_EQ(owner.IsAppTimer(app), 0); // gone with the kill
}

// The number KillTimer returns here is how many timers the owner has left: 2 after the first of
// three is stopped, then 1, then 0.
TEST(TimerTest, TimersAreFoundByIdAndByName) {
    CountingTimer owner;
    UINT first = owner.SetTimer(50, L"A", 0);
    UINT second = owner.SetTimer(50, L"A", 1);
    UINT other = owner.SetTimer(50, L"B", 0);
    EXPECT_STREQ(owner.GetTimerName(other), L"B");
    // An unknown id yields an empty name, not a failure.
    EXPECT_STREQ(owner.GetTimerName(12345), L"");
    EXPECT_EQ(owner.IsAppTimer(second), 1);
    EXPECT_EQ(owner.IsAppTimer(first), 0);
    EXPECT_EQ(owner.GetTimerIsRun(L"a"), 0); // names compare with case

    // Killing "A" stops only the first of the two.
    EXPECT_EQ(owner.KillTimer(L"A"), 2);
    EXPECT_EQ(owner.GetTimerIsRun(first), 0);
    EXPECT_EQ(owner.GetTimerIsRun(second), 1);
    EXPECT_EQ(owner.GetTimerIsRun(L"A"), 1);
    // A name or id that isn't found stops nothing, so the count stays at 2.
    EXPECT_EQ(owner.KillTimer(L"missing"), 2);
    EXPECT_EQ(owner.KillTimer(99999u), 2);
    EXPECT_EQ(owner.KillTimer(L"A"), 1);
    owner.KillTimer();
    EXPECT_EQ(owner.GetTimerIsRun(other), 0);
    // Killing a timer that is already gone is allowed and reports that none are left.
    EXPECT_EQ(owner.KillTimer(other), 0);
}

// The lookup is static and spans all owners. An entry goes away both when its owner is destroyed
// and when its timer is killed.
TEST(TimerTest, RegistryLeadsFromATimerIdToItsOwner) {
    CountingTimer first;
    UINT firstId = first.SetTimer(50, L"", 0);
    UINT secondId = 0;
    {
        CountingTimer second;
        secondId = second.SetTimer(50, L"", 0);
        EXPECT_EQ(TqTimer::GetZdTimer(firstId), &first);
        EXPECT_EQ(TqTimer::GetZdTimer(secondId), &second);
    }
    // The destructor of second killed its timer, which must also take the id out of the registry;
    // otherwise the lookup would return a dangling pointer.
    EXPECT_EQ(TqTimer::GetZdTimer(secondId), nullptr);
    EXPECT_EQ(TqTimer::GetZdTimer(firstId), &first);
    first.KillTimer(firstId);
    EXPECT_EQ(TqTimer::GetZdTimer(firstId), nullptr);
}

// If a copy took over the ids, its destructor would stop timers that the source still relies on.
TEST(TimerTest, ACopyOwnsNoneOfItsSourcesTimers) {
    CountingTimer source;
    UINT id = source.SetTimer(5, L"", 0);
    {
        CountingTimer copy(source);
        EXPECT_EQ(copy.GetTimerIsRun(id), 0);
        UINT own = copy.SetTimer(5, L"", 0);
        EXPECT_EQ(TqTimer::GetZdTimer(own), &copy);
        ASSERT_TRUE(copy.AwaitTicks(2, own));
        copy = source; // assignment keeps the copy's own timers
        EXPECT_EQ(copy.GetTimerIsRun(own), 1);
        EXPECT_EQ(copy.GetTimerIsRun(id), 0);
    }
    // Destroying the copy left the source's timer running.
    EXPECT_EQ(source.GetTimerIsRun(id), 1);
    // Being listed as running is not enough: three more ticks must arrive after the copy is gone.
    int ticks = source.Ticks(id);
    EXPECT_TRUE(source.AwaitTicks(ticks + 3, id));
}

// Each tick takes a while and checks it does not come after its timer was
// killed; the kill comes from a thread of its own at a varying moment.
class GuardedTimer : public TqTimer {
public:
    // Needed for the same reason as in CountingTimer: the atomics must outlive the last tick.
    ~GuardedTimer() { KillTimer(); }
    void OnMTimer(UINT) override {
        // Raised first and lowered last, so the killing thread sees the flag for the whole body of
        // the tick.
        ticking.store(true);
        // Catches a tick that began after the kill had returned. The second check below catches
        // one that was still running when it returned.
        if (killed.load()) lateTicks.fetch_add(1);
        // Spinning for 300 microseconds makes the tick long enough for a kill to land in the
        // middle of it.
        Clock::time_point end = Clock::now() + std::chrono::microseconds(300);
        while (Clock::now() < end) {
        }
        if (killed.load()) lateTicks.fetch_add(1);
        ticks.fetch_add(1);
        ticking.store(false);
    }
    // Set by the killing thread after KillTimer has returned, not before; ticks during the call
    // itself are legitimate.
    std::atomic<bool> killed{false};
    std::atomic<bool> ticking{false};
    std::atomic<int> ticks{0};
    std::atomic<int> lateTicks{0};
};

// Kills the timers handed to it, on a thread of its own (starting a thread
// per kill would take most of the test's time under Wine).
class Killer {
public:
    // A null owner tells the thread to end. The cycle number picks the moment of the kill.
    struct Job {
        GuardedTimer* owner;
        UINT id;
        int cycle;
    };
    // The first flag shows that the hard case was reached and is wanted now and then; the second
    // one means the kill did not wait.
    struct Outcome {
        bool killedMidTick;
        bool tickingAfterKill;
    };

    Killer() : thread_([this] { run(); }) {}
    // The job without an owner makes run() return, and the join must follow before the lock and
    // the condition are destroyed.
    ~Killer() {
        Submit(Job{nullptr, 0, 0});
        thread_.join();
    }

    // Blocks until the kill is done, so the caller may then delete the owner. There is one job
    // slot, so calls must not overlap.
    Outcome Kill(GuardedTimer* owner, UINT id, int cycle) {
        Submit(Job{owner, id, cycle});
        std::unique_lock<std::mutex> held(lock_);
        // The predicate covers false wakeups and also a kill that finished before this wait began.
        changed_.wait(held, [this] { return !pending_; });
        return outcome_;
    }

private:
    void Submit(Job job) {
        std::lock_guard<std::mutex> guard(lock_);
        job_ = job;
        pending_ = true;
        // Both directions share one condition variable; each waiter checks its own predicate.
        changed_.notify_all();
    }

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> held(lock_);
                changed_.wait(held, [this] { return pending_; });
                // Copied so the kill can run without the lock. pending_ stays true until the
                // outcome is stored, so Kill() can't return with an old one.
                job = job_;
            }
            if (!job.owner) return;
            Outcome outcome = kill(job);
            std::lock_guard<std::mutex> guard(lock_);
            outcome_ = outcome;
            pending_ = false;
            changed_.notify_all();
        }
    }

    static Outcome kill(const Job& job) {
        GuardedTimer& owner = *job.owner;
        // Spreads the kills over the 1 ms period: cycle 4 goes at once, cycle 5 sleeps 2 ms, cycle
        // 6 yields, cycle 7 sleeps 1 ms.
        if (job.cycle % 4 != 0) Sleep(job.cycle % 3);
        // Aim at a running tick every other time.
        for (int spin = 0; spin < 2000 && job.cycle % 2 == 0 && !owner.ticking.load(); ++spin) Sleep(0);
        // Sampled just before the kill, so the tick may end in between; it serves as evidence that
        // such kills happen, not as an exact count.
        Outcome outcome{owner.ticking.load(), false};
        owner.KillTimer(job.id);
        // Must follow the kill directly. Set any earlier, it would mark a tick as late that the
        // kill was still entitled to wait for.
        owner.killed.store(true);
        outcome.tickingAfterKill = owner.ticking.load();
        return outcome;
    }

    std::mutex lock_;
    std::condition_variable changed_;
    Job job_{};
    bool pending_ = false;
    Outcome outcome_{};
    // Declared last so it starts after the lock, the condition and the flag that run() uses have
    // been initialised.
    std::thread thread_;
};

TEST(TimerTest, KillFromAnotherThreadWaitsForARunningTickAndNoneComesAfter) {
    constexpr int kCycles = 2000;
    int lateTicks = 0, ticked = 0, killedMidTick = 0, tickingAfterKill = 0;
    Killer killer;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // A new owner per cycle, so each kill is followed by the destruction of the object that
        // the tick used.
        auto owner = std::make_unique<GuardedTimer>();
        UINT id = owner->SetTimer(1, L"", 0);
        ASSERT_NE(id, 0u);
        Killer::Outcome outcome = killer.Kill(owner.get(), id, cycle);
        killedMidTick += outcome.killedMidTick ? 1 : 0;
        tickingAfterKill += outcome.tickingAfterKill ? 1 : 0;
        // Happens in 40 of the 2000 cycles, three periods each time, which keeps the whole test
        // short.
        if (cycle % 50 == 0) Sleep(3); // room for a late tick to show
        lateTicks += owner->lateTicks.load();
        ticked += owner->ticks.load() > 0 ? 1 : 0;
        owner.reset(); // a late tick would now touch freed memory
    }
    EXPECT_EQ(lateTicks, 0);
    EXPECT_EQ(tickingAfterKill, 0);
    // Guards against an empty pass: more than 500 cycles must have ticked at all, and the next
    // line wants at least one kill in mid tick.
    EXPECT_GT(ticked, kCycles / 4);
    EXPECT_GT(killedMidTick, 0);
}

// Kills its own timer from its tick, or destroys itself there.
class SelfStoppingTimer final : public TqTimer {
public:
    enum class Mode { KillOwnTimer, DeleteSelf };
    // The counter and the event belong to the test, since both are still needed after the object
    // has deleted itself.
    SelfStoppingTimer(Mode mode, std::atomic<int>* ticks, HANDLE done) : mode_(mode), ticks_(ticks), done_(done) {}
    ~SelfStoppingTimer() { KillTimer(); }
    void OnMTimer(UINT id) override {
        ticks_->fetch_add(1);
        if (mode_ == Mode::KillOwnTimer) {
            KillTimer(id);
            // Signalled after the kill has returned, so a tick that waits for itself shows up as a
            // timeout in the test.
            SetEvent(done_);
        } else {
            // The handle is copied first because the member is gone after the delete. Nothing
            // after that line may touch this object.
            HANDLE done = done_;
            delete this;
            SetEvent(done);
        }
    }
    // Adding 100 keeps the two overloads apart in one counter: a stray named call would turn the
    // expected 1 into 101.
    void OnMTimer(UINT, CString) override { ticks_->fetch_add(100); } // must not come after the kill

private:
    Mode mode_;
    std::atomic<int>* ticks_;
    HANDLE done_;
};

TEST(TimerTest, ATickMayKillItsOwnTimerWithoutWaitingForItself) {
    std::atomic<int> ticks{0};
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SelfStoppingTimer owner(SelfStoppingTimer::Mode::KillOwnTimer, &ticks, done);
    // Started as an application timer, so a named call would be due right after the tick that
    // kills it.
    UINT id = owner.SetTimer(2, L"self", 1);
    ASSERT_EQ(WaitForSingleObject(done, 3000), WAIT_OBJECT_0) << "the tick hung in its own kill";
    // Fifteen periods, in which neither a further tick nor the named call may arrive.
    Sleep(30);
    EXPECT_EQ(ticks.load(), 1);
    EXPECT_EQ(owner.GetTimerIsRun(id), 0);
    CloseHandle(done);
}

TEST(TimerTest, ATickMayDestroyItsOwner) {
    std::atomic<int> ticks{0};
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // On the heap because the tick deletes it; the test must not use the pointer once the event is
    // set.
    auto* owner = new SelfStoppingTimer(SelfStoppingTimer::Mode::DeleteSelf, &ticks, done);
    UINT id = owner->SetTimer(2, L"self", 1);
    ASSERT_EQ(WaitForSingleObject(done, 3000), WAIT_OBJECT_0);
    Sleep(30);
    EXPECT_EQ(ticks.load(), 1);
    EXPECT_EQ(TqTimer::GetZdTimer(id), nullptr);
    CloseHandle(done);
}

// Counts Pelk.dll's calls into winmm's period and capability functions.
class PeriodRecorder {
public:
    // active_ is set before the patches go in, because the hooks dereference it as soon as
    // Pelk.dll calls one.
    PeriodRecorder() {
        active_ = this;
        begin_ = std::make_unique<ImportPatch>(L"Pelk.dll", "WINMM.dll", "timeBeginPeriod",
                                               reinterpret_cast<void*>(&beginPeriod));
        end_ = std::make_unique<ImportPatch>(L"Pelk.dll", "WINMM.dll", "timeEndPeriod",
                                             reinterpret_cast<void*>(&endPeriod));
        caps_ = std::make_unique<ImportPatch>(L"Pelk.dll", "WINMM.dll", "timeGetDevCaps",
                                              reinterpret_cast<void*>(&getDevCaps));
    }
    // The reverse order: the patches are dropped while active_ is still valid.
    ~PeriodRecorder() {
        begin_.reset();
        end_.reset();
        caps_.reset();
        active_ = nullptr;
    }
    // Without all three patches in place the counters would miss calls, so a test should check
    // this first.
    bool Active() const { return begin_->IsActive() && end_->IsActive() && caps_->IsActive(); }

    // Until cleared, the capability query answers these instead of the system.
    void FakeCaps(UINT minimum, UINT maximum, MMRESULT result = TIMERR_NOERROR) {
        fake_ = true;
        fakeMin_ = minimum;
        fakeMax_ = maximum;
        fakeResult_ = result;
    }

    std::atomic<int> begins{0}, ends{0}, capsQueries{0}, outstanding{0}, mostOutstanding{0};
    std::atomic<UINT> lastBegin{0}, lastEnd{0};

private:
    // Static because winmm's functions take no context; the recorder is found through active_. The
    // call is passed on, so the system still gets the request.
    static MMRESULT WINAPI beginPeriod(UINT period) {
        PeriodRecorder& r = *active_;
        r.begins++;
        r.lastBegin = period;
        int now = ++r.outstanding;
        if (now > r.mostOutstanding) r.mostOutstanding = now;
        return reinterpret_cast<decltype(&timeBeginPeriod)>(r.begin_->Original())(period);
    }
    static MMRESULT WINAPI endPeriod(UINT period) {
        PeriodRecorder& r = *active_;
        r.ends++;
        r.lastEnd = period;
        --r.outstanding;
        return reinterpret_cast<decltype(&timeEndPeriod)>(r.end_->Original())(period);
    }
    // With faked values the range is filled in even when the result is an error, so a caller must
    // go by the result.
    static MMRESULT WINAPI getDevCaps(LPTIMECAPS caps, UINT size) {
        PeriodRecorder& r = *active_;
        r.capsQueries++;
        if (!r.fake_) return reinterpret_cast<decltype(&timeGetDevCaps)>(r.caps_->Original())(caps, size);
        caps->wPeriodMin = r.fakeMin_;
        caps->wPeriodMax = r.fakeMax_;
        return r.fakeResult_;
    }

    // One pointer for the process, so two recorders must not exist at the same time.
    static inline PeriodRecorder* active_ = nullptr;
    std::unique_ptr<ImportPatch> begin_, end_, caps_;
    bool fake_ = false;
    UINT fakeMin_ = 0, fakeMax_ = 0;
    MMRESULT fakeResult_ = TIMERR_NOERROR;
};

// Forgets the chosen resolution, so the next timer start chooses again.
class ResolutionReset {
public:
    ResolutionReset() { TqTimer::m_bIsTmierOK = 0; }
    // Also reset on the way out, or a resolution chosen from faked values would carry over into
    // later tests.
    ~ResolutionReset() { TqTimer::m_bIsTmierOK = 0; }
};

TEST(TimerPeriodTest, EveryPeriodRequestIsEndedAndOneIsHeldWhileTimersRun) {
    PeriodRecorder recorder;
    ASSERT_TRUE(recorder.Active());
    {
        CountingTimer a, b;
        UINT a1 = a.SetTimer(20, L"", 0);
        a.SetTimer(20, L"x", 0);
        b.SetTimer(20, L"", 0);
        // Three timers of two owners share a single request.
        EXPECT_EQ(recorder.outstanding.load(), 1);
        a.KillTimer(a1);
        a.KillTimer(L"x");
        EXPECT_EQ(recorder.outstanding.load(), 1); // b still runs
        {
            CountingTimer c;
            c.SetTimer(20, L"", 0);
        } // destroyed with its timer running
        EXPECT_EQ(recorder.outstanding.load(), 1);
        b.KillTimer();
        EXPECT_EQ(recorder.outstanding.load(), 0);
        a.SetTimer(20, L"", 0); // a new request after all had ended
        EXPECT_EQ(recorder.outstanding.load(), 1);
    } // destructors stop the rest
    EXPECT_EQ(recorder.outstanding.load(), 0);
    EXPECT_EQ(recorder.begins.load(), recorder.ends.load());
    // One request for the first group and another for the timer started after all had stopped.
    EXPECT_GE(recorder.begins.load(), 2);
    EXPECT_EQ(recorder.mostOutstanding.load(), 1);
    // Windows matches timeEndPeriod to timeBeginPeriod by value, so both must name the same
    // period.
    EXPECT_EQ(recorder.lastEnd.load(), recorder.lastBegin.load());
}

TEST(TimerPeriodTest, ResolutionIsTheFinestPeriodKeptWithinTheSystemsRange) {
    // The choice starts at 1 ms, is raised to the minimum and then cut to the maximum. For {5, 3}
    // that gives 5, then 3, so the maximum wins in a contradictory range.
    struct Case {
        UINT minimum, maximum, chosen;
    } cases[] = {{0, 1000000, 1}, {5, 3, 3}, {2, 10, 2}, {1, 1, 1}};
    for (const Case& c : cases) {
        PeriodRecorder recorder;
        ResolutionReset reset;
        recorder.FakeCaps(c.minimum, c.maximum);
        // Declared after the recorder, so its destructor runs while the period calls are still
        // being recorded.
        CountingTimer owner;
        owner.SetTimer(20, L"", 0);
        EXPECT_EQ(TqTimer::m_bIsTmierOK, 1);
        EXPECT_EQ(TqTimer::m_uAccuracy, c.chosen) << c.minimum << "-" << c.maximum;
        EXPECT_EQ(recorder.lastBegin.load(), c.chosen);
        owner.SetTimer(20, L"", 0);
        EXPECT_EQ(recorder.capsQueries.load(), 1); // chosen once
        owner.KillTimer();
        EXPECT_EQ(recorder.lastEnd.load(), c.chosen);
    }
}

TEST(TimerPeriodTest, AFailedCapabilityQueryIsRetriedAtTheNextStart) {
    PeriodRecorder recorder;
    ResolutionReset reset;
    recorder.FakeCaps(1, 100, TIMERR_NOCANDO);
    CountingTimer owner;
    UINT id = owner.SetTimer(5, L"", 0);
    // The failure is not remembered as a choice, so the next start asks again; no period is
    // requested without a resolution.
    EXPECT_EQ(TqTimer::m_bIsTmierOK, 0);
    EXPECT_EQ(recorder.begins.load(), 0);
    EXPECT_TRUE(owner.AwaitTicks(2, id)); // it ticks all the same
    recorder.FakeCaps(4, 100);
    owner.SetTimer(5, L"", 0);
    EXPECT_EQ(recorder.capsQueries.load(), 2);
    // 1 ms raised to the faked minimum of 4.
    EXPECT_EQ(TqTimer::m_uAccuracy, 4u);
    EXPECT_EQ(recorder.begins.load(), 1);
    owner.KillTimer();
    // Two timers ran, but one request was made, so exactly one is ended.
    EXPECT_EQ(recorder.ends.load(), 1);
}

} // namespace
