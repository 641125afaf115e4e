#pragma once

#include <windows.h>

#include <map>
#include <mutex>

#include "FilterControlBackend.h"
#include "HarnessClient.h"

// The filter's control device, answered by the test's padguard recorder.
//
// Each opened handle is an event of this process, signalled when a request
// that pended completes (as the file object of a real overlapped handle is);
// a pending request's OVERLAPPED carries its state as the system's does:
// Internal STATUS_PENDING until it ends, then its status, and InternalHigh
// the bytes it returned.
class RemoteFilterControl : public FilterControlBackend {
public:
    explicit RemoteFilterControl(HarnessClient& link) : link_(link) {}

    HANDLE Open(const wchar_t* path, DWORD access) override;
    void Close(HANDLE device) override;
    BOOL IoControl(HANDLE device, DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                   DWORD* returned, OVERLAPPED* overlapped) override;
    BOOL GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) override;
    BOOL CancelIo(HANDLE device, OVERLAPPED* overlapped) override;

private:
    struct Pending {
        HANDLE device;
        OVERLAPPED* overlapped;
    };

    bool remoteHandle(HANDLE device, uint32_t& remote);
    void complete(HANDLE device, OVERLAPPED* overlapped, void* out, DWORD outLength, uint32_t id,
                  MessageReader* result);

    HarnessClient& link_;
    std::mutex lock_;
    std::map<HANDLE, uint32_t> handles_;  // local event -> the test's handle
    std::map<uint32_t, Pending> pending_; // request id -> where it completes
};
