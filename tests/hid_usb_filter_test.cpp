// The filter driver's client over a recorded control device: the handles it
// opens, the table it clears, the monitor thread and how a stop ends it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "EventLog.h"
#include "FilterControlBackend.h"
#include "HidUsbFilter.h"
#include "RecordingFilterBackend.h"

namespace {

// Polls every 2 ms and checks the condition before the time, so one that already holds returns
// without sleeping. The unsigned subtraction survives the wrap of GetTickCount: from 0xFFFFFFF0 to
// 0x10 it gives 32 ms.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 10000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(2);
    }
    return true;
}

// A window-like listener that records the events it was given.
class Listener {
public:
    int OnKey(int usagePage, int usage, int keyDown) {
        events.push_back({usagePage, usage, keyDown});
        // Raised after the event is stored, so a test that sees the count knows the entry is
        // complete. The vector itself has no lock and is read once the monitor has stopped.
        ++count;
        return answer;
    }
    int OnOtherKey(int, int, int) { return 0; }
    struct Event {
        int usagePage, usage, keyDown;
    };
    std::vector<Event> events;
    std::atomic<int> count{0};
    // Returned to the filter for each key: 0 passes the event on to the next listener, 1 marks it
    // as handled.
    int answer = 0;
};

// Puts the recording device in place of the real control device for one test. The destructor body
// runs before the members are destroyed, so the global pointer is withdrawn while device still
// exists.
class HidUsbFilterTest : public testing::Test {
protected:
    HidUsbFilterTest() { FilterControlBackend::Use(&device); }
    ~HidUsbFilterTest() override { FilterControlBackend::Use(nullptr); }

    // Declared before device, which is given its address, and so destroyed after it.
    EventLog log;
    RecordingFilterBackend device{&log};
};

} // namespace

TEST_F(HidUsbFilterTest, OpensARead_AWriteAndAReadWriteHandleOfTheControlDevice) {
    HidUsbFilter filter;
    filter.Device().Open();
    const std::vector<RecordingFilterBackend::OpenCall> opens = device.Opens();
    ASSERT_EQ(opens.size(), 3u);
    for (const auto& open : opens) EXPECT_EQ(open.path, L"\\\\.\\padguard");
    EXPECT_EQ(opens[0].access, static_cast<DWORD>(GENERIC_READ));
    EXPECT_EQ(opens[1].access, static_cast<DWORD>(GENERIC_WRITE));
    EXPECT_EQ(opens[2].access, static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE));
    EXPECT_TRUE(filter.Device().IsOpen());

    filter.Device().Open(); // opening again closes the first three
    EXPECT_EQ(device.Closes(), 3);
    EXPECT_EQ(device.HandlesOpen(), 3);
}

TEST_F(HidUsbFilterTest, ClearingSendsATableOf1024ZeroBytes) {
    HidUsbFilter filter;
    // Clearing does not open the device by itself: before Open it fails and no request is sent.
    EXPECT_FALSE(filter.ClearRemapTable()) << "no control device yet";
    EXPECT_TRUE(device.Requests().empty());
    filter.Device().Open();
    EXPECT_TRUE(filter.ClearRemapTable());
    const auto requests = device.Requests(HidUsbFilter::kLoadRemapTable);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].input, std::vector<uint8_t>(1024, 0));
    EXPECT_EQ(requests[0].outLength, 0u);
}

TEST_F(HidUsbFilterTest, WithoutTheDriverEveryRequestFailsQuietly) {
    device.FailOpens(true);
    HidUsbFilter filter;
    filter.Device().Open();
    EXPECT_FALSE(filter.Device().IsOpen());
    EXPECT_FALSE(filter.ClearRemapTable());
    // A direct Ioctl fails the same way, without reaching the backend, so callers need no check of
    // their own for the driver.
    EXPECT_FALSE(filter.Device().Ioctl(HidUsbFilter::kAfterTableLoadFirst, nullptr, 0, nullptr, 0));
    EXPECT_TRUE(device.Requests().empty());
}

TEST_F(HidUsbFilterTest, AListenerIsAddedOnceAndGetsEachKeyEvent) {
    Listener window, other;
    HidUsbFilter filter;
    filter.AddMonitorProxy<Listener>(&window, &Listener::OnKey);
    // A listener is identified by object and method together. This repeat is dropped, while the
    // same window with OnOtherKey, or another object with OnKey, counts as new.
    filter.AddMonitorProxy<Listener>(&window, &Listener::OnKey);
    EXPECT_EQ(filter.ListenerCount(), 1u);
    filter.AddMonitorProxy<Listener>(&window, &Listener::OnOtherKey);
    filter.AddMonitorProxy<Listener>(&other, &Listener::OnKey);
    EXPECT_EQ(filter.ListenerCount(), 3u);

    filter.Device().Open();
    ASSERT_TRUE(filter.StartMonitor());
    // The device takes the usage first and then the page, whereas listeners receive the page
    // first: (0x04, 7, 1) arrives as page 7, usage 4, key down.
    device.InjectKeyEvent(0x04, 7, 1);
    device.InjectKeyEvent(0x04, 7, 0);
    // Waits on the listener added last. Events pass down the list in order, so window has had both
    // by then.
    ASSERT_TRUE(WaitFor([&] { return other.count >= 2; }));
    filter.Stop();
    ASSERT_EQ(window.events.size(), 2u);
    EXPECT_EQ(window.events[0].usagePage, 7);
    EXPECT_EQ(window.events[0].usage, 4);
    EXPECT_EQ(window.events[0].keyDown, 1);
    EXPECT_EQ(window.events[1].keyDown, 0);
}

TEST_F(HidUsbFilterTest, AHandledEventGoesNoFurther) {
    Listener first, second;
    first.answer = 1;
    HidUsbFilter filter;
    filter.AddMonitorProxy<Listener>(&first, &Listener::OnKey);
    filter.AddMonitorProxy<Listener>(&second, &Listener::OnKey);
    filter.Device().Open();
    filter.StartMonitor();
    device.InjectKeyEvent(0x29, 7, 1);
    ASSERT_TRUE(WaitFor([&] { return first.count == 1; }));
    // Ends the monitor before the second listener is checked, so a late delivery cannot slip in
    // after the check.
    filter.Stop();
    EXPECT_EQ(second.count, 0);
}

TEST_F(HidUsbFilterTest, StoppingEndsAWaitingReadAtOnce) {
    Listener window;
    HidUsbFilter filter;
    filter.AddMonitorProxy<Listener>(&window, &Listener::OnKey);
    filter.Device().Open();
    filter.StartMonitor();
    // Makes sure the stop meets a read that is really waiting, not a monitor still starting up.
    ASSERT_TRUE(WaitFor([&] { return device.PendingReads() == 1; }));
    filter.Stop();
    EXPECT_FALSE(filter.IsMonitorRunning());
    EXPECT_EQ(device.PendingReads(), 0) << "the read was cancelled and waited for";
    EXPECT_GE(device.Cancels(), 1);
}

TEST_F(HidUsbFilterTest, StopsEndTheMonitorWhateverItIsDoing) {
    // A stop can fall anywhere in the monitor's loop: before its look at the
    // id, between that and the read, or in the read's wait.
    Listener window;
    HidUsbFilter filter;
    filter.AddMonitorProxy<Listener>(&window, &Listener::OnKey);
    filter.Device().Open();
    // The remainder selects the moment of the stop: 0 stops right after the start, 1 first gives
    // up the time slice, and 2 waits until a read is pending. A timeout in that wait is harmless,
    // as it just moves the stop to another point of the loop.
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(filter.StartMonitor());
        if (round % 3 == 1) Sleep(0);
        if (round % 3 == 2) WaitFor([&] { return device.PendingReads() == 1; }, 2000);
        filter.Stop();
        ASSERT_FALSE(filter.IsMonitorRunning()) << round;
    }
    EXPECT_EQ(device.PendingReads(), 0);
}

TEST_F(HidUsbFilterTest, WithoutListenersTheMonitorReadsNothing) {
    HidUsbFilter filter;
    filter.Device().Open();
    filter.StartMonitor();
    // Gives the monitor time to issue a read if it were going to; an immediate stop would prove
    // nothing.
    Sleep(50);
    filter.Stop();
    EXPECT_TRUE(device.Requests(HidUsbFilter::kReadKeyEvent).empty());
}

TEST_F(HidUsbFilterTest, DestructionStopsTheMonitorClearsTheTableAndClosesTheDevice) {
    Listener window;
    {
        HidUsbFilter filter;
        filter.AddMonitorProxy<Listener>(&window, &Listener::OnKey);
        filter.Device().Open();
        filter.StartMonitor();
        ASSERT_TRUE(WaitFor([&] { return device.PendingReads() == 1; }));
        // Drops the entries from opening and monitoring, so that what follows in the log comes
        // from the destructor, which runs at the closing brace.
        log.Clear();
    }
    const int clear = log.IndexOf("filter ioctl 0x22A000 1024");
    const int cancel = log.IndexOf("filter cancel");
    const int close = log.IndexOf("filter close");
    ASSERT_GE(clear, 0);
    // The required order is cancel, clear, close: the table request needs an open handle, so
    // closing has to come last.
    EXPECT_LT(cancel, clear) << "the monitor is stopped first";
    EXPECT_LT(clear, close);
    EXPECT_EQ(device.HandlesOpen(), 0);
    EXPECT_EQ(device.PendingReads(), 0);
}
