/*
 * Prepares a dialog with fake HID interfaces and a fresh profile database, so that tests can check
 * the reports it sends. The constructor opens the window and the store; a Connect method then adds
 * the interfaces and selects the device. Pictures, combos, macros and keys are added as a test
 * needs them, and Sent returns what the fake recorded. Hex, HexOf and Repeat convert between
 * report bytes and readable text for the comparisons.
 */
#include "KeyboardReportRig.h"

#include <cstdio>
#include <sstream>

#include "HidDeviceList.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "UserFolders.h"

KeyboardReportRig::KeyboardReportRig() {
    window_ = rig.Open(std::make_unique<IdleWorkerDlg>());
    // A database of this test's own.
    ProfileStore& store = ProfileStore::Instance();
    // The store is one shared instance, so it is closed before its file is deleted and then opened
    // anew; rows from an earlier run would otherwise remain.
    store.Close();
    store.DeleteDbFile(GetUserDataFolder(), window_->keyboardName);
    EXPECT_TRUE(store.Open(GetUserDataFolder(), window_->keyboardName));
    window_->keyIndexMap.clear();
    window_->lightKeyIndexMap.clear();
    // Not tied to one window, so a value set by an earlier test would carry over.
    KeyboardDlg::streamStarted = false;
}

void KeyboardReportRig::ConnectFirstFamily() { Connect(kFirstFamilyProduct, kFirstFamilyType, 0, true); }

void KeyboardReportRig::ConnectSecondFamily(int connectionMode) {
    Connect(connectionMode == 0 ? 0x0720 : 0x0721, kSecondFamilyType, connectionMode, false);
}

void KeyboardReportRig::Connect(uint16_t product, int deviceType, int connectionMode, bool withAux) {
    mainPath = FakeHidBackend::MakePath(kVendor, product, 0, 1);
    rig.keyboards->AddInterface(FakeHidBackend::VendorInterface(kVendor, product, mainPath));
    if (withAux) {
        auxPath = FakeHidBackend::MakePath(kVendor, product, 3, 1);
        rig.keyboards->AddInterface(FakeHidBackend::VendorInterface(kVendor, product, auxPath));
    }
    HidDeviceList& list = HidDeviceList::Instance();
    list.CloseAll();
    // The interfaces must be added before this, or the scan cannot find them.
    list.Scan();
    list.SetOpened(true);
    list.SetCurrentType(deviceType);
    list.ForgetCurrentDevice();
    // A failed ASSERT returns from this method only: the window fields below stay unset and the
    // calling test runs on.
    ASSERT_NE(list.CurrentDevice(), nullptr);
    window_->deviceType = deviceType;
    window_->connectionMode = connectionMode;
    window_->devicesOpened = true;
    window_->deviceConnected = true;
    // Done last, so that Sent leaves out reports from connecting.
    rig.keyboards->ClearReports();
}

Pelk::KeyboardCtrl* KeyboardReportRig::AddLightPicture(const std::vector<unsigned long>& keyValues) {
    auto* picture = dynamic_cast<Pelk::KeyboardCtrl*>(
        window_->CreateControl(L"KeyboardCtrl", 72, CRect(100, 100, 1100, 500), L"", 1, 1));
    EXPECT_NE(picture, nullptr);
    // ASSERT macros work only in functions returning void, hence the EXPECT and an explicit
    // return.
    if (!picture) return nullptr;
    int x = 0;
    for (unsigned long value : keyValues) {
        // Keys are 40 wide with gaps of 4, so the third one spans x 88 to 128.
        picture->AddKeyItem(L"", L"", value, CRect(x, 0, x + 40, 40), L"");
        x += 44;
    }
    // Keys start in a colour of their own; these start dark.
    picture->ResetAllItemsColor(0);
    window_->lightPicture = picture;
    return picture;
}

Pelk::MComboBox* KeyboardReportRig::AddCustomSlotCombo(int count, int selected) {
    auto* combo = dynamic_cast<Pelk::MComboBox*>(
        window_->CreateControl(L"MComboBox", 101, CRect(10, 10, 200, 40), L"", 1, 1));
    EXPECT_NE(combo, nullptr);
    if (!combo) return nullptr;
    // Texts count from 1 and selected from 0: selecting 2 shows "3".
    for (int i = 0; i < count; ++i) combo->AddItem(std::to_wstring(i + 1).c_str());
    combo->SetCurSel(selected);
    window_->customSlotCombo = combo;
    return combo;
}

int KeyboardReportRig::AddMacro(int playTimes, const std::vector<MacroEvent>& events) {
    MacroInfo macro;
    macro.name = L"macro";
    macro.play_times = playTimes;
    macro.delay_type = 1;
    // The macro is stored first because its events need the id it gets.
    const int id = Store().AddMacroEx(macro);
    EXPECT_GT(id, 0);
    std::vector<MacroEvent> stored = events;
    for (size_t i = 0; i < stored.size(); ++i) {
        // Whatever the caller put in these two fields is replaced, in the copy; the order of the
        // vector becomes the record index, from 0.
        stored[i].macro_id = id;
        stored[i].record_index = static_cast<int>(i);
    }
    if (!stored.empty()) EXPECT_EQ(Store().AddMacroEvents(stored), static_cast<int>(stored.size()));
    return id;
}

// The row goes to the window's profile and Fn layer of the moment, so set those before calling.
void KeyboardReportRig::AddKey(int keyCode, int kind, int value) {
    KeyAssignment row;
    row.profile = window_->currentProfile;
    row.fn_layer = window_->fnLayer;
    row.key_code = keyCode;
    row.macro_type = kind;
    row.macro_value = value;
    EXPECT_GT(Store().SaveKeyAssignment(row), 0) << "key " << keyCode;
}

std::vector<FakeHidBackend::Report> KeyboardReportRig::Sent(FakeHidBackend::ReportKind kind) const {
    return rig.keyboards->Reports(kind);
}

// Pads with zeros up to size but never cuts: "AA 1 FF" with size 5 gives AA 01 FF 00 00. Text that
// is not a hex number makes std::stoul throw.
std::vector<uint8_t> Hex(const std::string& text, size_t size) {
    std::vector<uint8_t> bytes;
    std::istringstream in(text);
    std::string part;
    while (in >> part) bytes.push_back(static_cast<uint8_t>(std::stoul(part, nullptr, 16)));
    if (bytes.size() < size) bytes.resize(size, 0);
    return bytes;
}

// Trailing zeros are left out, so padding does not matter in a comparison: 04 00 12 00 00 becomes
// "04 00 12", and all zeros become an empty text.
std::string HexOf(const std::vector<uint8_t>& bytes) {
    size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == 0) --end;
    std::string text;
    char part[4];
    for (size_t i = 0; i < end; ++i) {
        std::snprintf(part, sizeof(part), "%02X", bytes[i]);
        if (!text.empty()) text += ' ';
        text += part;
    }
    return text;
}

// Repeat("00 FF", 2) gives "00 FF 00 FF"; a count of 0 or less gives an empty text.
std::string Repeat(const std::string& hex, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (!text.empty()) text += ' ';
        text += hex;
    }
    return text;
}
