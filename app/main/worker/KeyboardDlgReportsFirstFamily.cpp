// The reports of keyboards of device types up to 200: 65-byte output reports,
// report id 0, with the command in byte 1. Chunked commands announce their
// data length in byte 2 and its offset in bytes 3 and 4 (low byte first).
#include "window/KeyboardDlg.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "HidDeviceList.h"
#include "KEY_COLOR.h"
#include "KeyCodeTables.h"
#include "KeyboardCtrl.h"
#include "MinimumWait.h"
#include "ProfileStore.h"
#include "worker/OwnedRecords.h"
#include "worker/ReportEncoding.h"

namespace {

using OutputReport = HidDeviceList::OutputReport;

constexpr uint8_t kLightParameters = 0x89;
constexpr uint8_t kLightModeSelect = 0x88;
constexpr uint8_t kKeyColorTable = 0x8B;
constexpr uint8_t kKeyTable = 0x8D;
constexpr uint8_t kOnboardMacro = 0x8E;
constexpr uint8_t kStreamStart = 0xF0;
constexpr uint8_t kStreamFrame = 0xF1;

constexpr int kKeyDownType = 2;
constexpr int kKeyUpType = 3;
constexpr int kMacroKind = 3;
constexpr int kShortcutKind = 7;
constexpr int kKeyKind = 2;
constexpr int kDisabledKind = 1;

// Key table: two bytes per key index; four reports announce 220 bytes.
constexpr int kKeyTableKeys = 180;
// Three full chunks and a last one of 40 make 220, which is 110 key indexes of two bytes; the
// colour table (440 / 4) and the stream frame (330 / 3) announce 110 indexes too.
constexpr int kKeyTableReports = 4;
// Per-key colours: four bytes per index; eight reports announce 440 bytes.
constexpr int kColorTableKeys = 150;
constexpr int kColorTableReports = 8;
// Stream frame: three bytes per index; six reports announce 330 bytes.
constexpr int kStreamKeys = 200;
constexpr int kStreamReports = 6;
constexpr int kChunk = 60;
// One byte less than kChunk because byte 5 carries the macro slot: data from byte 6 ends at 6 + 59
// = 65, the report's size.
constexpr int kMacroChunk = 59;
constexpr int kMaxImageEvents = 255;
constexpr int kShortcutDelayMs = 100;
constexpr int kUnknownShortcutEvents = 4;

// The table index of a key: every key shares index 0 while the layout gave
// no map; a key the map lacks, or one beyond the table, has none (-1): it
// would overwrite another key's entry.
int TableIndex(const std::map<int, int>& map, int keyCode, int tableKeys) {
    int index = 0;
    if (!map.empty()) {
        auto found = map.find(keyCode);
        if (found == map.end()) return -1;
        index = found->second;
    }
    return index >= 0 && index < tableKeys ? index : -1;
}

// Offset 420 goes out as A4 01, since 420 is 0x1A4. The length has a single byte, so callers must
// keep it below 256.
void PutChunkHeader(OutputReport& report, uint8_t command, int length, int offset) {
    report[1] = command;
    report[2] = static_cast<uint8_t>(length);
    report[3] = static_cast<uint8_t>(offset & 0xFF);
    report[4] = static_cast<uint8_t>(offset >> 8 & 0xFF);
}

// Copies up to count bytes of source from offset into the report's data;
// what lies beyond the source stays 0.
void CopyChunk(OutputReport& report, size_t at, const uint8_t* source, size_t sourceSize, size_t offset,
               size_t count) {
    // Must come before the subtraction below, which is unsigned and would wrap to a huge count for
    // an offset past the end.
    if (offset >= sourceSize) return;
    std::memcpy(report + at, source + offset, std::min(count, sourceSize - offset));
}

// Packs one event in three bytes, the top bit of the last telling a press from a release. A delay
// of 300 (0x12C) gives 2C 81 for a press and 2C 01 for a release; only 15 bits of delay fit, so
// values above 32767 lose their high bits.
void PutDeviceEvent(uint8_t* out, int usage, int delay, bool down) {
    out[0] = static_cast<uint8_t>(usage);
    out[1] = static_cast<uint8_t>(delay & 0xFF);
    out[2] = static_cast<uint8_t>((delay >> 8 & 0x7F) | (down ? 0x80 : 0));
}

// The three low bytes of a 0x00BBGGRR colour in memory order.
void PutColour(uint8_t* out, uint32_t colour) {
    out[0] = static_cast<uint8_t>(colour & 0xFF);
    out[1] = static_cast<uint8_t>(colour >> 8 & 0xFF);
    out[2] = static_cast<uint8_t>(colour >> 16 & 0xFF);
}

} // namespace

std::atomic<bool> KeyboardDlg::streamStarted{false};

// One call sends one of two reports: the mode select while lightModeSent is not 1, the parameters
// once it is. Selecting a mode and sending its parameters thus takes two calls. Without a stored
// row nothing goes out and the flag keeps its value.
void KeyboardDlg::SendLightMode() {
    LightModeRecord row;
    if (!ProfileStore::Instance().GetLightMode(lightProfile, currentLightMode, row)) return;
    OutputReport report = {};
    if (lightModeSent == 1) {
        report[1] = kLightParameters;
        // Speed takes bits 0 to 3, direction bits 4 and 5, colorful bit 6: direction 2, colorful 1
        // and speed 3 give 0x63.
        report[3] = static_cast<uint8_t>((row.direction & 3) << 4 | (row.colorful != 0 ? 0x40 : 0) | (row.speed & 0x0F));
        PutColour(report + 4, static_cast<uint32_t>(row.color_value));
        report[7] = static_cast<uint8_t>(row.brightness);
    } else {
        report[1] = kLightModeSelect;
        report[3] = static_cast<uint8_t>(row.mode);
    }
    HidDeviceList::Instance().WriteOutputReport(report);
    lightModeSent = 1;
}

// The macros go first because their upload fills macroSlotMap, from which the key table below
// takes its slot numbers. A failed upload does not stop the table.
void KeyboardDlg::ApplyProfile() {
    WriteOnboardMacros();
    WaitAtLeast(20);

    uint8_t table[kKeyTableKeys * 2] = {};
    OwnedRecords<KeyAssignment> keys;
    ProfileStore::Instance().GetKeyAssignments(currentProfile, fnLayer, keys.records);
    for (const KeyAssignment* row : keys.records) {
        const int index = TableIndex(keyIndexMap, row->key_code, kKeyTableKeys);
        if (index < 0) continue;
        uint8_t* entry = table + index * 2;
        switch (row->macro_type) {
        case kKeyKind:
            entry[0] = static_cast<uint8_t>(row->macro_value);
            entry[1] = 0x20;
            break;
        case kDisabledKind:
            entry[0] = 0x00;
            entry[1] = 0x20;
            break;
        case kMacroKind:
        case kShortcutKind: {
            auto slot = macroSlotMap.find(row->key_code);
            // A key whose macro was not uploaded has no slot, and its entry is left as it is
            // rather than pointing at slot 0.
            if (slot == macroSlotMap.end()) break;
            entry[0] = static_cast<uint8_t>(slot->second);
            entry[1] = 0x40;
            break;
        }
        default:
            entry[0] = 0;
            entry[1] = 0;
            break;
        }
    }

    for (int i = 0; i < kKeyTableReports; ++i) {
        WaitAtLeast(10);
        OutputReport report = {};
        PutChunkHeader(report, kKeyTable, i == kKeyTableReports - 1 ? 40 : kChunk, kChunk * i);
        CopyChunk(report, 5, table, sizeof(table), kChunk * i, kChunk);
        HidDeviceList::Instance().WriteOutputReport(report);
    }
}

// Numbers the slots from 0 in sending order, macros first and shortcuts after them: with two
// macros the first shortcut gets slot 2. A failed macro report ends the whole upload, leaving in
// macroSlotMap only the macros sent completely.
bool KeyboardDlg::WriteOnboardMacros() {
    macroSlotMap.clear();
    int slot = 0;
    OwnedRecords<KeyAssignment> keys;
    ProfileStore& store = ProfileStore::Instance();
    store.GetKeyAssignments(currentProfile, fnLayer, keys.records);
    HidDeviceList& devices = HidDeviceList::Instance();

    auto image = std::make_unique<uint8_t[]>(kOnboardMacroImageSize);
    for (const KeyAssignment* row : keys.records) {
        if (row->macro_type != kMacroKind) continue;
        // The buffer is shared by all macros, and rows that EncodeMacroEvents skips are counted
        // but write nothing, so without the clearing an earlier macro's events would show through
        // at the tail.
        std::memset(image.get(), 0, kOnboardMacroImageSize);
        const int events = EncodeMacroEvents(image.get() + 2, row->macro_value);
        image[1] = static_cast<uint8_t>(events);
        int playTimes = 1;
        if (!store.GetMacroPlayTimes(row->macro_value, playTimes)) playTimes = 1;
        image[0] = static_cast<uint8_t>(std::clamp(playTimes, 1, 255));
        WaitAtLeast(10);

        const int total = 3 * (events + 1);
        // With 40 events total is 123, which makes 3 reports of 59, 59 and 5 bytes. A total that
        // divides evenly ends in a report of length 0: 58 events give 177 and 4 reports.
        const int reports = total / kMacroChunk + 1;
        for (int i = 0; i < reports; ++i) {
            OutputReport report = {};
            const int length = i == reports - 1 ? total - kMacroChunk * (reports - 1) : kMacroChunk;
            PutChunkHeader(report, kOnboardMacro, length, kMacroChunk * i);
            report[5] = static_cast<uint8_t>(slot);
            CopyChunk(report, 6, image.get(), kOnboardMacroImageSize, kMacroChunk * i, kMacroChunk);
            WaitAtLeast(100);
            if (!devices.WriteOutputReport(report)) return false;
        }
        macroSlotMap[row->key_code] = slot++;
    }

    for (const KeyAssignment* row : keys.records) {
        if (row->macro_type != kShortcutKind) continue;
        OutputReport report = {};
        // The events start at byte 8, after the slot and the two bytes that match a macro image's
        // header, so the report has room for 19 events of 3 bytes.
        const int events = EncodeShortcutFunction(report + 8, row->macro_value);
        PutChunkHeader(report, kOnboardMacro, 3 * events, 0);
        report[5] = static_cast<uint8_t>(slot);
        report[6] = 1;
        report[7] = static_cast<uint8_t>(events);
        WaitAtLeast(10);
        devices.WriteOutputReport(report);
        macroSlotMap[row->key_code] = slot++;
    }
    return true;
}

int KeyboardDlg::EncodeMacroEvents(uint8_t* out, int macroId) {
    OwnedRecords<MacroEvent> events;
    const int stored = ProfileStore::Instance().GetMacroEvents(macroId, events.records);
    // The image's count byte holds at most 255; 255 events of 3 bytes stay
    // well inside the 1,198 bytes after the header, so longer imports are
    // cut there rather than wrapping the count or running past the image.
    const int kept = std::min(stored, kMaxImageEvents);
    uint8_t* next = out;
    for (int i = 0; i < kept; ++i) {
        const MacroEvent* event = events.records[i];
        if (event->type != kKeyDownType && event->type != kKeyUpType) continue;
        PutDeviceEvent(next, VirtualKeyToHidUsage(event->value), event->delay_time, event->type == kKeyDownType);
        next += 3;
    }
    return kept;
}

// Returns the number of events the caller announces. A function for which ShortcutEvents gives
// none writes nothing yet counts as 4, so its zeroed report carries four all-zero events.
int KeyboardDlg::EncodeShortcutFunction(uint8_t* out, int function) {
    ShortcutKeyEvent events[kMaxShortcutEvents];
    const int count = ShortcutEvents(function, events);
    if (count == 0) return kUnknownShortcutEvents;
    for (int i = 0; i < count; ++i)
        PutDeviceEvent(out + 3 * i, events[i].usage, kShortcutDelayMs, !events[i].up);
    return count;
}

void KeyboardDlg::SendKeyColorTable() {
    uint8_t table[kColorTableKeys * 4] = {};
    OwnedRecords<KeyLight> lights;
    ProfileStore::Instance().GetKeyLights(kKeyColorSlot, lights.records);
    for (const KeyLight* light : lights.records) {
        const int index = TableIndex(lightKeyIndexMap, light->key_code, kColorTableKeys);
        if (index < 0) continue;
        PutColour(table + index * 4, static_cast<uint32_t>(light->key_rgb));
        // Sets a key that has a stored colour apart from one without: a stored black is 00 00 00
        // FF, an absent key four zeros.
        table[index * 4 + 3] = 0xFF;
    }
    for (int i = 0; i < kColorTableReports; ++i) {
        OutputReport report = {};
        PutChunkHeader(report, kKeyColorTable, i == kColorTableReports - 1 ? 20 : kChunk, kChunk * i);
        WaitAtLeast(1);
        CopyChunk(report, 5, table, sizeof(table), kChunk * i, kChunk);
        if (!HidDeviceList::Instance().WriteOutputReport(report)) return;
    }
}

// Without a picture the frame stays black but is still sent. Keys missing from the picture are
// black too, as the frame starts zeroed on every call.
void KeyboardDlg::StreamKeyColors() {
    uint8_t frame[kStreamKeys * 3] = {};
    if (lightPicture) {
        for (const Pelk::KEY_COLOR& key : lightPicture->GetKeyColors()) {
            const int index = TableIndex(lightKeyIndexMap, static_cast<int>(key.keyValue), kStreamKeys);
            if (index >= 0) PutColour(frame + index * 3, key.colour);
        }
    }
    HidDeviceList& devices = HidDeviceList::Instance();
    // The exchange sets the flag and returns its old value in one step, so of two threads arriving
    // together only one sends the start report.
    if (!streamStarted.exchange(true)) {
        OutputReport start = {};
        start[1] = kStreamStart;
        start[2] = 0xF4;
        start[3] = 0x01;
        devices.WriteOutputReport(start);
    }
    for (int i = 0; i < kStreamReports; ++i) {
        OutputReport report = {};
        PutChunkHeader(report, kStreamFrame, i == kStreamReports - 1 ? 30 : kChunk, kChunk * i);
        WaitAtLeast(1);
        CopyChunk(report, 5, frame, sizeof(frame), kChunk * i, kChunk);
        if (!devices.WriteAuxOutputReport(report)) return;
    }
}

// A second-family keyboard is handed on and returns before the first-family bytes; a device type
// in neither family gets no report at all.
void KeyboardDlg::FactoryReset() {
    if (IsSecondFamily()) {
        FactoryResetV2();
        return;
    }
    if (!IsFirstFamily()) return;
    OutputReport report = {};
    report[1] = 0xFF;
    report[2] = 0xFE;
    report[3] = 0xAA;
    report[4] = 0xFF;
    HidDeviceList::Instance().WriteOutputReport(report);
    WaitAtLeast(100);
}
