#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The filter driver's control device ("\\.\padguard") as a program under
// test sees it: it logs every request, answers the table and the two
// data-less requests at once, and keeps each key-event read (0x226044)
// pending until the test injects a key event or the program cancels it.
class PadguardRecorder {
public:
    static constexpr DWORD kLoadTable = 0x22A000;
    static constexpr DWORD kAfterLoadFirst = 0x226008;
    static constexpr DWORD kAfterLoadSecond = 0x22600C;
    static constexpr DWORD kReadKeyEvent = 0x226044;

    struct Request {
        enum class Kind { Open, Close, IoControl, Cancel };
        Kind kind = Kind::Open;
        int handle = 0;             // 0 for an open that failed
        std::wstring path;          // Open
        DWORD access = 0;           // Open
        DWORD code = 0;             // IoControl
        std::vector<uint8_t> input; // IoControl
        DWORD outLength = 0;        // IoControl
        int cancelled = 0;          // Cancel: requests it ended
    };

    struct KeyEvent {
        uint16_t usage = 0;
        uint8_t usagePage = 7;
        uint8_t flags = 0; // bit 0: key down
    };

    // Ends a pending request: its error (0 or ERROR_OPERATION_ABORTED) and the bytes it returns.
    using Completion = std::function<void(DWORD error, const std::vector<uint8_t>& bytes)>;

    // --- Script
    // Without the driver every open fails with ERROR_FILE_NOT_FOUND.
    void SetPresent(bool present);
    // Completes the oldest pending key-event read with the event, or hands it
    // to the next read when none waits.
    void InjectKeyEvent(KeyEvent event);

    // --- Observations
    std::vector<Request> Requests() const;
    std::vector<Request> IoControls(DWORD code) const;
    int PendingReads() const;
    void Clear();

    // --- The device calls
    int Open(const std::wstring& path, DWORD access, DWORD& error);
    void Close(int handle);
    // True when answered at once (error, output set); false when the request
    // pends and completion runs later, on whichever thread ends it.
    bool IoControl(int handle, uint32_t requestId, DWORD code, const std::vector<uint8_t>& input, DWORD outLength,
                   DWORD& error, std::vector<uint8_t>& output, Completion completion);
    // Ends the given pending requests of the handle as cancelled; their count.
    int Cancel(int handle, const std::vector<uint32_t>& requestIds);

private:
    struct PendingRead {
        int handle;
        uint32_t requestId;
        Completion completion;
    };

    static std::vector<uint8_t> bytesOf(const KeyEvent& event);
    std::vector<PendingRead> takePendingLocked(int handle, const std::vector<uint32_t>* requestIds);
    static void cancelAll(std::vector<PendingRead>& reads);

    mutable std::mutex lock_;
    bool present_ = true;
    int nextHandle_ = 1;
    std::map<int, bool> open_;
    std::vector<Request> requests_;
    std::deque<PendingRead> pending_;
    std::deque<KeyEvent> waitingEvents_;
};
