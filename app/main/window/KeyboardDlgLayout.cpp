// A keyboard's layout file as the main window takes it in: its tabs,
// firmware data, lighting defaults and modes, the keyboard pictures and keys.
#include "window/KeyboardDlg.h"

#include "KeyboardCtrl.h"
#include "KeyboardLayoutFile.h"
#include "MSlider.h"
#include "MTabCtrl.h"
#include "Manager.h"
#include "ProfileStore.h"
#include "UpgradeButton.h"
#include "UserFolders.h"

// Switches the window to one keyboard type: it looks the type up in the catalogue, reopens the
// profile store under that keyboard's name, then reads the layout file and spreads its parts over
// the window. The menu goes first, because the flags it stores decide, through PicturesOfMenu,
// which keyboard pictures receive the keys. The lighting defaults are stored before the mode
// templates are built from them. Firmware and lighting sections missing from the file leave the
// earlier members alone, whereas the key maps and the grid are emptied in any case.
void KeyboardDlg::SelectDeviceType(int type) {
    // Emptied up front, so that a layout without a firmware section, or one that can't be read,
    // doesn't keep the previous keyboard's address.
    firmwareUrl = L"";
    CString layoutName;
    CString name;
    for (const DeviceModeInfo& keyboard : keyboards) {
        if (keyboard.deviceType != type) continue;
        layoutName = keyboard.deviceInfo;
        name = keyboard.name;
        // The first entry of a type wins if the catalogue lists it twice.
        break;
    }
    deviceType = type;
    ProfileStore& store = ProfileStore::Instance();
    store.Close();
    store.Open(GetUserDataFolder(), name);
    keyboardName = name;

    KeyboardLayoutFile layout;
    // If the read fails, the type, the name and the store have already been switched, but tabs,
    // lighting and keys stay as they were.
    if (!layout.Read(Pelk::GetModulePath() + L"layouts\\" + layoutName + L".xml")) return;
    if (layout.menuFlags) ApplyMenu(*layout.menuFlags);
    ApplyFirmware(layout);
    ApplyLight(layout);
    ApplyKeys(layout);
}

void KeyboardDlg::ApplyMenu(int flags) {
    // Stored before the strip is checked, since PicturesOfMenu needs the flags even when there are
    // no tabs to show or hide.
    menuFlags = flags;
    if (!mainTabs) return;
    SetTabVisible(1, (flags & KeyboardLayoutFile::kMenuKeys) != 0);
    SetTabVisible(2, (flags & KeyboardLayoutFile::kMenuMacros) != 0);
    SetTabVisible(3, (flags & KeyboardLayoutFile::kMenuLighting) != 0);
    // The strip has five tabs: the item the settings picture's bit names
    // (position 7) does not exist.
    SetTabVisible(7, (flags & KeyboardLayoutFile::kMenuSettingsPicture) != 0);
}

void KeyboardDlg::ApplyFirmware(const KeyboardLayoutFile& layout) {
    if (!layout.firmware) return;
    firmwareVersion = layout.firmware->version;
    firmwareFile = layout.firmware->file;
    firmwareUrl = layout.firmware->url;
    if (firmwareButton)
        firmwareButton->SetVisible(!firmwareVersion.IsEmpty() && !firmwareFile.IsEmpty());
}

void KeyboardDlg::ApplyLight(const KeyboardLayoutFile& layout) {
    if (!layout.light) return;
    const KeyboardLayoutFile::Light& light = *layout.light;
    rgbKeyboard = light.rgbKeyboard;
    defaultLightMode = light.defaultMode;
    defaultBrightness = light.defaultBrightness;
    defaultSpeed = light.defaultSpeed;
    if (brightnessSlider) brightnessSlider->SetMaxProgress(light.brightnessMax);
    if (speedSlider) speedSlider->SetMaxProgress(light.speedMax);
    // The defaults above must be set by now: AddLightModeInfo copies brightness and speed from the
    // members into each template.
    lightModeTemplates.clear();
    for (const KeyboardLayoutFile::LightMode& mode : light.modes)
        AddLightModeInfo(mode.name, mode.mode, mode.attribute);
}

void KeyboardDlg::ApplyKeys(const KeyboardLayoutFile& layout) {
    // Cleared before the picture is checked, so a layout without one leaves no keys of the
    // previous keyboard behind.
    keyIndexMap.clear();
    lightKeyIndexMap.clear();
    keyGrid.Clear();
    const std::vector<Pelk::KeyboardCtrl*> pictures = PicturesOfMenu();
    for (Pelk::KeyboardCtrl* picture : pictures) picture->ClearItem();
    if (!layout.picture) return;

    const KeyboardLayoutFile::Picture& image = *layout.picture;
    keyGrid.rows = image.rows;
    keyGrid.columns = image.columns;
    for (Pelk::KeyboardCtrl* picture : pictures) {
        picture->SetRect(image.rect);
        picture->SetKeyboardImage(MakeKeyboardImagePath(image.image));
        picture->SetWidthAndHeight(image.width, image.height);
    }
    for (const KeyboardLayoutFile::Key& key : layout.keys) {
        // The maps use the whole code as key, while the grid keeps only its low byte: 0x1E0 is
        // mapped as 0x1E0 but stored in its cell as 0xE0. If a code occurs twice, the later key's
        // index replaces the earlier one in both maps.
        const int code = static_cast<int>(key.code);
        keyIndexMap[code] = key.keyIndex;
        lightKeyIndexMap[code] = key.keyIndex;
        // A place beyond the grid's 8 rows and 32 columns has no cell; the
        // key still goes into the maps and onto the pictures.
        keyGrid.Set(key.row, key.column, static_cast<uint8_t>(key.code & 0xFF));
        AddLayoutKey(key.name, key.desc, key.code, key.rect, CString());
    }
}

// A picture counts only if its menu bit is set and the control exists, so callers can use the
// pointers without a null check.
std::vector<Pelk::KeyboardCtrl*> KeyboardDlg::PicturesOfMenu() const {
    std::vector<Pelk::KeyboardCtrl*> pictures;
    if ((menuFlags & KeyboardLayoutFile::kMenuKeys) && keyPicture) pictures.push_back(keyPicture);
    if ((menuFlags & KeyboardLayoutFile::kMenuLighting) && lightPicture) pictures.push_back(lightPicture);
    if ((menuFlags & KeyboardLayoutFile::kMenuSettingsPicture) && settingsPicture)
        pictures.push_back(settingsPicture);
    return pictures;
}

// Only name, mode and attribute differ between a layout's templates; the rest comes from window
// members or is fixed here.
void KeyboardDlg::AddLightModeInfo(const CString& name, int mode, int attribute) {
    LightModeRecord record;
    record.profile = lightProfile;
    record.name = name;
    record.mode = mode;
    record.config_func = attribute;
    record.brightness = defaultBrightness;
    record.speed = defaultSpeed;
    record.direction = 0;
    record.colorful = 1;
    record.colorindex = 0;
    record.color_value = 255;
    lightModeTemplates.push_back(record);
}

void KeyboardDlg::AddLayoutKey(const CString& name, const CString& description, unsigned long keyCode,
                               CRect rect, const CString& iconText) {
    for (Pelk::KeyboardCtrl* picture : PicturesOfMenu())
        picture->AddKeyItem(name, description, keyCode, rect, iconText);
}
