/*
 * Plays key, mouse-button and consumer usages by editing the payload of one channel and sending
 * that channel whole. The send comes back from the slot into SendReport, which builds a report
 * from the payload and its id and writes it to the device handle. The handle starts out invalid,
 * so Reopen has to find a device before a send can succeed.
 */
#include "Padsim.h"

#include "SystemVirtualHidBackend.h"
#include "VirtualHidReport.h"
#include "VirtualHidSearch.h"

namespace {

// Channel layout: keyboard = one unused byte and a 256-bit key map; mouse =
// button bits and three unused bytes; consumer = one 16-bit usage; the fourth
// channel is only ever sent empty.
constexpr uint8_t kKeyboardId = 1;
constexpr uint8_t kMouseId = 2;
constexpr uint8_t kConsumerId = 3;
constexpr uint8_t kFourthId = 4;
constexpr unsigned kKeyboardLength = 33;
constexpr unsigned kMouseLength = 4;
constexpr unsigned kConsumerLength = 2;
constexpr unsigned kFourthLength = 2;

void setBit(uint8_t& byte, unsigned bit, bool on) {
    uint8_t mask = static_cast<uint8_t>(1u << bit);
    byte = on ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

} // namespace

class Padsim::Lock {
public:
    explicit Lock(HANDLE mutex) : mutex_(mutex) {
        DWORD wait = WaitForSingleObject(mutex_, INFINITE);
        // An abandoned mutex is owned as well: its last holder's thread ended without releasing
        // it, so this lock has to.
        owned_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    ~Lock() {
        if (owned_) ReleaseMutex(mutex_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    // A failed wait leaves the mutex to whoever holds it: touching the
    // handle or the channels then could race another thread's write.
    bool Owned() const { return owned_; }

private:
    HANDLE mutex_;
    bool owned_ = false;
};

Padsim* Padsim::Instance() {
    static Padsim* instance = new Padsim();
    return instance;
}

Padsim::Padsim() : Padsim(SystemVirtualHidBackend::Instance()) {}

// The slots just store the address of this object, which is not fully built yet; nothing is sent
// during construction.
Padsim::Padsim(VirtualHidBackend& backend)
    : mutex_(CreateMutexW(nullptr, FALSE, nullptr)),
      keyboard_(kKeyboardId, kKeyboardLength, *this),
      mouse_(kMouseId, kMouseLength, *this),
      consumer_(kConsumerId, kConsumerLength, *this),
      fourth_(kFourthId, kFourthLength, *this),
      backend_(&backend) {}

Padsim::~Padsim() {
    {
        // The inner scope releases the mutex before its handle is closed.
        Lock lock(mutex_);
        closeDevice();
    }
    if (mutex_) CloseHandle(mutex_);
}

bool Padsim::SendReport(const uint8_t* data, unsigned length, uint8_t reportId) {
    VirtualHidReport report(data, length, reportId);
    Lock lock(mutex_);
    if (!lock.Owned() || device_ == INVALID_HANDLE_VALUE) return false;
    return backend_->Write(device_, report.Data(), VirtualHidReport::kSize);
}

void Padsim::ResetAllReports() {
    Lock lock(mutex_);
    if (!lock.Owned()) return;
    for (ReportSlot* slot : {&keyboard_, &mouse_, &consumer_, &fourth_}) {
        slot->Clear();
        slot->Send();
    }
}

bool Padsim::SendUsage(int usagePage, int usage, bool press) {
    Lock lock(mutex_);
    if (!lock.Owned()) return false;
    switch (usagePage) {
    case kKeyboardPage: {
        unsigned key = static_cast<unsigned>(usage) & 0xFF;
        // Byte 0 stays unused: usage 4 is bit 4 of byte 1, and usage 225 is bit 1 of byte 1 + 28 =
        // 29.
        setBit(keyboard_.Payload()[1 + key / 8], key % 8, press);
        return keyboard_.Send();
    }
    case kMouseButtonPage:
        // A bit number outside 0 to 7 changes nothing, but the current button state is still sent.
        if (usage >= 0 && usage < 8) setBit(mouse_.Payload()[0], static_cast<unsigned>(usage), press);
        return mouse_.Send();
    case kConsumerPage: {
        // The channel holds a single usage, so a press replaces the one before it and any release
        // clears it. Usage 0xE9 goes out as E9 00, low byte first.
        unsigned value = press ? static_cast<unsigned>(usage) & 0xFFFF : 0;
        consumer_.Payload()[0] = static_cast<uint8_t>(value & 0xFF);
        consumer_.Payload()[1] = static_cast<uint8_t>(value >> 8);
        return consumer_.Send();
    }
    default:
        return false;
    }
}

bool Padsim::Reopen() {
    Lock lock(mutex_);
    if (!lock.Owned()) return false;
    // Just the handle is replaced; pressed usages stay in the payloads and go out with the next
    // send.
    closeDevice();
    return OpenVirtualHid(*backend_, device_);
}

bool Padsim::IsOpen() const {
    Lock lock(mutex_);
    return device_ != INVALID_HANDLE_VALUE;
}

void Padsim::UseBackend(VirtualHidBackend& backend) {
    Lock lock(mutex_);
    if (!lock.Owned()) return;
    // The handle must be closed through the backend that opened it, so this comes before the
    // pointer changes.
    closeDevice();
    backend_ = &backend;
}

void Padsim::closeDevice() {
    if (device_ == INVALID_HANDLE_VALUE) return;
    backend_->CloseDevice(device_);
    device_ = INVALID_HANDLE_VALUE;
}

void ResetVirtualHid() {
    Padsim::Instance()->ResetAllReports();
}

bool SendUsage(int usagePage, int usage, bool press) {
    return Padsim::Instance()->SendUsage(usagePage, usage, press);
}
