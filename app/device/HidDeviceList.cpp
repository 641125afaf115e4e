/*
 * Keeps the open connections to supported keyboards and sends reports through them. Scan matches
 * enumerated interfaces against the supported table and turns each accepted vendor collection into
 * a record, or into the single auxiliary connection. The transports then pick their target from
 * the records by current type and mode, and work only while the opened flag is set. So the order
 * is AddSupportedDevice, Scan, SetCurrentType, SetOpened, then reports. Public methods take the
 * mutex, which is not recursive, so code already holding it must call the private helpers instead.
 */
#include "HidDeviceList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "HidApiBackend.h"
#include "MinimumWait.h"

namespace {

constexpr uint8_t KeyboardReportId = 7;
constexpr uint8_t SlotTableBlockRequest[] = {KeyboardReportId, 0xFB, 0x01};
constexpr uint8_t FirmwareVersionRequest = 0xFD;
// Four blocks of 7 bytes make exactly the 28 bytes of SlotTableSize; raising either number alone
// would write past the caller's table.
constexpr int SlotTableBlocks = 4;
constexpr int SlotTableBlockSize = 7;

// Changes only ASCII letters, so the result does not depend on the locale. Working on a copy
// leaves the stored path as enumerated.
std::string UpperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

// hidapi returns a byte count, or -1 on failure; a count of zero is treated as a failure too.
bool Succeeded(int transferred) {
    return transferred > 0;
}

} // namespace

HidDeviceList& HidDeviceList::Instance() {
    static HidDeviceList list(std::make_shared<HidApiBackend>());
    return list;
}

// A failed initialisation is only remembered here; the object stays usable and Scan tries again.
HidDeviceList::HidDeviceList(std::shared_ptr<HidBackend> backend) : backend_(std::move(backend)) {
    backendReady_ = backend_->Initialise();
}

// Connections must be closed while their backend is still initialised, so Shutdown comes last, and
// only if Initialise had succeeded.
HidDeviceList::~HidDeviceList() {
    std::lock_guard<std::mutex> guard(lock_);
    closeAllLocked();
    if (backendReady_) backend_->Shutdown();
}

// The old backend's connections are closed before it is shut down and replaced. This also clears
// the opened flag, so a Scan and SetOpened must follow before reports flow again.
void HidDeviceList::UseBackend(std::shared_ptr<HidBackend> backend) {
    std::lock_guard<std::mutex> guard(lock_);
    closeAllLocked();
    if (backendReady_) backend_->Shutdown();
    backend_ = std::move(backend);
    backendReady_ = backend_->Initialise();
}

// Duplicates are not filtered out. Entries take effect at the next Scan; interfaces already open
// are not looked at again.
void HidDeviceList::AddSupportedDevice(SupportedDevice device) {
    std::lock_guard<std::mutex> guard(lock_);
    supported_.push_back(std::move(device));
}

void HidDeviceList::Scan() {
    std::lock_guard<std::mutex> guard(lock_);
    // A system whose HID functions could not be loaded at start-up (hid.dll
    // missing, or too old a cfgmgr32.dll) shows no keyboards. Meant, rather
    // than giving up for the rest of the run: every scan tries again, so a
    // keyboard plugged in once the system can load them is found.
    if (!backendReady_) backendReady_ = backend_->Initialise();
    if (!backendReady_) return;
    // Scanning only adds: records from an earlier scan stay until CloseAll, which callers use
    // first when they want a fresh list.
    for (const HidInterfaceInfo& info : backend_->Enumerate()) {
        if (isSupportedLocked(info.vendorId, info.productId, info.productString)) openInterface(info);
    }
}

// The caller holds the lock and has already matched the interface with isSupportedLocked. That
// match guarantees findSupported returns an entry below, which is why it is not tested for null.
void HidDeviceList::openInterface(const HidInterfaceInfo& info) {
    std::unique_ptr<HidConnection> device = backend_->Open(info.path);
    if (!device) return;
    // Keyboards expose several collections; only the vendor one takes the
    // keyboard's reports. The others are closed again as the pointer goes.
    if (info.usagePage != VendorUsagePage || info.usage != VendorUsage) return;
    // The marker is upper case while the path's case may vary, hence the conversion. There is one
    // auxiliary slot, so a later match replaces the earlier connection, and it never becomes a
    // record.
    if (UpperCased(info.path).find(AuxInterfaceMarker) != std::string::npos) {
        auxDevice_ = std::move(device);
        return;
    }
    // Looks at vid and pid only, so type and mode come from the first entry with that pair,
    // whatever its product name.
    const SupportedDevice* entry = findSupported(info.vendorId, info.productId);
    auto record = std::make_unique<HidDeviceRecord>();
    // The size before the insertion is the new position: 0 for the first record, 1 for the next.
    // It stays right because records are only ever removed all together.
    record->index = static_cast<int>(devices_.size());
    record->vid = info.vendorId;
    record->pid = info.productId;
    record->path = info.path;
    record->productString = info.productString;
    record->device = std::move(device);
    record->release = info.releaseNumber;
    record->deviceType = entry->deviceType;
    record->mode = entry->mode;
    record->modeZero = entry->mode == 0;
    devices_.push_back(std::move(record));
}

void HidDeviceList::CloseAll() {
    std::lock_guard<std::mutex> guard(lock_);
    closeAllLocked();
}

// The caller holds the lock. currentDevice_ points into a record without owning it, so it has to
// be cleared along with the records or the next report would use a freed connection.
void HidDeviceList::closeAllLocked() {
    opened_ = false;
    currentDevice_ = nullptr;
    devices_.clear();
    auxDevice_.reset();
}

void HidDeviceList::SetOpened(bool opened) {
    std::lock_guard<std::mutex> guard(lock_);
    opened_ = opened;
}

bool HidDeviceList::IsOpened() const {
    std::lock_guard<std::mutex> guard(lock_);
    return opened_;
}

// A current device that was already chosen is kept; call ForgetCurrentDevice for the new type to
// decide where reports go.
void HidDeviceList::SetCurrentType(int deviceType) {
    std::lock_guard<std::mutex> guard(lock_);
    currentType_ = deviceType;
}

int HidDeviceList::CurrentType() const {
    std::lock_guard<std::mutex> guard(lock_);
    return currentType_;
}

void HidDeviceList::ForgetCurrentDevice() {
    std::lock_guard<std::mutex> guard(lock_);
    currentDevice_ = nullptr;
}

// The result tells whether any record exists, not whether one matched: with records of other types
// only, it returns true and an empty vector.
bool HidDeviceList::GetDevices(std::vector<HidDeviceRecord*>& devices) const {
    std::lock_guard<std::mutex> guard(lock_);
    devices.clear();
    if (devices_.empty()) return false;
    for (const auto& record : devices_) {
        if (currentType_ == 0 || record->deviceType == currentType_) devices.push_back(record.get());
    }
    return true;
}

int HidDeviceList::GetConnectionMode() const {
    std::lock_guard<std::mutex> guard(lock_);
    auto hasMode = [this](int mode) {
        return std::any_of(devices_.begin(), devices_.end(), [&](const auto& record) {
            return record->deviceType == currentType_ && record->mode == mode;
        });
    };
    // This order differs from the one in currentDeviceLocked: with modes 1 and 2 both present,
    // this reports 2 while reports go to the mode 1 record.
    for (int mode : {0, 2, 1}) {
        if (hasMode(mode)) return mode;
    }
    return -1;
}

int HidDeviceList::FindDevice(int vid, int pid, const CString& productName, int mode) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& record : devices_) {
        if (record->vid != vid || record->pid != pid || record->mode != mode) continue;
        // Only the first record with these three values counts.
        if (productName.IsEmpty() || productName == record->productString) return record->index;
        return -1;
    }
    return -1;
}

bool HidDeviceList::IsSupported(int vid, int pid, const CString& productString) const {
    std::lock_guard<std::mutex> guard(lock_);
    return isSupportedLocked(vid, pid, productString);
}

// An entry with an empty product name accepts every product string for its vid and pid.
bool HidDeviceList::isSupportedLocked(int vid, int pid, const CString& productString) const {
    return std::any_of(supported_.begin(), supported_.end(), [&](const SupportedDevice& entry) {
        return entry.vid == vid && entry.pid == pid &&
               (entry.productName.IsEmpty() || entry.productName == productString);
    });
}

// The returned pointer points into supported_, which may reallocate when an entry is added, so use
// it only while holding the lock.
const SupportedDevice* HidDeviceList::findSupported(int vid, int pid) const {
    for (const SupportedDevice& entry : supported_) {
        if (entry.vid == vid && entry.pid == pid) return &entry;
    }
    return nullptr;
}

// An unknown keyboard gives 0, which is also a real mode; IsSupported tells the two apart.
int HidDeviceList::SupportedMode(int vid, int pid) const {
    std::lock_guard<std::mutex> guard(lock_);
    const SupportedDevice* entry = findSupported(vid, pid);
    return entry ? entry->mode : 0;
}

int HidDeviceList::SupportedType(int vid, int pid) const {
    std::lock_guard<std::mutex> guard(lock_);
    const SupportedDevice* entry = findSupported(vid, pid);
    return entry ? entry->deviceType : 0;
}

HidConnection* HidDeviceList::CurrentDevice() {
    std::lock_guard<std::mutex> guard(lock_);
    return currentDeviceLocked();
}

HidConnection* HidDeviceList::currentDeviceLocked() {
    if (currentDevice_) return currentDevice_;
    // Mode is the outer loop, so a mode 0 record late in the list still wins over a mode 1 record
    // at its start.
    for (int mode : {0, 1, 2}) {
        for (const auto& record : devices_) {
            if (record->deviceType == currentType_ && record->mode == mode) {
                currentDevice_ = record->device.get();
                return currentDevice_;
            }
        }
    }
    return nullptr;
}

HidConnection* HidDeviceList::transportTarget() {
    return opened_ ? currentDeviceLocked() : nullptr;
}

// Tries at most twice. The caller's lock is held through the pause, so other threads wait as well.
bool HidDeviceList::writeWithRetry(HidConnection* device, const uint8_t* report, int retryPauseMs) {
    if (Succeeded(device->Write(report, OutputReportSize))) return true;
    WaitAtLeast(retryPauseMs);
    return Succeeded(device->Write(report, OutputReportSize));
}

bool HidDeviceList::WriteOutputReport(const OutputReport& report) {
    std::lock_guard<std::mutex> guard(lock_);
    HidConnection* device = transportTarget();
    return device && writeWithRetry(device, report, OutputRetryPauseMs);
}

// The auxiliary connection does not depend on the current type or device, only on the opened flag.
bool HidDeviceList::WriteAuxOutputReport(const OutputReport& report) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!opened_ || !auxDevice_) return false;
    return writeWithRetry(auxDevice_.get(), report, OutputRetryPauseMs);
}

bool HidDeviceList::WriteReportPayload(const ReportPayload& payload) {
    std::lock_guard<std::mutex> guard(lock_);
    HidConnection* device = transportTarget();
    if (!device) return false;
    uint8_t report[OutputReportSize] = {};
    // Byte 0 stays zero as the report id, and the 64 payload bytes fill the remaining places of
    // the 65-byte report.
    std::memcpy(report + 1, payload, PayloadSize);
    return writeWithRetry(device, report, PayloadRetryPauseMs);
}

void HidDeviceList::SendFeatureReport(const FeatureReport& report) {
    std::lock_guard<std::mutex> guard(lock_);
    HidConnection* device = transportTarget();
    if (!device) return;
    WaitAtLeast(FeaturePauseMs);
    device->SendFeatureReport(report, FeatureReportSize);
}

// Takes no lock itself, because SendFeatureReport locks the same mutex and a second lock on this
// thread would deadlock.
void HidDeviceList::SendSlotFeatureReport(const FeatureReport& report) {
    SendFeatureReport(report);
}

bool HidDeviceList::SendFeatureReportChecked(const FeatureReport& report) {
    std::lock_guard<std::mutex> guard(lock_);
    HidConnection* device = transportTarget();
    return device && Succeeded(device->SendFeatureReport(report, FeatureReportSize));
}

bool HidDeviceList::ReadFeatureBlocks(SlotTable& table) {
    std::lock_guard<std::mutex> guard(lock_);
    HidConnection* device = transportTarget();
    if (!device) return false;
    // A failed request does not stop the reads; it only makes the final result false.
    bool complete = Succeeded(device->SendFeatureReport(table, FeatureReportSize));
    // The reply buffer is reused: bytes beyond the block request keep what
    // the last read left there.
    uint8_t block[OutputReportSize] = {};
    for (int i = 0; i < SlotTableBlocks; ++i) {
        // Each reply overwrites the request bytes at the front of the buffer, so they are put back
        // before every read.
        std::memcpy(block, SlotTableBlockRequest, sizeof(SlotTableBlockRequest));
        WaitAtLeast(FeaturePauseMs);
        // Byte 0 of a reply is the report id, so data starts at byte 1. Block 2, for example,
        // fills table bytes 14 to 20.
        if (Succeeded(device->GetFeatureReport(block, FeatureReportSize)))
            std::memcpy(table + SlotTableBlockSize * i, block + 1, SlotTableBlockSize);
        else
            complete = false;
    }
    return complete;
}

bool HidDeviceList::GetFirmwareVersion(int& version) {
    std::lock_guard<std::mutex> guard(lock_);
    HidConnection* device = transportTarget();
    if (!device) return false;
    uint8_t request[OutputReportSize] = {KeyboardReportId, FirmwareVersionRequest};
    WaitAtLeast(FeaturePauseMs);
    if (!Succeeded(device->SendFeatureReport(request, FeatureReportSize))) return false;
    WaitAtLeast(FeaturePauseMs);
    uint8_t reply[OutputReportSize];
    // The reply gets its own buffer so that the request stays intact for filling it again before a
    // second read.
    std::memcpy(reply, request, sizeof(reply));
    int received = device->GetFeatureReport(reply, FeatureReportSize);
    // Meant beyond a retry for a reply of another report only: a failed read
    // is asked once more as well, and when the last read failed the result
    // is false, not a version made of the request's own bytes.
    if (!Succeeded(received) || reply[0] != KeyboardReportId) {
        // Not ready yet: ask once more for the same report.
        WaitAtLeast(FeaturePauseMs);
        std::memcpy(reply, request, sizeof(reply));
        received = device->GetFeatureReport(reply, FeatureReportSize);
    }
    if (!Succeeded(received)) return false;
    // High byte first: reply bytes 1 and 4 give 1 * 256 + 4 = 260.
    version = reply[1] * 256 + reply[2];
    return true;
}
