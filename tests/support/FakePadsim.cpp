/*
 * Answers the interface-list and HID calls from scripted collections, under one lock. The calls
 * build on each other: the size call measures the list text, the list call copies it, and a path
 * from it opens a handle for the attribute, capability and write calls. Opening copies the
 * collection into a handle record that outlasts both unplugging and closing, so late calls can
 * still be recognised and counted. Handles and preparsed data are plain numbers cast to the
 * Windows types.
 */
#include "FakePadsim.h"

#include <algorithm>
#include <cstring>

namespace {

const wchar_t kHidClassSuffix[] = L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";

std::wstring hidPath(const wchar_t* middle) {
    return std::wstring(L"\\\\?\\") + middle + kHidClassSuffix;
}

bool isHidClass(const GUID& guid) {
    GUID hid = {};
    HidD_GetHidGuid(&hid);
    return IsEqualGUID(guid, hid) != FALSE;
}

} // namespace

FakeHidCollection FakePadsim::Genuine() {
    FakeHidCollection device;
    device.path = hidPath(L"HID#padsim&Col02#1&2d595ca7&0&0001");
    return device;
}

std::vector<FakeHidCollection> FakePadsim::Decoys() {
    // Each decoy starts as a copy of Genuine, so it agrees with the real collection in whatever is
    // not changed here.
    std::vector<FakeHidCollection> decoys;
    FakeHidCollection keyboard = Genuine();
    keyboard.path = hidPath(L"HID#padsim&Col01#1&2d595ca7&0&0000");
    keyboard.usagePage = 0x01;
    keyboard.usage = 0x06;
    decoys.push_back(keyboard);

    FakeHidCollection otherUsage = Genuine();
    otherUsage.path = hidPath(L"HID#padsim&Col03#1&2d595ca7&0&0002");
    otherUsage.usage = 0x02;
    decoys.push_back(otherUsage);

    FakeHidCollection otherVendor = Genuine();
    otherVendor.path = hidPath(L"HID#padsim_clone&Col02#2&11aa22bb&0&0001");
    otherVendor.vendorId = 0xDEEE;
    decoys.push_back(otherVendor);

    FakeHidCollection otherProduct = Genuine();
    otherProduct.path = hidPath(L"HID#padsimx&Col02#3&33cc44dd&0&0001");
    otherProduct.productId = 0xFEEF;
    decoys.push_back(otherProduct);

    FakeHidCollection otherDriver = Genuine();
    otherDriver.path = hidPath(L"HID#VID_DEED&PID_FEED&Col02#4&55ee66ff&0&0001");
    decoys.push_back(otherDriver);

    FakeHidCollection lowerCase = Genuine();
    // Differs from the genuine path in letter case alone. It can be opened under this spelling,
    // because OpenDevice compares paths exactly.
    lowerCase.path = hidPath(L"hid#padsim&col02#1&2d595ca7&0&0001");
    decoys.push_back(lowerCase);

    FakeHidCollection barePrefix = Genuine();
    barePrefix.path = L"\\\\?\\HID#padsim";
    decoys.push_back(barePrefix);

    FakeHidCollection locked = Genuine();
    locked.path = hidPath(L"HID#padsim&Col02#5&77aa88bb&0&0001");
    locked.opens = false;
    decoys.push_back(locked);
    return decoys;
}

void FakePadsim::AddCollection(const FakeHidCollection& collection) {
    std::lock_guard<std::mutex> guard(lock_);
    collections_.push_back(collection);
}

void FakePadsim::PlugGenuineWithDecoys() {
    std::vector<FakeHidCollection> decoys = Decoys();
    // The genuine collection sits in the middle, so decoys come before and after it.
    for (size_t i = 0; i < decoys.size(); ++i) {
        // Eight decoys put the genuine collection fifth of nine. A list of four or fewer would
        // never reach index 4 and would leave it out. AddCollection takes lock_ itself, so it must
        // not be held here.
        if (i == 4) AddCollection(Genuine());
        AddCollection(decoys[i]);
    }
}

void FakePadsim::Unplug() {
    std::lock_guard<std::mutex> guard(lock_);
    collections_.clear();
    // The records are marked, not removed: PathsOpenNow still lists them and CloseDevice still
    // works on them, while Write refuses them. Adding a collection again does not bring them back.
    for (auto& [handle, state] : handles_) state.plugged = false;
}

void FakePadsim::FailListSize(CONFIGRET result) {
    std::lock_guard<std::mutex> guard(lock_);
    listSizeResult_ = result;
}

void FakePadsim::FailWrites(bool fail) {
    std::lock_guard<std::mutex> guard(lock_);
    failWrites_ = fail;
}

void FakePadsim::SetWriteDuration(DWORD milliseconds) {
    std::lock_guard<std::mutex> guard(lock_);
    writeDuration_ = milliseconds;
}

std::vector<FakeHidWrite> FakePadsim::Writes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return writes_;
}

std::vector<std::vector<uint8_t>> FakePadsim::WrittenReports() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::vector<uint8_t>> reports;
    for (const FakeHidWrite& write : writes_) reports.push_back(write.bytes);
    return reports;
}

void FakePadsim::ClearWrites() {
    std::lock_guard<std::mutex> guard(lock_);
    writes_.clear();
}

std::vector<std::wstring> FakePadsim::OpenedPaths() const {
    std::lock_guard<std::mutex> guard(lock_);
    return openedPaths_;
}

std::vector<std::wstring> FakePadsim::PathsOpenNow() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::wstring> paths;
    for (const auto& [handle, state] : handles_) {
        if (state.open) paths.push_back(state.collection.path);
    }
    return paths;
}

int FakePadsim::OutstandingPreparsedData() const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(preparsed_.size());
}

int FakePadsim::WritesOnDeadHandles() const {
    std::lock_guard<std::mutex> guard(lock_);
    return writesOnDeadHandles_;
}

int FakePadsim::ClosesDuringWrite() const {
    std::lock_guard<std::mutex> guard(lock_);
    return closesDuringWrite_;
}

std::vector<GUID> FakePadsim::RequestedClasses() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requestedClasses_;
}

// Call with lock_ held. Each path ends in a null and one more null closes the list, so paths of 10
// and 12 characters make 11 + 13 + 1 = 25. With no collections, or for a class other than HID, the
// text is a single null of length 1.
std::wstring FakePadsim::interfaceListText(const GUID& interfaceClass) const {
    std::wstring text;
    if (isHidClass(interfaceClass)) {
        for (const FakeHidCollection& collection : collections_) {
            text += collection.path;
            text.push_back(L'\0');
        }
    }
    text.push_back(L'\0');
    return text;
}

CONFIGRET FakePadsim::GetInterfaceListSize(const GUID& interfaceClass, ULONG& length) {
    std::lock_guard<std::mutex> guard(lock_);
    // Recorded before the scripted failure is looked at, so refused requests show up too. On such
    // a failure length is left untouched.
    requestedClasses_.push_back(interfaceClass);
    if (listSizeResult_ != CR_SUCCESS) return listSizeResult_;
    length = static_cast<ULONG>(interfaceListText(interfaceClass).size());
    return CR_SUCCESS;
}

CONFIGRET FakePadsim::GetInterfaceList(const GUID& interfaceClass, wchar_t* buffer, ULONG length) {
    std::lock_guard<std::mutex> guard(lock_);
    std::wstring text = interfaceListText(interfaceClass);
    // The text is built anew, so a collection added since the size call can make it too long for
    // the buffer. Both lengths count wide characters, closing null included.
    if (text.size() > length) return CR_BUFFER_SMALL;
    std::memcpy(buffer, text.data(), text.size() * sizeof(wchar_t));
    return CR_SUCCESS;
}

HANDLE FakePadsim::OpenDevice(const wchar_t* path) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = std::find_if(collections_.begin(), collections_.end(),
                              [&](const FakeHidCollection& collection) { return collection.path == path; });
    if (found == collections_.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!found->opens) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = reinterpret_cast<HANDLE>(nextHandle_);
    nextHandle_ += 4; // never reused, so a stale handle stays recognisable
    // Holds a copy of the collection, since Unplug empties the list that found points into.
    handles_[handle] = OpenHandle{*found};
    openedPaths_.push_back(found->path);
    return handle;
}

// Call with lock_ held. An unplugged handle still counts as open here; Write checks plugged for
// itself.
FakePadsim::OpenHandle* FakePadsim::findOpen(HANDLE device) {
    auto found = handles_.find(device);
    return (found != handles_.end() && found->second.open) ? &found->second : nullptr;
}

void FakePadsim::CloseDevice(HANDLE device) {
    std::lock_guard<std::mutex> guard(lock_);
    OpenHandle* state = findOpen(device);
    if (!state) return;
    if (state->writesRunning > 0) ++closesDuringWrite_;
    // The record stays in handles_, because a write still running has to lower its counter there.
    state->open = false;
}

bool FakePadsim::GetAttributes(HANDLE device, HIDD_ATTRIBUTES& attributes) {
    std::lock_guard<std::mutex> guard(lock_);
    OpenHandle* state = findOpen(device);
    if (!state) return false;
    attributes.VendorID = state->collection.vendorId;
    attributes.ProductID = state->collection.productId;
    attributes.VersionNumber = 0x0101;
    return true;
}

bool FakePadsim::GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA& data) {
    std::lock_guard<std::mutex> guard(lock_);
    OpenHandle* state = findOpen(device);
    if (!state) return false;
    data = reinterpret_cast<PHIDP_PREPARSED_DATA>(nextPreparsed_);
    nextPreparsed_ += 16;
    // Keeps its own copy of the collection, so GetCaps still answers after the handle is closed,
    // until the data is freed.
    preparsed_[data] = state->collection;
    return true;
}

NTSTATUS FakePadsim::GetCaps(PHIDP_PREPARSED_DATA data, HIDP_CAPS& caps) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = preparsed_.find(data);
    if (found == preparsed_.end()) return HIDP_STATUS_INVALID_PREPARSED_DATA;
    // Cleared first, so the fields not set below read as 0.
    caps = {};
    caps.UsagePage = found->second.usagePage;
    caps.Usage = found->second.usage;
    caps.OutputReportByteLength = 64;
    return HIDP_STATUS_SUCCESS;
}

void FakePadsim::FreePreparsedData(PHIDP_PREPARSED_DATA data) {
    std::lock_guard<std::mutex> guard(lock_);
    preparsed_.erase(data);
}

bool FakePadsim::Write(HANDLE device, const void* data, DWORD length) {
    DWORD duration = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        OpenHandle* state = findOpen(device);
        if (!state || !state->plugged) {
            // Counts closed, unplugged and unknown handles alike. The test comes before
            // failWrites_, so a scripted failure cannot hide such a write.
            ++writesOnDeadHandles_;
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        if (failWrites_) {
            SetLastError(ERROR_GEN_FAILURE);
            return false;
        }
        // Raised before the lock is let go, so a CloseDevice during the wait below sees the write
        // and counts itself. The wait must stay outside the lock, or that close could not get in.
        ++state->writesRunning;
        duration = writeDuration_;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        writes_.push_back(FakeHidWrite{state->collection.path, std::vector<uint8_t>(bytes, bytes + length)});
    }
    if (duration > 0) Sleep(duration);
    std::lock_guard<std::mutex> guard(lock_);
    // Looked up by handle again after the wait. Records are never erased, so this finds the same
    // one even if the handle was closed meanwhile.
    --handles_[device].writesRunning;
    return true;
}
