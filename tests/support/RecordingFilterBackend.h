#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "FilterControlBackend.h"

class EventLog;

// A filter control device in the test process: it records every open,
// request, cancel and close the program makes, answers every request at once
// except the key-event read, which stays pending until the test injects an
// event or the program cancels it. Put it in place with FilterControlBackend::Use.
class RecordingFilterBackend final : public FilterControlBackend {
public:
    static constexpr DWORD kReadKeyEvent = 0x226044;

    struct Request {
        HANDLE device;
        DWORD code;
        std::vector<uint8_t> input;
        DWORD outLength;
    };
    struct OpenCall {
        std::wstring path;
        DWORD access;
    };

    explicit RecordingFilterBackend(EventLog* log = nullptr) : log_(log) {}
    ~RecordingFilterBackend() override;

    // Opens fail (the driver is not installed).
    void FailOpens(bool fail);
    // The next key-event read completes with these bytes (usage, page, flags).
    void InjectKeyEvent(uint16_t usage, uint8_t usagePage, uint8_t flags);

    std::vector<OpenCall> Opens() const;
    std::vector<Request> Requests() const;
    std::vector<Request> Requests(DWORD code) const;
    int PendingReads() const;
    int Cancels() const;
    int Closes() const;
    int HandlesOpen() const;

    HANDLE Open(const wchar_t* path, DWORD access) override;
    void Close(HANDLE device) override;
    BOOL IoControl(HANDLE device, DWORD code, const void* in, DWORD inLength, void* out,
                   DWORD outLength, DWORD* returned, OVERLAPPED* overlapped) override;
    BOOL GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped, DWORD* transferred,
                             BOOL wait) override;
    BOOL CancelIo(HANDLE device, OVERLAPPED* overlapped) override;

private:
    struct Pending {
        HANDLE device;
        OVERLAPPED* overlapped;
        void* out;
        bool done = false;
        bool cancelled = false;
    };

    void log(const std::string& entry);
    bool completeWithInjected(Pending& pending);

    mutable std::mutex lock_;
    EventLog* log_;
    bool failOpens_ = false;
    std::vector<OpenCall> opens_;
    std::vector<Request> requests_;
    std::map<HANDLE, int> open_;
    std::deque<uint32_t> injected_;
    std::vector<Pending> pending_;
    int cancels_ = 0;
    int closes_ = 0;
};
