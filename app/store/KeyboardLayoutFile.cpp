/*
 * Fills a KeyboardLayoutFile from the layout XML by moving one document cursor forward through the
 * children of "device.info". The helpers read the attributes of the element the cursor stands on,
 * so each runs directly after the search that found it. Those that look at child elements leave
 * each level they enter, which lets Read carry on with the next sibling. An element that is not
 * found leaves its field as it was.
 */
#include "KeyboardLayoutFile.h"

#include "CatalogueNumbers.h"
#include "XmlDocument.h"

namespace {

int Number(const XmlDocument& document, const wchar_t* attribute) {
    return ReadDecimalAttribute(document.GetAttribute(attribute));
}

// Only the value 1 sets an optional bit: macro="1" with light_mode="0" gives 0x41 | 0x02 = 0x43.
int ReadMenu(const XmlDocument& document) {
    int flags = KeyboardLayoutFile::kMenuKeys | KeyboardLayoutFile::kMenuSettingsPicture;
    if (Number(document, L"macro") == 1) flags |= KeyboardLayoutFile::kMenuMacros;
    if (Number(document, L"light_mode") == 1) flags |= KeyboardLayoutFile::kMenuLighting;
    return flags;
}

KeyboardLayoutFile::Light ReadLight(XmlDocument& document) {
    KeyboardLayoutFile::Light light;
    light.rgbKeyboard = Number(document, L"rgb_keyboard") == 1;
    light.defaultMode = Number(document, L"default_mode");
    light.defaultBrightness = Number(document, L"default_brightness");
    light.defaultSpeed = Number(document, L"default_speed");
    light.brightnessMax = Number(document, L"brightness_max");
    light.speedMax = Number(document, L"speed_max");
    // The element's own attributes are read above, before the cursor goes down to the "info"
    // children.
    document.EnterElement();
    while (document.FindElement(L"info")) {
        light.modes.push_back({document.GetAttribute(L"name"), Number(document, L"mode"),
                               Number(document, L"attribute")});
    }
    document.LeaveElement();
    return light;
}

KeyboardLayoutFile::Picture ReadPicture(const XmlDocument& document) {
    KeyboardLayoutFile::Picture picture;
    const int x = Number(document, L"xpos");
    const int y = Number(document, L"ypos");
    picture.width = Number(document, L"width");
    picture.height = Number(document, L"height");
    // The rectangle takes edges, not sizes: xpos 10 and width 200 give left 10 and right 210.
    picture.rect = CRect(x, y, x + picture.width, y + picture.height);
    picture.image = document.GetAttribute(L"image");
    picture.rows = Number(document, L"row_count");
    picture.columns = Number(document, L"col_count");
    return picture;
}

KeyboardLayoutFile::Key ReadKey(const XmlDocument& document) {
    KeyboardLayoutFile::Key key;
    key.code = static_cast<unsigned long>(ReadHexAttribute(document.GetAttribute(L"code")));
    key.name = document.GetAttribute(L"name");
    key.desc = document.GetAttribute(L"desc");
    key.keyIndex = Number(document, L"key_index");
    ParseRowColAttribute(document.GetAttribute(L"row_col"), key.row, key.column);
    key.rect = ParseRectAttribute(document.GetAttribute(L"rect"));
    return key;
}

void ReadKeys(XmlDocument& document, std::vector<KeyboardLayoutFile::Key>& keys) {
    document.EnterElement();
    if (document.FindElement(L"KeyItems")) {
        document.EnterElement();
        while (document.FindElement(L"key")) keys.push_back(ReadKey(document));
        document.LeaveElement();
    }
    document.LeaveElement();
}

} // namespace

bool KeyboardLayoutFile::Read(const wchar_t* path) {
    XmlDocument document;
    if (!document.Load(path) || !document.FindElement(L"device.info")) return false;

    document.EnterElement();
    if (document.FindElement(L"menu")) menuFlags = ReadMenu(document);
    // The result is not needed; the call moves the search behind "function", so that "firmware" is
    // looked for after it.
    document.FindElement(L"function");
    if (document.FindElement(L"firmware")) {
        firmware = Firmware{document.GetAttribute(L"version"), document.GetAttribute(L"file"),
                            document.GetAttribute(L"url")};
    }
    if (document.FindElement(L"light")) light = ReadLight(document);
    if (document.FindElement(L"Keyboard")) {
        picture = ReadPicture(document);
        ReadKeys(document, keys);
    }
    return true;
}

// "10#20#30#40" gives (10, 20, 40, 60). With too few marks the last number becomes the height:
// "10#20" reads x = 10, then y and width as 0, then height 20, giving (10, 0, 10, 20).
CRect ParseRectAttribute(const CString& text) {
    CString rest = text;
    int parts[3] = {};
    for (int& part : parts) {
        const int mark = rest.Find(L'#');
        if (mark < 0) continue; // the part is empty: 0, and the text stays whole
        part = ReadDecimalAttribute(rest.Left(mark));
        rest = rest.Mid(mark + 1);
    }
    const int height = ReadDecimalAttribute(rest);
    return CRect(parts[0], parts[1], parts[0] + parts[2], parts[1] + height);
}

// The separator is never looked at, only the length counts, so the row must be a single digit.
// "3,5" has three characters and gives column 5; "3,12" has four and gives column 12. A text of
// one or two characters is read whole as the column.
void ParseRowColAttribute(const CString& text, int& row, int& column) {
    const int length = text.GetLength();
    row = ReadDecimalAttribute(text.Left(length > 0 ? 1 : 0));
    const int columnDigits = length == 3 ? 1 : 2;
    column = ReadDecimalAttribute(text.Mid(length > columnDigits ? length - columnDigits : 0));
}

CString MakeKeyboardImagePath(const CString& image) {
    return CString(L"keyboard\\") + image;
}
