/*
 * Connects the FilterControlBackend interface to Win32 through one shared object that has no
 * fields, so handles, buffers and OVERLAPPED blocks remain the caller's to keep and release.
 */
#pragma once

#include "FilterControlBackend.h"

// The real path: CreateFileW, DeviceIoControl, GetOverlappedResult and
// CancelIoEx on the control device.
class SystemFilterControlBackend final : public FilterControlBackend {
public:
    // Created on first use; FilterControlBackend::Current falls back to it.
    static SystemFilterControlBackend& Instance();

    HANDLE Open(const wchar_t* path, DWORD access) override;
    void Close(HANDLE device) override;
    BOOL IoControl(HANDLE device, DWORD code, const void* in, DWORD inLength, void* out,
                   DWORD outLength, DWORD* returned, OVERLAPPED* overlapped) override;
    BOOL GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped, DWORD* transferred,
                             BOOL wait) override;
    BOOL CancelIo(HANDLE device, OVERLAPPED* overlapped) override;
};
