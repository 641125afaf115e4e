#pragma once

#include <windows.h>

#include <mutex>
#include <string>

#include "HarnessMessage.h"

// One end of a harness pipe, opened for overlapped I/O so that one thread
// can wait in Receive while others Send. Each message is a 12-byte header
// (body length, id, call) and the body.
class HarnessChannel {
public:
    // Takes over an overlapped, connected pipe handle.
    explicit HarnessChannel(HANDLE pipe);
    ~HarnessChannel();
    HarnessChannel(const HarnessChannel&) = delete;
    HarnessChannel& operator=(const HarnessChannel&) = delete;

    // The client end: waits up to timeout for the server to offer the pipe.
    // Null when it never did.
    static HANDLE Connect(const std::wstring& name, DWORD timeout);

    // Any thread; false once the pipe is broken.
    bool Send(const HarnessMessage& message);
    // One reading thread; false once the pipe is broken or Interrupt was called.
    bool Receive(HarnessMessage& message);
    // Makes a waiting and every later Receive and Send return false.
    void Interrupt();

private:
    bool transfer(bool write, void* data, DWORD size, HANDLE event);

    HANDLE pipe_;
    HANDLE stop_;
    HANDLE readEvent_;
    HANDLE writeEvent_;
    std::mutex writeLock_;
};
