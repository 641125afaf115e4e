/*
 * Talks to the filter driver through overlapped requests and runs a thread that passes its key
 * events to registered listeners. The thread reads one event at a time on the read/write handle
 * and dispatches it under the mutex guarding the listener list. Stopping works through two signals
 * together: the stored thread id, checked between reads, and the stop event, which ends a read
 * already waiting. The device must be opened for reads to succeed; until then the loop just
 * retries.
 */
#include "HidUsbFilter.h"

#include "FilterControlBackend.h"

namespace {

// Keeps the monitor loop from spinning when there is no listener or the read fails at once, as it
// does without an open device.
constexpr DWORD kMonitorRetryPauseMs = 10;

// What the driver answers to a key-event read.
struct FilterKeyEvent {
    uint16_t usage;
    uint8_t usagePage;
    uint8_t flags; // bit 0: key down
};
// The struct is passed to the driver as a raw output buffer, so padding or a wider field would
// break the layout of the event.
static_assert(sizeof(FilterKeyEvent) == 4);

} // namespace

// --- the control device ---------------------------------------------------------

HidUsbFilter::FilterDevice::FilterDevice()
    : readStop(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      writeStop(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      readWriteStop(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

// Close signals the stop events, so they can be freed only after it.
HidUsbFilter::FilterDevice::~FilterDevice() {
    Close();
    for (HANDLE event : {readStop, writeStop, readWriteStop})
        if (event) CloseHandle(event);
}

void HidUsbFilter::FilterDevice::Open() {
    Close();
    path = L"\\\\.\\padguard";
    FilterControlBackend& backend = FilterControlBackend::Current();
    readHandle = backend.Open(path, GENERIC_READ);
    writeHandle = backend.Open(path, GENERIC_WRITE);
    readWriteHandle = backend.Open(path, desiredAccess);
}

void HidUsbFilter::FilterDevice::Close() {
    closeHandle(readHandle, readStop);
    closeHandle(writeHandle, writeStop);
    closeHandle(readWriteHandle, readWriteStop);
}

// Wakes a waiting request and cancels outstanding ones before closing the handle. Marking it
// invalid makes a second Close do nothing.
void HidUsbFilter::FilterDevice::closeHandle(HANDLE& handle, HANDLE stop) {
    if (handle == INVALID_HANDLE_VALUE) return;
    FilterControlBackend& backend = FilterControlBackend::Current();
    SetEvent(stop);
    backend.CancelIo(handle, nullptr);
    backend.Close(handle);
    handle = INVALID_HANDLE_VALUE;
}

// Unlike Close, leaves the handles open, so the device can still take requests after the monitor
// has ended.
void HidUsbFilter::FilterDevice::SignalStop() {
    FilterControlBackend& backend = FilterControlBackend::Current();
    const HANDLE handles[] = {readHandle, writeHandle, readWriteHandle};
    const HANDLE stops[] = {readStop, writeStop, readWriteStop};
    for (int i = 0; i < 3; ++i) {
        if (handles[i] == INVALID_HANDLE_VALUE) continue;
        SetEvent(stops[i]);
        backend.CancelIo(handles[i], nullptr);
    }
}

// The event resets itself only when a wait consumes it. A stop signalled while nobody waits would
// stay set and end the next request.
void HidUsbFilter::FilterDevice::ClearReadWriteStop() {
    ResetEvent(readWriteStop);
}

bool HidUsbFilter::FilterDevice::Ioctl(DWORD code, const void* in, DWORD inLength, void* out,
                                       DWORD outLength) {
    // A stop meant for an earlier request must not end this one.
    ClearReadWriteStop();
    return IoctlKeepingStop(code, in, inLength, out, outLength);
}

bool HidUsbFilter::FilterDevice::IoctlKeepingStop(DWORD code, const void* in, DWORD inLength,
                                                  void* out, DWORD outLength) {
    if (readWriteHandle == INVALID_HANDLE_VALUE) return false;
    FilterControlBackend& backend = FilterControlBackend::Current();
    // Carries no event of its own, so the wait below is on the handle itself, which is signalled
    // when the request completes.
    OVERLAPPED overlapped{};
    DWORD transferred = 0;
    if (backend.IoControl(readWriteHandle, code, in, inLength, out, outLength, &transferred,
                          &overlapped))
        return true;
    if (GetLastError() != ERROR_IO_PENDING) return false;

    // When both are signalled the wait reports the lower index, so a request that has completed
    // wins over a stop.
    const HANDLE waits[] = {readWriteHandle, readWriteStop};
    const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0)
        return backend.GetOverlappedResult(readWriteHandle, &overlapped, &transferred, FALSE) != FALSE;
    // Stopped: the request is cancelled, and the wait for its end keeps the
    // driver from writing into this frame after it is gone.
    backend.CancelIo(readWriteHandle, &overlapped);
    backend.GetOverlappedResult(readWriteHandle, &overlapped, &transferred, TRUE);
    return false;
}

// --- the monitor ---------------------------------------------------------------

HidUsbFilter::HidUsbFilter() : mutex(CreateMutexW(nullptr, FALSE, nullptr)) {}

// The monitor ends first, so no dispatch can run while listeners are freed. The table is cleared
// before the device closes, since that request needs the handle.
HidUsbFilter::~HidUsbFilter() {
    Stop();
    ClearRemapTable();
    WaitForSingleObject(mutex, INFINITE);
    listeners.clear();
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    device.Close();
}

// The id is zeroed before the signal, so a woken thread finds it changed and leaves its loop.
// Never call this from a listener: that runs on the monitor thread, which would wait for itself.
void HidUsbFilter::Stop() {
    if (!thread) return;
    monitorThreadId = 0;
    device.SignalStop();
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
}

bool HidUsbFilter::ClearRemapTable() {
    static const uint8_t zeros[kRemapTableBytes] = {};
    return device.Ioctl(kLoadRemapTable, zeros, sizeof(zeros), nullptr, 0);
}

bool HidUsbFilter::StartMonitor() {
    if (thread) return false;
    // The thread starts suspended so that its id is stored before it first
    // compares it with its own.
    DWORD id = 0;
    thread = CreateThread(nullptr, 0, &HidUsbFilter::MonitorThread, this, CREATE_SUSPENDED, &id);
    if (!thread) return false;
    monitorThreadId = id;
    ResumeThread(thread);
    return true;
}

size_t HidUsbFilter::ListenerCount() const {
    WaitForSingleObject(mutex, INFINITE);
    const size_t count = listeners.size();
    ReleaseMutex(mutex);
    return count;
}

DWORD WINAPI HidUsbFilter::MonitorThread(LPVOID parameter) {
    static_cast<HidUsbFilter*>(parameter)->runMonitor();
    return 0;
}

void HidUsbFilter::runMonitor() {
    const DWORD self = GetCurrentThreadId();
    for (;;) {
        // Cleared before the look at the id: a stop that comes after the
        // look still finds its event set when the read waits.
        device.ClearReadWriteStop();
        if (monitorThreadId != self) break;
        FilterKeyEvent event{};
        // Without listeners no read is issued; the list is looked at again after each pause.
        if (hasListeners() &&
            device.IoctlKeepingStop(kReadKeyEvent, nullptr, 0, &event, sizeof(event))) {
            dispatch(event.usagePage, event.usage, event.flags & 1);
            continue;
        }
        Sleep(kMonitorRetryPauseMs);
    }
}

bool HidUsbFilter::hasListeners() const {
    return ListenerCount() != 0;
}

// The mutex is held while handlers run, so a handler must not wait for another thread that needs
// the listener list. The handler's own thread may take it again, as Windows mutexes are recursive
// for their owner.
void HidUsbFilter::dispatch(int usagePage, int usage, int keyDown) {
    WaitForSingleObject(mutex, INFINITE);
    // Listeners are asked in the order they registered; the first non-zero answer keeps the event
    // from the rest.
    for (const std::unique_ptr<IMonitorProxy>& listener : listeners)
        if (listener->OnKeyEvent(usagePage, usage, keyDown)) break;
    ReleaseMutex(mutex);
}
