#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FakeHidBackend.h"
#include "MainWindowRig.h"
#include "ProfileStore.h"

namespace Pelk {
class KeyboardCtrl;
class MComboBox;
} // namespace Pelk

// A main window whose worker does nothing, over a fresh profile database and
// a simulated keyboard of either report family, for the report builders to
// be called directly and their reports read back at the keyboard.
class KeyboardReportRig {
public:
    // The catalogue's keyboards: QK610 (type 101, first family) with its
    // colour-stream interface 3, and QK720 (type 201) in USB or 2.4G mode.
    static constexpr uint16_t kVendor = 0xDEED;
    static constexpr uint16_t kFirstFamilyProduct = 0x0610;
    static constexpr int kFirstFamilyType = 101;
    static constexpr int kSecondFamilyType = 201;

    KeyboardReportRig();
    KeyboardDlg* Window() const { return window_; }
    ProfileStore& Store() const { return ProfileStore::Instance(); }

    void ConnectFirstFamily();
    // connectionMode 0 (USB, pid 0x0720) or 1 (2.4G, pid 0x0721).
    void ConnectSecondFamily(int connectionMode);

    // The lighting page's picture (72) with one dark key per value, and its
    // custom-slot combo (101) with count items, selecting selected.
    Pelk::KeyboardCtrl* AddLightPicture(const std::vector<unsigned long>& keyValues);
    Pelk::MComboBox* AddCustomSlotCombo(int count, int selected);

    // Store helpers: a macro with the given events (type, virtual key,
    // delay) and a key row.
    int AddMacro(int playTimes, const std::vector<MacroEvent>& events);
    void AddKey(int keyCode, int kind, int value);

    std::vector<FakeHidBackend::Report> Sent(FakeHidBackend::ReportKind kind) const;
    std::vector<FakeHidBackend::Report> Outputs() const { return Sent(FakeHidBackend::ReportKind::Output); }
    std::vector<FakeHidBackend::Report> FeatureSets() const { return Sent(FakeHidBackend::ReportKind::FeatureSet); }

    MainWindowRig rig;
    std::string mainPath;
    std::string auxPath;

private:
    void Connect(uint16_t product, int deviceType, int connectionMode, bool withAux);
    KeyboardDlg* window_ = nullptr;
};

// "00 89 6F" -> the bytes, then zeros up to size.
std::vector<uint8_t> Hex(const std::string& text, size_t size);
// A report's bytes as "00 89 ..." without trailing zeros (for messages).
std::string HexOf(const std::vector<uint8_t>& bytes);
// count copies of a hex text, joined.
std::string Repeat(const std::string& hex, int count);
