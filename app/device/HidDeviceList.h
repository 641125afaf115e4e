#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "CString.h"
#include "HidBackend.h"
#include "HidDeviceRecord.h"
#include "SupportedDevice.h"

// The one process-wide list of the keyboard's HID collections: which
// keyboards the catalogue supports, which of their vendor collections are
// open, which one reports go to, and the few transports the report builders
// use. No input report is ever read.
//
// The worker, the UI thread and the audio capture thread all call it. Every
// operation holds the list's lock for its whole body, pauses included, so a
// rescan never frees a collection another thread is writing to and two
// threads' reports never interleave.
class HidDeviceList {
public:
    static constexpr size_t OutputReportSize = 65;
    static constexpr size_t PayloadSize = 64;
    static constexpr size_t FeatureReportSize = 8;
    static constexpr size_t SlotTableSize = 28;
    using OutputReport = uint8_t[OutputReportSize];
    using ReportPayload = uint8_t[PayloadSize];
    using FeatureReport = uint8_t[FeatureReportSize];
    using SlotTable = uint8_t[SlotTableSize];

    // The vendor collection every keyboard report goes to.
    static constexpr uint16_t VendorUsagePage = 0xFF01;
    static constexpr uint16_t VendorUsage = 1;
    // Interface 3 carries the second vendor collection, for the colour stream.
    static constexpr const char* AuxInterfaceMarker = "&MI_03";

    // Built on first use over hidapi; lives until the process ends.
    static HidDeviceList& Instance();

    explicit HidDeviceList(std::shared_ptr<HidBackend> backend);
    ~HidDeviceList();

    HidDeviceList(const HidDeviceList&) = delete;
    HidDeviceList& operator=(const HidDeviceList&) = delete;

    // Closes everything and continues over another backend (a simulated
    // keyboard in the tests); the supported table is kept.
    void UseBackend(std::shared_ptr<HidBackend> backend);

    void AddSupportedDevice(SupportedDevice device);
    // Opens every supported vendor collection that is present.
    void Scan();
    void CloseAll();

    // Set by the connection code after a scan; every transport fails while clear.
    void SetOpened(bool opened);
    bool IsOpened() const;
    // 0 lets GetDevices return every record; the other operations compare a
    // record's device type with it as it stands.
    void SetCurrentType(int deviceType);
    int CurrentType() const;
    void ForgetCurrentDevice();

    // The records of the current type (all of them for type 0); false when
    // there are none at all. The pointers stay valid until the next CloseAll.
    bool GetDevices(std::vector<HidDeviceRecord*>& devices) const;
    // 0, else 2, else 1 among the records of the current type; -1 when none.
    int GetConnectionMode() const;
    // The index of the first record with this vid, pid and mode when the name
    // is empty or its product string; -1 otherwise.
    int FindDevice(int vid, int pid, const CString& productName, int mode) const;
    bool IsSupported(int vid, int pid, const CString& productString) const;
    int SupportedMode(int vid, int pid) const;
    int SupportedType(int vid, int pid) const;

    // The collection reports go to: mode 0 preferred, then 1, then 2, among
    // the records of the current type; null when none. Kept until forgotten.
    HidConnection* CurrentDevice();

    bool WriteOutputReport(const OutputReport& report);
    bool WriteAuxOutputReport(const OutputReport& report);
    bool WriteReportPayload(const ReportPayload& payload);
    // Waits 16 ms first; a failure is not reported.
    void SendFeatureReport(const FeatureReport& report);
    void SendSlotFeatureReport(const FeatureReport& report);
    // Without the wait; true when the keyboard took it.
    bool SendFeatureReportChecked(const FeatureReport& report);
    // Sends the 8 request bytes at the start of the table, then reads the
    // table in four blocks of 7 bytes over it; false when any step failed
    // (the blocks that did not arrive keep what was there).
    bool ReadFeatureBlocks(SlotTable& table);
    // The keyboard's 16-bit firmware version; false (version untouched) when
    // no keyboard is open or it did not answer.
    bool GetFirmwareVersion(int& version);

private:
    static constexpr int OutputRetryPauseMs = 10;
    static constexpr int PayloadRetryPauseMs = 32;
    static constexpr int FeaturePauseMs = 16;

    bool isSupportedLocked(int vid, int pid, const CString& productString) const;
    const SupportedDevice* findSupported(int vid, int pid) const;
    void openInterface(const HidInterfaceInfo& info);
    void closeAllLocked();
    HidConnection* currentDeviceLocked();
    HidConnection* transportTarget();
    bool writeWithRetry(HidConnection* device, const uint8_t* report, int retryPauseMs);
    void sendFeatureLocked(const FeatureReport& report);
    bool readFeature(HidConnection* device, uint8_t* buffer);

    mutable std::mutex lock_;
    std::shared_ptr<HidBackend> backend_;
    bool backendReady_ = false;
    bool opened_ = false;
    std::vector<std::unique_ptr<HidDeviceRecord>> devices_;
    std::vector<SupportedDevice> supported_;
    int currentType_ = 0;
    HidConnection* currentDevice_ = nullptr;
    std::unique_ptr<HidConnection> auxDevice_;
};
