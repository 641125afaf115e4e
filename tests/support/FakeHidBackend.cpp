/*
 * Plays the HID library from scripted state and logs the transfers made through it. Open hands out
 * a numbered handle, and the connection built on it brings each transfer back here with that
 * number and its path, until Close drops it. Writes answer from the failure script, feature reads
 * from queued replies or from the last feature set that succeeded on the path. One mutex guards
 * this state; only the two overlap counters are atomics outside it.
 */
#include "FakeHidBackend.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "FakeHidConnection.h"

// Counts the transfers under way for as long as one lasts, so that a second
// transfer beginning meanwhile is noticed.
class FakeHidBackend::TransferScope {
public:
    explicit TransferScope(FakeHidBackend& backend) : backend_(backend) {
        // fetch_add returns the count before this transfer: of three at once, the first sees 0 and
        // the others 1 and 2, so two overlaps are counted.
        if (backend_.transfersInFlight_.fetch_add(1) > 0) backend_.overlappingTransfers_.fetch_add(1);
    }
    ~TransferScope() {
        std::chrono::milliseconds duration;
        {
            // Takes lock_ just to copy the duration and sleeps without it, so other threads can
            // begin transfers and be counted as overlapping. The mutex is not recursive, so the
            // transfer must have released it before this destructor runs.
            std::lock_guard<std::mutex> guard(backend_.lock_);
            duration = backend_.transferDuration_;
        }
        if (duration.count() > 0) std::this_thread::sleep_for(duration);
        backend_.transfersInFlight_.fetch_sub(1);
    }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

private:
    FakeHidBackend& backend_;
};

std::shared_ptr<FakeHidBackend> FakeHidBackend::Create() {
    return std::shared_ptr<FakeHidBackend>(new FakeHidBackend());
}

std::string FakeHidBackend::MakePath(uint16_t vendorId, uint16_t productId, int interfaceNumber, int collection) {
    char path[160];
    // The collection number fills both the col part and the instance part: interface 1 with
    // collection 2 gives mi_01&col02 and an instance ending in 0002. Ids are four lower-case hex
    // digits, so 0x1B becomes 001b.
    if (interfaceNumber >= 0) {
        std::snprintf(path, sizeof(path),
                      "\\\\?\\hid#vid_%04x&pid_%04x&mi_%02d&col%02d#7&1a2b3c4d&0&%04d#"
                      "{4d1e55b2-f16f-11cf-88cb-001111000030}",
                      vendorId, productId, interfaceNumber, collection, collection);
    } else {
        std::snprintf(path, sizeof(path),
                      "\\\\?\\hid#vid_%04x&pid_%04x&col%02d#7&1a2b3c4d&0&%04d#"
                      "{4d1e55b2-f16f-11cf-88cb-001111000030}",
                      vendorId, productId, collection, collection);
    }
    return path;
}

FakeHidBackend::Interface FakeHidBackend::VendorInterface(uint16_t vendorId, uint16_t productId, std::string path,
                                                          std::wstring productString) {
    Interface scripted;
    scripted.path = std::move(path);
    scripted.vendorId = vendorId;
    scripted.productId = productId;
    scripted.productString = std::move(productString);
    return scripted;
}

void FakeHidBackend::AddInterface(Interface scripted) {
    std::lock_guard<std::mutex> guard(lock_);
    interfaces_.push_back(std::move(scripted));
}

void FakeHidBackend::RemoveInterface(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    interfaces_.erase(std::remove_if(interfaces_.begin(), interfaces_.end(),
                                     [&](const Interface& scripted) { return scripted.path == path; }),
                      interfaces_.end());
    // Open handles are marked dead rather than closed, so OpenHandles counts them until their
    // connections go. Adding the same path again does not revive them.
    for (const auto& [handle, handlePath] : liveHandles_) {
        if (handlePath == path) deadHandles_.insert(handle);
    }
}

void FakeHidBackend::FailOpen(const std::string& path, bool fail) {
    std::lock_guard<std::mutex> guard(lock_);
    if (fail)
        failingOpens_.insert(path);
    else
        failingOpens_.erase(path);
}

void FakeHidBackend::FailInitialisations(int count) {
    std::lock_guard<std::mutex> guard(lock_);
    failingInitialisations_ = count;
}

void FakeHidBackend::FailNextWrites(int count, int result) {
    std::lock_guard<std::mutex> guard(lock_);
    // Replaces whatever was left of an earlier script. With count 2 and result 0, the next two
    // writes on live handles return 0 and the third returns its length.
    failingWrites_ = count;
    failedWriteResult_ = result;
}

void FakeHidBackend::QueueFeatureReply(Bytes reply) {
    std::lock_guard<std::mutex> guard(lock_);
    queuedReplies_.push_back(std::move(reply));
}

void FakeHidBackend::QueueFeatureReadFailure() {
    std::lock_guard<std::mutex> guard(lock_);
    // An empty optional takes a place in the queue, so the failure comes in its turn among the
    // replies. An empty Bytes would instead be a read of 0 bytes.
    queuedReplies_.push_back(std::nullopt);
}

void FakeHidBackend::SetFeatureReplyFor(Bytes requestPrefix, Bytes reply) {
    std::lock_guard<std::mutex> guard(lock_);
    // Added behind earlier entries without replacing them. The search takes the first match, so a
    // longer prefix has to be set before a shorter one that it begins with.
    standingReplies_.emplace_back(std::move(requestPrefix), std::move(reply));
}

void FakeHidBackend::SetTransferDuration(std::chrono::milliseconds duration) {
    std::lock_guard<std::mutex> guard(lock_);
    transferDuration_ = duration;
}

std::vector<FakeHidBackend::Report> FakeHidBackend::Reports() const {
    std::lock_guard<std::mutex> guard(lock_);
    return reports_;
}

std::vector<FakeHidBackend::Report> FakeHidBackend::Reports(ReportKind kind) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Report> selected;
    std::copy_if(reports_.begin(), reports_.end(), std::back_inserter(selected),
                 [kind](const Report& report) { return report.kind == kind; });
    return selected;
}

void FakeHidBackend::ClearReports() {
    std::lock_guard<std::mutex> guard(lock_);
    reports_.clear();
}

int FakeHidBackend::OpenHandles(const std::string& path) const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(std::count_if(liveHandles_.begin(), liveHandles_.end(),
                                          [&](const auto& entry) { return entry.second == path; }));
}

int FakeHidBackend::OpenCalls(const std::string& path) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = openCalls_.find(path);
    return found == openCalls_.end() ? 0 : found->second;
}

int FakeHidBackend::InitialiseCalls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return initialiseCalls_;
}

int FakeHidBackend::ShutdownCalls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return shutdownCalls_;
}

int FakeHidBackend::OverlappingTransfers() const {
    return overlappingTransfers_.load();
}

bool FakeHidBackend::Initialise() {
    std::lock_guard<std::mutex> guard(lock_);
    ++initialiseCalls_;
    if (failingInitialisations_ > 0) {
        --failingInitialisations_;
        return false;
    }
    return true;
}

void FakeHidBackend::Shutdown() {
    std::lock_guard<std::mutex> guard(lock_);
    ++shutdownCalls_;
}

std::vector<HidInterfaceInfo> FakeHidBackend::Enumerate() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<HidInterfaceInfo> list;
    for (const Interface& scripted : interfaces_) {
        HidInterfaceInfo info;
        info.path = scripted.path;
        info.vendorId = scripted.vendorId;
        info.productId = scripted.productId;
        info.productString = scripted.productString.c_str();
        info.releaseNumber = scripted.releaseNumber;
        info.usagePage = scripted.usagePage;
        info.usage = scripted.usage;
        list.push_back(std::move(info));
    }
    return list;
}

std::unique_ptr<HidConnection> FakeHidBackend::Open(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    // Counted before the checks, so OpenCalls includes refused attempts.
    ++openCalls_[path];
    const bool present = std::any_of(interfaces_.begin(), interfaces_.end(),
                                     [&](const Interface& scripted) { return scripted.path == path; });
    if (!present || failingOpens_.count(path)) return nullptr;
    const int handle = nextHandle_++;
    liveHandles_[handle] = path;
    // The connection shares ownership of the backend, so its destructor can still call Close after
    // the test has dropped its own pointer. shared_from_this works because Create puts each
    // backend in a shared_ptr.
    return std::make_unique<FakeHidConnection>(shared_from_this(), handle, path);
}

void FakeHidBackend::Close(int handle, const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    liveHandles_.erase(handle);
    deadHandles_.erase(handle);
}

int FakeHidBackend::writeLocked(ReportKind kind, int handle, const std::string& path, const uint8_t* data,
                                size_t length) {
    Report report;
    report.kind = kind;
    report.path = path;
    report.bytes.assign(data, data + length);
    report.time = Clock::now();
    // Dead handles are checked first, so a write on one does not use up a scripted failure.
    if (deadHandles_.count(handle)) {
        report.result = -1;
    } else if (failingWrites_ > 0) {
        --failingWrites_;
        report.result = failedWriteResult_;
    } else {
        report.result = static_cast<int>(length);
        // Only a successful feature set becomes the request that standing replies are matched
        // with; after a failed one, reads still go by the one before.
        if (kind == ReportKind::FeatureSet) lastFeatureSet_[path] = report.bytes;
    }
    reports_.push_back(report);
    return report.result;
}

int FakeHidBackend::Write(int handle, const std::string& path, const uint8_t* data, size_t length) {
    // Declared before the guard and so destroyed after it: the mutex is free again when the scope
    // waits. With the two lines swapped, the scope's destructor would block on a mutex its own
    // thread holds.
    TransferScope scope(*this);
    std::lock_guard<std::mutex> guard(lock_);
    return writeLocked(ReportKind::Output, handle, path, data, length);
}

int FakeHidBackend::SendFeatureReport(int handle, const std::string& path, const uint8_t* data, size_t length) {
    TransferScope scope(*this);
    std::lock_guard<std::mutex> guard(lock_);
    return writeLocked(ReportKind::FeatureSet, handle, path, data, length);
}

// Call with lock_ held. The queue serves all paths together, and a queued failure returns nullopt,
// just as having no answer does.
std::optional<FakeHidBackend::Bytes> FakeHidBackend::nextFeatureReply(const std::string& path) {
    if (!queuedReplies_.empty()) {
        std::optional<Bytes> reply = queuedReplies_.front();
        queuedReplies_.pop_front();
        return reply;
    }
    auto last = lastFeatureSet_.find(path);
    if (last == lastFeatureSet_.end()) return std::nullopt;
    for (const auto& [prefix, reply] : standingReplies_) {
        // The size test keeps std::equal from reading past a request shorter than the prefix: {1,
        // 2} matches the request {1, 2, 9} but not {1}.
        if (last->second.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), last->second.begin()))
            return reply;
    }
    return std::nullopt;
}

int FakeHidBackend::GetFeatureReport(int handle, const std::string& path, uint8_t* data, size_t length) {
    TransferScope scope(*this);
    std::lock_guard<std::mutex> guard(lock_);
    Report report;
    report.kind = ReportKind::FeatureGet;
    report.path = path;
    report.bytes.assign(data, data + length);
    report.time = Clock::now();
    // A read on a dead handle fails without taking a queued reply.
    std::optional<Bytes> reply = deadHandles_.count(handle) ? std::nullopt : nextFeatureReply(path);
    if (reply) {
        // A 3-byte reply to a 64-byte read returns 3 and leaves the other 61 bytes as they were; a
        // 100-byte reply is cut to 64. Without a reply the result stays at its default of -1.
        const size_t count = std::min(length, reply->size());
        std::memcpy(data, reply->data(), count);
        report.reply.assign(reply->begin(), reply->begin() + count);
        report.result = static_cast<int>(count);
    }
    reports_.push_back(report);
    return report.result;
}
