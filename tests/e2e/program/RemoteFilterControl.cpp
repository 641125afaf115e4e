/*
 * Carries device requests over the harness link and imitates overlapped I/O on the near side. Open
 * maps a local event to the test's handle number, and the other calls that reach the test look
 * that number up first. IoControl either finishes from the reply or leaves the request pending;
 * complete then fills the caller's OVERLAPPED from the link's callback, and GetOverlappedResult
 * only watches that structure. The lock must not be held across a link call, because complete
 * needs it.
 */
#include "RemoteFilterControl.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr ULONG_PTR kStatusPending = 0x00000103;
constexpr ULONG_PTR kStatusCancelled = 0xC0000120;
constexpr ULONG_PTR kStatusUnsuccessful = 0xC0000001;

// Called only for a status that is neither pending nor zero. The test's own error number is lost
// on this path: a late completion with error 5 is stored as kStatusUnsuccessful and comes out as
// ERROR_GEN_FAILURE.
DWORD errorOf(ULONG_PTR status) {
    if (status == kStatusCancelled) return ERROR_OPERATION_ABORTED;
    return ERROR_GEN_FAILURE;
}

} // namespace

bool RemoteFilterControl::remoteHandle(HANDLE device, uint32_t& remote) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = handles_.find(device);
    if (found == handles_.end()) return false;
    remote = found->second;
    return true;
}

HANDLE RemoteFilterControl::Open(const wchar_t* path, DWORD access) {
    std::vector<uint8_t> reply;
    if (!link_.Call(HarnessCall::PadguardOpen, MessageWriter().WideText(path).U32(access).Take(), reply)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    MessageReader answer(reply);
    const uint32_t remote = answer.U32();
    const DWORD error = answer.U32();
    if (remote == 0) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE device = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::lock_guard<std::mutex> guard(lock_);
    handles_[device] = remote;
    return device;
}

void RemoteFilterControl::Close(HANDLE device) {
    uint32_t remote = 0;
    if (!remoteHandle(device, remote)) return;
    // The test completes whatever still pends on it before it answers.
    std::vector<uint8_t> reply;
    // The event stays open during this call because completions sent ahead of the reply still
    // signal it. The reader runs each of them before it takes the next message, so they are done
    // when the reply is delivered.
    link_.Call(HarnessCall::PadguardClose, MessageWriter().U32(remote).Take(), reply);
    std::lock_guard<std::mutex> guard(lock_);
    handles_.erase(device);
    CloseHandle(device);
}

void RemoteFilterControl::complete(HANDLE device, OVERLAPPED* overlapped, void* out, DWORD outLength, uint32_t id,
                                   MessageReader* result) {
    const DWORD error = result ? result->U32() : ERROR_OPERATION_ABORTED;
    const std::vector<uint8_t> bytes = result ? result->Bytes() : std::vector<uint8_t>();
    // Cuts the answer to the caller's buffer: 6 bytes for an outLength of 4 copy 4 and report 4.
    const DWORD count = static_cast<DWORD>(std::min<size_t>(outLength, bytes.size()));
    if (count > 0) std::memcpy(out, bytes.data(), count);
    {
        // Under the lock, so that IoControl sees either a request still
        // pending (and tracks it) or one already ended.
        std::lock_guard<std::mutex> guard(lock_);
        pending_.erase(id);
        // The count goes in before the status, since waiters take a change of Internal as the sign
        // that InternalHigh can be read.
        overlapped->InternalHigh = count;
        overlapped->Internal =
            error == 0 ? 0 : error == ERROR_OPERATION_ABORTED ? kStatusCancelled : kStatusUnsuccessful;
    }
    // Only the handle is used from here on: once Internal has changed, a synchronous IoControl may
    // return and take its OVERLAPPED with it.
    SetEvent(device);
}

BOOL RemoteFilterControl::IoControl(HANDLE device, DWORD code, const void* in, DWORD inLength, void* out,
                                    DWORD outLength, DWORD* returned, OVERLAPPED* overlapped) {
    uint32_t remote = 0;
    if (!remoteHandle(device, remote)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    OVERLAPPED own = {};
    OVERLAPPED* tracked = overlapped ? overlapped : &own;
    // State and event are prepared before sending, because the completion can run before Call
    // returns; resetting the event later could wipe out its signal.
    tracked->Internal = kStatusPending;
    tracked->InternalHigh = 0;
    ResetEvent(device);

    uint32_t id = 0;
    std::vector<uint8_t> reply;
    auto completion = [this, device, tracked, out, outLength](uint32_t request, MessageReader* result) {
        complete(device, tracked, out, outLength, request, result);
    };
    const bool answered =
        link_.Call(HarnessCall::PadguardIoControl,
                   MessageWriter().U32(remote).U32(code).Bytes(in, in ? inLength : 0).U32(outLength).Take(), reply,
                   completion, id);
    MessageReader answer(reply);
    const auto how = static_cast<PadguardAnswer>(answer.U32());
    if (!answered || how != PadguardAnswer::Pending) {
        // No completion follows an immediate answer. Left registered, the handler would run when
        // the link breaks and write to an OVERLAPPED that may be gone by then.
        link_.ForgetCompletion(id);
        const DWORD error = answered ? answer.U32() : ERROR_GEN_FAILURE;
        const std::vector<uint8_t> bytes = answer.Bytes();
        if (!answered || how == PadguardAnswer::Failed) {
            tracked->Internal = kStatusUnsuccessful;
            SetLastError(error);
            return FALSE;
        }
        const DWORD count = static_cast<DWORD>(std::min<size_t>(outLength, bytes.size()));
        if (count > 0) std::memcpy(out, bytes.data(), count);
        tracked->Internal = 0;
        tracked->InternalHigh = count;
        if (returned) *returned = count;
        SetEvent(device);
        return TRUE;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A request that has already ended is not tracked, as nothing would remove its entry
        // again.
        if (tracked->Internal == kStatusPending) pending_[id] = Pending{device, tracked};
    }
    // The wait is cut into 50 ms slices because a new request on the same handle resets the shared
    // event, possibly before this thread has seen the signal; Internal decides, not the event.
    if (!overlapped) {
        // A synchronous request on this handle waits here for its end.
        while (own.Internal == kStatusPending) WaitForSingleObject(device, 50);
        if (returned) *returned = static_cast<DWORD>(own.InternalHigh);
        if (own.Internal != 0) SetLastError(errorOf(own.Internal));
        return own.Internal == 0;
    }
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
}

BOOL RemoteFilterControl::GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) {
    if (!overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    while (overlapped->Internal == kStatusPending) {
        if (!wait) {
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        // The event is the handle's: another request's end wakes us too.
        WaitForSingleObject(device, 50);
    }
    if (transferred) *transferred = static_cast<DWORD>(overlapped->InternalHigh);
    if (overlapped->Internal != 0) {
        SetLastError(errorOf(overlapped->Internal));
        return FALSE;
    }
    return TRUE;
}

// A null overlapped selects all tracked requests of the handle. With 7 and 9 pending, null sends
// the count 2 and both ids, while the OVERLAPPED of 9 sends 1 and 9.
BOOL RemoteFilterControl::CancelIo(HANDLE device, OVERLAPPED* overlapped) {
    uint32_t remote = 0;
    if (!remoteHandle(device, remote)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::vector<uint32_t> ids;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& [id, pending] : pending_) {
            if (pending.device == device && (!overlapped || pending.overlapped == overlapped)) ids.push_back(id);
        }
    }
    // The lock is released by now: the reader needs it to run the cancelled requests' completions,
    // and would otherwise never get to the reply awaited here.
    MessageWriter request;
    request.U32(remote).U32(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids) request.U32(id);
    std::vector<uint8_t> reply;
    // The test sends the cancelled requests' completions before this reply.
    if (!link_.Call(HarnessCall::PadguardCancel, request.Take(), reply)) return FALSE;
    if (MessageReader(reply).U32() == 0) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
