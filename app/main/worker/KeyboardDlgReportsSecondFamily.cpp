// The reports of keyboards of device types 201 to 299: mostly 8-byte feature
// reports with report id 7 (each after the device list's 16 ms pause); in
// connection modes other than 0 the lighting and reset commands go out as
// 64-byte payloads that begin BB AA 99 88.
#include "window/KeyboardDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "HidDeviceList.h"
#include "KeyCodeTables.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MinimumWait.h"
#include "ProfileStore.h"
#include "worker/OwnedRecords.h"
#include "worker/ReportEncoding.h"

namespace {

using FeatureReport = HidDeviceList::FeatureReport;
using ReportPayload = HidDeviceList::ReportPayload;

constexpr uint8_t kReportId = 7;
constexpr int kKeyDownType = 2;
constexpr int kKeyUpType = 3;
constexpr int kNoKind = 0;
constexpr int kMacroKind = 3;
constexpr int kShortcutKind = 7;

// Slot table: byte 0 unused, 1 to 13 the macro slots' key codes, 14 to 23
// the remap slots'.
constexpr int kMacroSlots = 13;
constexpr int kRemapSlots = 10;
constexpr int kFirstRemapSlotByte = 14;
constexpr int kSlotPauseMs = 16;

// A macro slot goes out as 28 reports of 6 image bytes: 168 of the 512.
constexpr int kMacroReports = 28;
constexpr int kMacroBytesPerReport = 6;
constexpr size_t kImageHeader = 4;

constexpr uint32_t kMusicKeyColour = 0x00FFFF00;
constexpr int kLevelSampleFromEnd = 10;

constexpr uint8_t kPayloadMagic[] = {0xBB, 0xAA, 0x99, 0x88};
constexpr int kResetPayloadPauseMs = 1600;

void PutPayloadMagic(ReportPayload& payload) { std::memcpy(payload, kPayloadMagic, sizeof(kPayloadMagic)); }

// "Less 1 unless 0": the keyboard counts brightness and speed from 0.
uint8_t LessOneUnlessZero(int value) { return static_cast<uint8_t>(value == 0 ? 0 : value - 1); }

} // namespace

void KeyboardDlg::WriteKeyAssignmentV2(int keyCode, int remapSlot) {
    uint8_t key = 0;
    uint8_t value = 0;
    KeyAssignment row;
    if (ProfileStore::Instance().GetKeyAssignment(currentProfile, fnLayer, keyCode, row) && row.macro_value > 0) {
        // Macros and shortcuts live in macro slots; a key with no function
        // has nothing to remap.
        if (row.macro_type == kNoKind || row.macro_type == kMacroKind || row.macro_type == kShortcutKind) return;
        key = static_cast<uint8_t>(keyCode);
        value = static_cast<uint8_t>(row.macro_value);
    }
    const FeatureReport report = {kReportId, 0xFA, 0x01, static_cast<uint8_t>(remapSlot), key, 0x01, value, 0x01};
    HidDeviceList::Instance().SendFeatureReport(report);
}

void KeyboardDlg::UploadMacroV2(int keyCode, int macroSlot, int kind, int value) {
    uint8_t image[kMacroImageV2Size] = {};
    image[0] = 1;
    image[1] = static_cast<uint8_t>(macroSlot);
    if (kind == kShortcutKind) {
        image[2] = static_cast<uint8_t>(keyCode);
        image[3] = 1;
        EncodeShortcutV2(image, value);
    } else if (kind == kMacroKind) {
        MacroInfo macro;
        if (ProfileStore::Instance().GetMacro(value, macro)) {
            image[2] = static_cast<uint8_t>(keyCode);
            image[3] = static_cast<uint8_t>(macro.play_times);
        }
        EncodeMacroEventsV2(image, value);
    }
    HidDeviceList& devices = HidDeviceList::Instance();
    for (int i = 0; i < kMacroReports; ++i) {
        FeatureReport report = {kReportId, static_cast<uint8_t>(i == 0 ? 0xF1 : 0x00)};
        std::memcpy(report + 2, image + kMacroBytesPerReport * i, kMacroBytesPerReport);
        devices.SendFeatureReport(report);
    }
}

void KeyboardDlg::EncodeMacroEventsV2(uint8_t* image, int macroId) {
    OwnedRecords<MacroEvent> events;
    ProfileStore::Instance().GetMacroEvents(macroId, events.records);
    size_t at = kImageHeader;
    for (const MacroEvent* event : events.records) {
        if (event->type != kKeyDownType && event->type != kKeyUpType) continue;
        if (at + 2 > kMacroImageV2Size) break;
        image[at] = static_cast<uint8_t>(VirtualKeyToHidUsage(event->value));
        image[at + 1] = EncodeDelayByte(event->type == kKeyUpType, event->delay_time);
        at += 2;
    }
}

void KeyboardDlg::EncodeShortcutV2(uint8_t* image, int function) {
    ShortcutKeyEvent events[kMaxShortcutEvents];
    const int count = ShortcutEvents(function, events);
    for (int i = 0; i < count; ++i) {
        image[kImageHeader + 2 * i] = events[i].usage;
        image[kImageHeader + 2 * i + 1] = EncodeDelayByte(events[i].up, 10);
    }
}

void KeyboardDlg::ApplyProfileV2() {
    HidDeviceList::SlotTable table = {kReportId, 0xFB, 0x01};
    HidDeviceList::Instance().ReadFeatureBlocks(table);

    // Empty every slot the keyboard reports as used, then fill from slot 1.
    for (int slot = 1; slot <= kMacroSlots; ++slot) {
        if (table[slot] == 0) continue;
        WaitAtLeast(kSlotPauseMs);
        UploadMacroV2(table[slot], slot, kNoKind, 0);
    }
    for (int slot = 1; slot <= kRemapSlots; ++slot) {
        if (table[kFirstRemapSlotByte + slot - 1] == 0) continue;
        WaitAtLeast(kSlotPauseMs);
        WriteKeyAssignmentV2(0, slot);
    }

    OwnedRecords<KeyAssignment> keys;
    ProfileStore::Instance().GetKeyAssignments(currentProfile, fnLayer, keys.records);
    int macroSlot = 0;
    int remapSlot = 0;
    for (const KeyAssignment* row : keys.records) {
        if (row->macro_type == kNoKind) continue;
        // The keyboard has 13 macro and 10 remap slots; a slot number past
        // them would land in whatever the firmware keeps there.
        if (row->macro_type == kMacroKind || row->macro_type == kShortcutKind) {
            if (++macroSlot > kMacroSlots) continue;
            WaitAtLeast(kSlotPauseMs);
            UploadMacroV2(row->key_code, macroSlot, row->macro_type, row->macro_value);
        } else {
            if (++remapSlot > kRemapSlots) continue;
            WaitAtLeast(kSlotPauseMs);
            WriteKeyAssignmentV2(row->key_code, remapSlot);
        }
    }
}

void KeyboardDlg::SendLightModeV2() {
    LightModeRecord row;
    if (!ProfileStore::Instance().GetLightMode(lightProfile, currentLightMode, row)) return;
    const uint8_t mode = static_cast<uint8_t>(currentLightMode - 1);
    const uint8_t brightness = LessOneUnlessZero(row.brightness);
    const uint8_t parameters = LessOneUnlessZero(row.colorindex << 4 | row.speed);
    const uint8_t direction = static_cast<uint8_t>(row.direction);
    const int selectedSlot = customSlotCombo ? customSlotCombo->GetCurSel() : 0;

    HidDeviceList& devices = HidDeviceList::Instance();
    if (connectionMode == 0) {
        const uint8_t slot = (row.config_func & kCustomSlotAttribute) ? static_cast<uint8_t>(selectedSlot) : 0;
        const FeatureReport report = {kReportId, 0xFF, 0xFF, mode, brightness, parameters, slot, direction};
        devices.SendFeatureReport(report);
        return;
    }
    ReportPayload payload = {};
    PutPayloadMagic(payload);
    payload[4] = 0xAA;
    payload[5] = mode;
    payload[6] = brightness;
    payload[7] = parameters;
    payload[9] = static_cast<uint8_t>(selectedSlot);
    payload[10] = direction;
    devices.WriteReportPayload(payload);
}

void KeyboardDlg::FactoryResetV2() {
    HidDeviceList& devices = HidDeviceList::Instance();
    if (connectionMode == 0) {
        const FeatureReport report = {kReportId, 0xF0, 0xAA};
        devices.SendFeatureReport(report);
        WaitAtLeast(100);
        return;
    }
    ReportPayload reset = {};
    PutPayloadMagic(reset);
    std::memset(reset + 4, 0xAA, 6);
    devices.WriteReportPayload(reset);
    WaitAtLeast(kResetPayloadPauseMs);
    ReportPayload closing = {};
    PutPayloadMagic(closing);
    devices.WriteReportPayload(closing);
}

void KeyboardDlg::OnAudioSamples(const short* samples, int sampleCount, int, int, int) {
    if (currentTab != kLightingTab || !(lightModeAttributes & kMusicLightAttribute)) return;
    // The level report is the second family's; a first-family keyboard
    // would take it for something else and fight its own idle frames.
    if (!IsSecondFamily()) return;
    // A packet too short to have a tenth sample from its end counts as silence.
    int level = 0;
    if (samples && sampleCount >= kLevelSampleFromEnd)
        level = std::abs(static_cast<int>(samples[sampleCount - kLevelSampleFromEnd])) >> 8;
    SendMusicLevel(level);
}

void KeyboardDlg::SendMusicLevel(int level) {
    const double scaled = std::min(255.0, std::floor(level * static_cast<double>(musicGain)));
    const uint8_t value = static_cast<uint8_t>(std::max(0.0, scaled));
    if (lightPicture) lightPicture->ResetAllItemsColor(kMusicKeyColour);
    const FeatureReport report = {kReportId, 0x23, 0x45, 0x67, 0x89, static_cast<uint8_t>(musicColorIndex), value, 0x00};
    HidDeviceList::Instance().SendFeatureReportChecked(report);
}
