/*
 * Chooses which backend carries the control-device calls and implements the one that goes to
 * Win32. Current returns the object last given to Use, or the system instance while none is set.
 * The system methods pass arguments and results straight through and keep no state.
 */
#include "SystemFilterControlBackend.h"

#include <atomic>

namespace {
// Not owned: nothing here deletes it, so the object must outlive its use. Null selects the system
// backend.
std::atomic<FilterControlBackend*> g_backend{nullptr};
}

FilterControlBackend& FilterControlBackend::Current() {
    FilterControlBackend* backend = g_backend.load();
    return backend ? *backend : SystemFilterControlBackend::Instance();
}

// Passing null restores the system backend. References already obtained from Current still point
// to the previous one.
void FilterControlBackend::Use(FilterControlBackend* backend) {
    g_backend.store(backend);
}

SystemFilterControlBackend& SystemFilterControlBackend::Instance() {
    static SystemFilterControlBackend instance;
    return instance;
}

HANDLE SystemFilterControlBackend::Open(const wchar_t* path, DWORD access) {
    // An overlapped handle lets a request stay pending, so IoControl needs an OVERLAPPED and may
    // return FALSE with ERROR_IO_PENDING.
    return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
}

void SystemFilterControlBackend::Close(HANDLE device) {
    CloseHandle(device);
}

BOOL SystemFilterControlBackend::IoControl(HANDLE device, DWORD code, const void* in,
                                           DWORD inLength, void* out, DWORD outLength,
                                           DWORD* returned, OVERLAPPED* overlapped) {
    return DeviceIoControl(device, code, const_cast<void*>(in), inLength, out, outLength,
                           returned, overlapped);
}

BOOL SystemFilterControlBackend::GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped,
                                                     DWORD* transferred, BOOL wait) {
    // The leading :: selects the Win32 function; without it the method would call itself.
    return ::GetOverlappedResult(device, overlapped, transferred, wait);
}

BOOL SystemFilterControlBackend::CancelIo(HANDLE device, OVERLAPPED* overlapped) {
    // Only requests cancellation: the OVERLAPPED must stay valid until the operation has
    // completed.
    return CancelIoEx(device, overlapped);
}
