/*
 * Sends and receives framed messages over an overlapped pipe. Send puts header and body into one
 * buffer; Receive reads the header, then as many body bytes as it announces; both move their bytes
 * through transfer. Reads and writes wait on separate events, while the stop event is shared and,
 * being manual-reset, stays set once Interrupt has run. A false result may leave a frame half
 * moved, so the stream cannot be picked up again after it.
 */
#include "HarnessChannel.h"

#include <cstring>

namespace {

constexpr DWORD kHeaderSize = 12;
// Far above any report or interface list; a longer length is a broken stream.
constexpr DWORD kLongestBody = 16 * 1024 * 1024;

void putU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getU32(const uint8_t* in) {
    // The top byte is made unsigned before the shift, since 0x80 << 24 does not fit an int.
    return in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

} // namespace

HarnessChannel::HarnessChannel(HANDLE pipe)
    : pipe_(pipe),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      readEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      writeEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

HarnessChannel::~HarnessChannel() {
    // No thread may still be inside Send or Receive, which use these handles.
    CloseHandle(pipe_);
    CloseHandle(stop_);
    CloseHandle(readEvent_);
    CloseHandle(writeEvent_);
}

HANDLE HarnessChannel::Connect(const std::wstring& name, DWORD timeout) {
    const DWORD start = GetTickCount();
    for (;;) {
        HANDLE pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) return pipe;
        // Unsigned subtraction stays right when the tick count wraps. The test follows an attempt,
        // so a timeout of 0 still tries once.
        if (GetTickCount() - start >= timeout) return nullptr;
        if (GetLastError() == ERROR_PIPE_BUSY)
            WaitNamedPipeW(name.c_str(), 200);
        else
            Sleep(50); // the test has not offered the pipe yet
    }
}

void HarnessChannel::Interrupt() { SetEvent(stop_); }

bool HarnessChannel::transfer(bool write, void* data, DWORD size, HANDLE event) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        if (WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) return false;
        OVERLAPPED overlapped = {};
        overlapped.hEvent = event;
        ResetEvent(event);
        DWORD done = 0;
        BOOL ok = write ? WriteFile(pipe_, bytes, size, &done, &overlapped)
                        : ReadFile(pipe_, bytes, size, &done, &overlapped);
        if (!ok) {
            if (GetLastError() != ERROR_IO_PENDING) return false;
            HANDLE waits[] = {event, stop_};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                // The system may use the buffer and the overlapped structure until the cancelled
                // operation has ended, so wait for that before this stack frame goes.
                CancelIoEx(pipe_, &overlapped);
                GetOverlappedResult(pipe_, &overlapped, &done, TRUE);
                return false;
            }
            if (!GetOverlappedResult(pipe_, &overlapped, &done, FALSE)) return false;
        }
        if (done == 0) return false;
        // One call may move only part: a 12-byte header that arrives as 5 and then 7 bytes takes
        // two rounds.
        bytes += done;
        size -= done;
    }
    return true;
}

bool HarnessChannel::Send(const HarnessMessage& message) {
    std::vector<uint8_t> frame(kHeaderSize + message.body.size());
    putU32(frame.data(), static_cast<uint32_t>(message.body.size()));
    putU32(frame.data() + 4, message.id);
    putU32(frame.data() + 8, message.call);
    if (!message.body.empty()) std::memcpy(frame.data() + kHeaderSize, message.body.data(), message.body.size());
    // The lock covers the whole frame, so two senders cannot mix their bytes or share writeEvent_
    // at once.
    std::lock_guard<std::mutex> guard(writeLock_);
    return transfer(true, frame.data(), static_cast<DWORD>(frame.size()), writeEvent_);
}

bool HarnessChannel::Receive(HarnessMessage& message) {
    uint8_t header[kHeaderSize];
    if (!transfer(false, header, kHeaderSize, readEvent_)) return false;
    const uint32_t length = getU32(header);
    if (length > kLongestBody) return false;
    message.id = getU32(header + 4);
    message.call = getU32(header + 8);
    message.body.assign(length, 0);
    return length == 0 || transfer(false, message.body.data(), length, readEvent_);
}
