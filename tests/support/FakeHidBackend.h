#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "HidBackend.h"

// A simulated system with keyboards on it, behind the device list's HID seam.
// Tests script the interfaces present, which opens fail, which writes fail
// and what feature reads answer, and read back every report the program sent
// with the time it arrived. Safe to call from several threads at once.
//
// Create it with FakeHidBackend::Create (its connections keep it alive).
class FakeHidBackend : public HidBackend, public std::enable_shared_from_this<FakeHidBackend> {
public:
    using Clock = std::chrono::steady_clock;
    using Bytes = std::vector<uint8_t>;

    struct Interface {
        std::string path;
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        std::wstring productString;
        uint16_t releaseNumber = 0;
        uint16_t usagePage = 0xFF01;
        uint16_t usage = 1;
    };

    enum class ReportKind { Output, FeatureSet, FeatureGet };

    struct Report {
        ReportKind kind = ReportKind::Output;
        std::string path;        // the interface it went to
        Bytes bytes;             // what the program handed over (for a get: the buffer as asked)
        Bytes reply;             // for a get: what the keyboard answered (empty when it failed)
        int result = -1;         // what the call returned
        Clock::time_point time;  // when it reached the keyboard
        bool succeeded() const { return result > 0; }
    };

    static std::shared_ptr<FakeHidBackend> Create();

    // A Windows-style interface path: "\\?\hid#vid_VVVV&pid_PPPP[&mi_NN]&colCC#...".
    // interfaceNumber < 0 leaves the "&mi_" part out.
    static std::string MakePath(uint16_t vendorId, uint16_t productId, int interfaceNumber, int collection);
    // An interface of the keyboard's vendor collection (usage page 0xFF01, usage 1).
    static Interface VendorInterface(uint16_t vendorId, uint16_t productId, std::string path,
                                     std::wstring productString = L"");

    // --- Scripting the system ---------------------------------------------
    void AddInterface(Interface entry);
    // Unplugs an interface: it leaves the enumeration, and every handle
    // already open on it fails from now on.
    void RemoveInterface(const std::string& path);
    void FailOpen(const std::string& path, bool fail = true);
    // The next count initialisations fail, as hidapi's does under Wine.
    void FailInitialisations(int count);
    // The next count writes (output reports and feature sets) fail: with -1
    // (an error) or 0 (no bytes written).
    void FailNextWrites(int count, int result = -1);
    // Answers to feature reads, one per read, in order. A reply shorter than
    // the read reports its own length; an empty one reports 0 bytes.
    void QueueFeatureReply(Bytes reply);
    void QueueFeatureReadFailure();
    // A standing answer for reads after a feature set on the same interface
    // that began with requestPrefix; queued replies are used first. A read
    // that has neither fails.
    void SetFeatureReplyFor(Bytes requestPrefix, Bytes reply);
    // How long every transfer takes, so overlapping calls can be seen.
    void SetTransferDuration(std::chrono::milliseconds duration);

    // --- What the program did ---------------------------------------------
    std::vector<Report> Reports() const;
    std::vector<Report> Reports(ReportKind kind) const;
    void ClearReports();
    int OpenHandles(const std::string& path) const;
    int OpenCalls(const std::string& path) const;
    int InitialiseCalls() const;
    int ShutdownCalls() const;
    // Transfers that began while another one was still under way.
    int OverlappingTransfers() const;

    // --- HidBackend --------------------------------------------------------
    bool Initialise() override;
    void Shutdown() override;
    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidConnection> Open(const std::string& path) override;

    // --- Called by the simulated connections -------------------------------
    int Write(int handle, const std::string& path, const uint8_t* data, size_t length);
    int SendFeatureReport(int handle, const std::string& path, const uint8_t* data, size_t length);
    int GetFeatureReport(int handle, const std::string& path, uint8_t* data, size_t length);
    void Close(int handle, const std::string& path);

private:
    FakeHidBackend() = default;

    class TransferScope;
    int writeLocked(ReportKind kind, int handle, const std::string& path, const uint8_t* data, size_t length);
    std::optional<Bytes> nextFeatureReply(const std::string& path);

    mutable std::mutex lock_;
    std::vector<Interface> interfaces_;
    std::set<std::string> failingOpens_;
    std::set<int> deadHandles_;
    std::map<int, std::string> liveHandles_;
    std::map<std::string, int> openCalls_;
    std::map<std::string, Bytes> lastFeatureSet_;
    std::deque<std::optional<Bytes>> queuedReplies_;
    std::vector<std::pair<Bytes, Bytes>> standingReplies_;
    std::vector<Report> reports_;
    int nextHandle_ = 1;
    int failingInitialisations_ = 0;
    int failingWrites_ = 0;
    int failedWriteResult_ = -1;
    int initialiseCalls_ = 0;
    int shutdownCalls_ = 0;
    std::chrono::milliseconds transferDuration_{0};
    std::atomic<int> transfersInFlight_{0};
    std::atomic<int> overlappingTransfers_{0};
};

// Names the kinds in test failure messages.
inline void PrintTo(FakeHidBackend::ReportKind kind, std::ostream* out) {
    switch (kind) {
    case FakeHidBackend::ReportKind::Output: *out << "Output"; break;
    case FakeHidBackend::ReportKind::FeatureSet: *out << "FeatureSet"; break;
    case FakeHidBackend::ReportKind::FeatureGet: *out << "FeatureGet"; break;
    }
}
