#pragma once

#include <windows.h>

// Every system call through which the program reaches the filter driver's
// control device ("\\.\padguard"). The program uses SystemFilterControlBackend;
// tests put a recorder behind the same calls.
//
// A handle that Open gives must be waitable with WaitForMultipleObjects: it is
// signalled when a request that answered ERROR_IO_PENDING completes, as a
// device handle opened for overlapped I/O is.
class FilterControlBackend {
public:
    virtual ~FilterControlBackend() = default;

    // CreateFileW of the path with the access given, shared read and write,
    // open existing, overlapped; INVALID_HANDLE_VALUE (last error set) when
    // that fails.
    virtual HANDLE Open(const wchar_t* path, DWORD access) = 0;
    virtual void Close(HANDLE device) = 0;

    // DeviceIoControl on an overlapped handle: TRUE when done at once, else
    // FALSE with the last error (ERROR_IO_PENDING while it runs on).
    virtual BOOL IoControl(HANDLE device, DWORD code, const void* in, DWORD inLength,
                           void* out, DWORD outLength, DWORD* returned,
                           OVERLAPPED* overlapped) = 0;
    virtual BOOL GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped,
                                     DWORD* transferred, BOOL wait) = 0;
    // CancelIoEx: every request of the handle when overlapped is null.
    virtual BOOL CancelIo(HANDLE device, OVERLAPPED* overlapped) = 0;

    // The calls the program makes now: the system's unless a test moved them.
    static FilterControlBackend& Current();
    // Moves every later call onto other device calls; null returns to the
    // system's. The backend must outlive every use.
    static void Use(FilterControlBackend* backend);
};
