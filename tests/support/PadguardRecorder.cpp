/*
 * Simulates the filter's control device in memory: opens hand out handles, requests are logged,
 * and key-event reads meet injected events through two queues. A read takes a waiting event or
 * joins pending_, and an event takes a pending read or joins waitingEvents_, so at most one of the
 * queues holds anything. One lock guards all the state, and completions run after it is released
 * so that they may call back into the recorder.
 */
#include "PadguardRecorder.h"

#include <algorithm>

// Affects later opens only; handles already given out keep working.
void PadguardRecorder::SetPresent(bool present) {
    std::lock_guard<std::mutex> guard(lock_);
    present_ = present;
}

// Four bytes, the usage's low byte first: usage 0x0004 on page 7 with flags 1 gives 04 00 07 01.
std::vector<uint8_t> PadguardRecorder::bytesOf(const KeyEvent& event) {
    return {static_cast<uint8_t>(event.usage), static_cast<uint8_t>(event.usage >> 8), event.usagePage, event.flags};
}

void PadguardRecorder::InjectKeyEvent(KeyEvent event) {
    PendingRead read;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (pending_.empty()) {
            waitingEvents_.push_back(event);
            return;
        }
        // The oldest read is served whatever its handle.
        read = std::move(pending_.front());
        pending_.pop_front();
    }
    read.completion(0, bytesOf(event));
}

std::vector<PadguardRecorder::Request> PadguardRecorder::Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

std::vector<PadguardRecorder::Request> PadguardRecorder::IoControls(DWORD code) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Request> selected;
    std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(selected), [code](const Request& request) {
        return request.kind == Request::Kind::IoControl && request.code == code;
    });
    return selected;
}

int PadguardRecorder::PendingReads() const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(pending_.size());
}

// Forgets the log only: open handles, pending reads and waiting events stay.
void PadguardRecorder::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    requests_.clear();
}

int PadguardRecorder::Open(const std::wstring& path, DWORD access, DWORD& error) {
    std::lock_guard<std::mutex> guard(lock_);
    Request request;
    request.kind = Request::Kind::Open;
    request.path = path;
    request.access = access;
    // The path has to match exactly, including case. A failed open is logged with handle 0, which
    // nextHandle_ does not give out as it counts up from 1.
    if (present_ && path == L"\\\\.\\padguard") {
        request.handle = nextHandle_++;
        open_[request.handle] = true;
        error = 0;
    } else {
        error = ERROR_FILE_NOT_FOUND;
    }
    requests_.push_back(request);
    return request.handle;
}

// The caller holds lock_. A null requestIds takes all of the handle's reads; the chosen ones leave
// pending_ in order and pass to the caller, who must end them.
std::vector<PadguardRecorder::PendingRead> PadguardRecorder::takePendingLocked(
    int handle, const std::vector<uint32_t>* requestIds) {
    std::vector<PendingRead> taken;
    for (auto it = pending_.begin(); it != pending_.end();) {
        const bool chosen = it->handle == handle &&
                            (!requestIds || std::find(requestIds->begin(), requestIds->end(), it->requestId) !=
                                                requestIds->end());
        if (chosen) {
            taken.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

// Call without lock_ held: a completion may re-enter the recorder, and std::mutex is not
// recursive.
void PadguardRecorder::cancelAll(std::vector<PendingRead>& reads) {
    for (PendingRead& read : reads) read.completion(ERROR_OPERATION_ABORTED, {});
}

void PadguardRecorder::Close(int handle) {
    std::vector<PendingRead> ended;
    {
        std::lock_guard<std::mutex> guard(lock_);
        Request request;
        request.kind = Request::Kind::Close;
        request.handle = handle;
        requests_.push_back(request);
        open_.erase(handle);
        ended = takePendingLocked(handle, nullptr);
    }
    cancelAll(ended);
}

// A request is logged before its handle and size are checked, so refused ones appear too. On true
// the completion is dropped unused; on false another thread may run it as soon as the lock is
// free, even before the caller has seen the result.
bool PadguardRecorder::IoControl(int handle, uint32_t requestId, DWORD code, const std::vector<uint8_t>& input,
                                 DWORD outLength, DWORD& error, std::vector<uint8_t>& output,
                                 Completion completion) {
    std::lock_guard<std::mutex> guard(lock_);
    Request request;
    request.kind = Request::Kind::IoControl;
    request.handle = handle;
    request.code = code;
    request.input = input;
    request.outLength = outLength;
    requests_.push_back(request);
    error = 0;
    output.clear();
    if (!open_.count(handle)) {
        error = ERROR_INVALID_HANDLE;
        return true;
    }
    if (code != kReadKeyEvent) return true;
    // An event takes the four bytes of bytesOf; a read refused here uses up no waiting event.
    if (outLength < 4) {
        error = ERROR_INSUFFICIENT_BUFFER;
        return true;
    }
    if (!waitingEvents_.empty()) {
        output = bytesOf(waitingEvents_.front());
        waitingEvents_.pop_front();
        return true;
    }
    pending_.push_back(PendingRead{handle, requestId, std::move(completion)});
    return false;
}

// Ids that are not pending on this handle are ignored: asked for 3 and 9 with only 3 pending, it
// logs and returns 1.
int PadguardRecorder::Cancel(int handle, const std::vector<uint32_t>& requestIds) {
    std::vector<PendingRead> ended;
    {
        std::lock_guard<std::mutex> guard(lock_);
        ended = takePendingLocked(handle, &requestIds);
        Request request;
        request.kind = Request::Kind::Cancel;
        request.handle = handle;
        request.cancelled = static_cast<int>(ended.size());
        requests_.push_back(request);
    }
    cancelAll(ended);
    return static_cast<int>(ended.size());
}
