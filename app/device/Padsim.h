#pragma once

#include <windows.h>

#include <cstdint>

#include "IPadsimProxy.h"
#include "ReportSlot.h"
#include "VirtualHidBackend.h"

// The writer of the virtual HID device: one shared virtual keyboard, mouse and
// consumer-control device through which remapped keys, shortcuts and macros
// are played. Pressed usages accumulate in the channels until released, so two
// players pressing keys at once appear together in one report.
//
// One mutex guards the device handle and the channels: every open, close and
// write of the handle and every change of a payload with the send that follows
// it. The mutex is a Win32 mutex, so a send made while a change holds it
// re-enters it on the same thread.
class Padsim : public IPadsimProxy {
public:
    // Usage pages that SendUsage plays.
    static constexpr int kKeyboardPage = 0x07;
    static constexpr int kMouseButtonPage = 0x05; // the usage is a button bit number
    static constexpr int kConsumerPage = 0x0C;

    // The process-wide writer, made on first use and never destroyed.
    static Padsim* Instance();

    Padsim();
    explicit Padsim(VirtualHidBackend& backend);
    ~Padsim();
    Padsim(const Padsim&) = delete;
    Padsim& operator=(const Padsim&) = delete;

    // Writes one 64-byte report with the payload; false with no device or
    // when the write fails.
    bool SendReport(const uint8_t* data, unsigned length, uint8_t reportId) override;

    // Releases every key, button and consumer usage: all four channels are
    // zeroed and sent (keyboard, mouse, consumer, fourth).
    void ResetAllReports();

    // Presses or releases one usage: keyboard page (the usage's bit in the key
    // map), mouse buttons (a bit number below 8) or consumer page; other
    // pages send nothing and give false. The result is that of the send.
    bool SendUsage(int usagePage, int usage, bool press);

    // Closes the device when it is open and searches for it again; true when
    // it was found. Callers do this before they play anything.
    bool Reopen();
    bool IsOpen() const;

    // Moves the writer onto other device calls (the device is closed first).
    void UseBackend(VirtualHidBackend& backend);

private:
    class Lock;

    void closeDevice();

    HANDLE mutex_;
    HANDLE device_ = INVALID_HANDLE_VALUE;
    ReportSlot keyboard_;
    ReportSlot mouse_;
    ReportSlot consumer_;
    ReportSlot fourth_;
    VirtualHidBackend* backend_;
};

// Padsim::Instance()->ResetAllReports().
void ResetVirtualHid();

// Padsim::Instance()->SendUsage(...).
bool SendUsage(int usagePage, int usage, bool press);
