/*
 * Imitates an overlapped device with event handles and lists guarded by one mutex. IoControl
 * records a request and either completes it at once or parks a key-event read in pending_.
 * InjectKeyEvent or CancelIo then marks the parked read done and signals the device's event, and
 * GetOverlappedResult removes the entry and reports how it ended. Events injected while no read
 * waits are queued in injected_ and given to later reads in order.
 */
#include "RecordingFilterBackend.h"

#include <cstdio>
#include <cstring>

#include "EventLog.h"

RecordingFilterBackend::~RecordingFilterBackend() {
    // Closes whatever the program left open; Close has already taken its handles out of open_.
    for (const auto& [handle, access] : open_) CloseHandle(handle);
}

// Callers hold lock_, so this must not take it: std::mutex is not recursive.
void RecordingFilterBackend::log(const std::string& entry) {
    if (log_) log_->Append("filter " + entry);
}

void RecordingFilterBackend::FailOpens(bool fail) {
    std::lock_guard<std::mutex> guard(lock_);
    failOpens_ = fail;
}

void RecordingFilterBackend::InjectKeyEvent(uint16_t usage, uint8_t usagePage, uint8_t flags) {
    // The usage fills the low 16 bits, then the page, then the flags: usage 0x1234, page 0x0C and
    // flags 0x01 give 0x010C1234.
    const uint32_t event = usage | (static_cast<uint32_t>(usagePage) << 16) | (static_cast<uint32_t>(flags) << 24);
    std::lock_guard<std::mutex> guard(lock_);
    for (Pending& pending : pending_) {
        if (pending.done) continue;
        // This writes into the buffer given to IoControl, so that buffer must stay valid until the
        // read ends. Data and done are set before the event wakes a waiter.
        std::memcpy(pending.out, &event, sizeof(event));
        pending.done = true;
        SetEvent(pending.device);
        return;
    }
    injected_.push_back(event);
}

std::vector<RecordingFilterBackend::OpenCall> RecordingFilterBackend::Opens() const {
    std::lock_guard<std::mutex> guard(lock_);
    return opens_;
}

std::vector<RecordingFilterBackend::Request> RecordingFilterBackend::Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

std::vector<RecordingFilterBackend::Request> RecordingFilterBackend::Requests(DWORD code) const {
    std::vector<Request> matching;
    // Filters a copy made by the other overload, which locks for itself; holding lock_ here as
    // well would deadlock.
    for (const Request& request : Requests())
        if (request.code == code) matching.push_back(request);
    return matching;
}

int RecordingFilterBackend::PendingReads() const {
    std::lock_guard<std::mutex> guard(lock_);
    int count = 0;
    for (const Pending& pending : pending_)
        if (!pending.done) ++count;
    return count;
}

int RecordingFilterBackend::Cancels() const {
    std::lock_guard<std::mutex> guard(lock_);
    return cancels_;
}

int RecordingFilterBackend::Closes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return closes_;
}

int RecordingFilterBackend::HandlesOpen() const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(open_.size());
}

HANDLE RecordingFilterBackend::Open(const wchar_t* path, DWORD access) {
    std::lock_guard<std::mutex> guard(lock_);
    opens_.push_back({path ? path : L"", access});
    if (failOpens_) {
        log("open failed");
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // An event stands for the handle: signalled when a pending request ends.
    HANDLE device = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    open_[device] = static_cast<int>(access);
    char entry[32];
    std::snprintf(entry, sizeof(entry), "open 0x%08lX", static_cast<unsigned long>(access));
    log(entry);
    return device;
}

void RecordingFilterBackend::Close(HANDLE device) {
    std::lock_guard<std::mutex> guard(lock_);
    ++closes_;
    log("close");
    // A handle that is not in open_, such as one closed twice, is counted but never reaches
    // CloseHandle.
    if (open_.erase(device)) CloseHandle(device);
}

BOOL RecordingFilterBackend::IoControl(HANDLE device, DWORD code, const void* in, DWORD inLength,
                                       void* out, DWORD outLength, DWORD* returned,
                                       OVERLAPPED* overlapped) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto* bytes = static_cast<const uint8_t*>(in);
    // The input is copied, so the record outlives the caller's buffer; a null input gives an empty
    // vector.
    requests_.push_back({device, code, std::vector<uint8_t>(bytes, bytes + (in ? inLength : 0)), outLength});
    char entry[48];
    std::snprintf(entry, sizeof(entry), "ioctl 0x%06lX %lu", static_cast<unsigned long>(code),
                  static_cast<unsigned long>(inLength));
    log(entry);
    if (code != kReadKeyEvent) {
        if (returned) *returned = 0;
        return TRUE;
    }
    if (!injected_.empty() && out && outLength >= sizeof(uint32_t)) {
        std::memcpy(out, &injected_.front(), sizeof(uint32_t));
        injected_.pop_front();
        if (returned) *returned = sizeof(uint32_t);
        return TRUE;
    }
    // The event is manual-reset and shared by the device's reads, so a signal left from an earlier
    // read must be cleared or the next wait would return at once.
    ResetEvent(device);
    pending_.push_back({device, overlapped, out});
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
}

BOOL RecordingFilterBackend::GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped,
                                                 DWORD* transferred, BOOL wait) {
    // Waits before taking lock_, because InjectKeyEvent and CancelIo need the lock to end the
    // read. After 10 seconds without a signal, a read still parked is reported as
    // ERROR_IO_INCOMPLETE.
    if (wait) WaitForSingleObject(device, 10000);
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        // Reads are told apart by their OVERLAPPED pointer alone, so reads in flight together need
        // different ones.
        if (it->overlapped != overlapped) continue;
        if (!it->done) {
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        const bool cancelled = it->cancelled;
        pending_.erase(it);
        if (cancelled) {
            SetLastError(ERROR_OPERATION_ABORTED);
            return FALSE;
        }
        if (transferred) *transferred = sizeof(uint32_t);
        return TRUE;
    }
    return TRUE;
}

BOOL RecordingFilterBackend::CancelIo(HANDLE device, OVERLAPPED* overlapped) {
    std::lock_guard<std::mutex> guard(lock_);
    ++cancels_;
    log("cancel");
    for (Pending& pending : pending_) {
        if (pending.device != device || pending.done) continue;
        // A null overlapped cancels every unfinished read on the device. Entries stay in pending_
        // until GetOverlappedResult collects them.
        if (overlapped && pending.overlapped != overlapped) continue;
        pending.done = true;
        pending.cancelled = true;
        SetEvent(device);
    }
    return TRUE;
}
