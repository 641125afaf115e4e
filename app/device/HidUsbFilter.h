#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

#include "CString.h"

// The client of the filter driver's control device ("\\.\padguard"): the
// remap table the driver intercepts keys by, and the monitor thread that
// reads the intercepted key events and hands each one to the listeners.
// Every device call goes through FilterControlBackend::Current().
class HidUsbFilter {
public:
    // Control codes, all buffered on the read/write handle.
    static constexpr DWORD kLoadRemapTable = 0x22A000;
    static constexpr DWORD kAfterTableLoadFirst = 0x226008;
    static constexpr DWORD kAfterTableLoadSecond = 0x22600C;
    static constexpr DWORD kReadKeyEvent = 0x226044;
    // 256 entries of 4 bytes: usage (16 bits), usage page, flags.
    static constexpr DWORD kRemapTableEntries = 256;
    static constexpr DWORD kRemapTableBytes = kRemapTableEntries * 4;

    // The three handles of the control device, each with a stop event that
    // ends a wait for a request on it.
    class FilterDevice {
    public:
        FilterDevice();
        ~FilterDevice();
        FilterDevice(const FilterDevice&) = delete;
        FilterDevice& operator=(const FilterDevice&) = delete;

        // Closes, then opens a read, a write and a read/write handle; each
        // one that fails stays invalid.
        void Open();
        void Close();
        // One request on the read/write handle: true when it completed (at
        // once or after a wait), false without the handle, on an error or
        // when a stop ended the wait.
        bool Ioctl(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength);
        // Ioctl without clearing the read/write stop event first: for a
        // caller that cleared it itself before it last looked whether to go on.
        bool IoctlKeepingStop(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength);
        // Wakes every wait and cancels the requests on every valid handle.
        void SignalStop();
        void ClearReadWriteStop();
        bool IsOpen() const { return readWriteHandle != INVALID_HANDLE_VALUE; }

        HANDLE readHandle = INVALID_HANDLE_VALUE;
        HANDLE writeHandle = INVALID_HANDLE_VALUE;
        HANDLE readWriteHandle = INVALID_HANDLE_VALUE;
        HANDLE readStop = nullptr;
        HANDLE writeStop = nullptr;
        HANDLE readWriteStop = nullptr;
        DWORD desiredAccess = GENERIC_READ | GENERIC_WRITE;
        CString path;

    private:
        void closeHandle(HANDLE& handle, HANDLE stop);
    };

    // A key-event listener; non-zero from OnKeyEvent ends the dispatch.
    class IMonitorProxy {
    public:
        virtual ~IMonitorProxy() = default;
        virtual int OnKeyEvent(int usagePage, int usage, int keyDown) = 0;
    };

    // Calls one member function of a window.
    template <class Window>
    class MonitorProxy final : public IMonitorProxy {
    public:
        using Handler = int (Window::*)(int usagePage, int usage, int keyDown);
        MonitorProxy(Window* window, Handler handler) : window(window), handler(handler) {}
        int OnKeyEvent(int usagePage, int usage, int keyDown) override {
            return (window->*handler)(usagePage, usage, keyDown);
        }
        bool Is(Window* otherWindow, Handler otherHandler) const {
            return window == otherWindow && handler == otherHandler;
        }

    private:
        Window* window;
        Handler handler;
    };

    HidUsbFilter();
    // Stops the monitor, clears the driver's table, frees the listeners and
    // closes the control device.
    ~HidUsbFilter();
    HidUsbFilter(const HidUsbFilter&) = delete;
    HidUsbFilter& operator=(const HidUsbFilter&) = delete;

    // Ends the monitor thread and waits for it; nothing without one.
    void Stop();
    // Loads a table of zeros: no key stays intercepted.
    bool ClearRemapTable();
    // Starts a monitor thread (the caller stopped the previous one).
    bool StartMonitor();
    bool IsMonitorRunning() const { return thread != nullptr; }

    // Registers the window's handler once; a second call with the same pair
    // adds nothing.
    template <class Window>
    void AddMonitorProxy(Window* window, typename MonitorProxy<Window>::Handler handler) {
        WaitForSingleObject(mutex, INFINITE);
        bool known = false;
        for (const std::unique_ptr<IMonitorProxy>& listener : listeners) {
            auto* proxy = dynamic_cast<MonitorProxy<Window>*>(listener.get());
            if (proxy && proxy->Is(window, handler)) known = true;
        }
        if (!known) listeners.push_back(std::make_unique<MonitorProxy<Window>>(window, handler));
        ReleaseMutex(mutex);
    }
    size_t ListenerCount() const;

    FilterDevice& Device() { return device; }

    static DWORD WINAPI MonitorThread(LPVOID parameter);

private:
    void runMonitor();
    bool hasListeners() const;
    void dispatch(int usagePage, int usage, int keyDown);

    HANDLE thread = nullptr;
    HANDLE mutex;
    std::atomic<DWORD> monitorThreadId{0};
    FilterDevice device;
    std::list<std::unique_ptr<IMonitorProxy>> listeners;
};
