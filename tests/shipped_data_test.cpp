// The data files that ship beside the program: config.xml, the keyboard
// layouts with their pictures, and the language files built from the table
// of texts.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "Manager.h"
#include "TestEnvironment.h"
#include "XmlDocument.h"

namespace {

// The relative part is appended as it is, so the module path has to end with a backslash.
std::wstring programFile(const std::wstring& relative) { return Pelk::GetModulePath().GetString() + relative; }

// A folder of that name does not count as a file.
bool fileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The first call measures the text and refuses ill-formed bytes. It then returns 0, so a single
// bad byte makes the whole result empty instead of slipping in a replacement character.
std::wstring fromUtf8(const std::string& text) {
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

std::wstring attribute(const XmlDocument& document, const wchar_t* name) {
    return document.GetAttribute(name).GetString();
}
// Text that does not start with a number gives 0, which cannot be told from a stored 0.
int number(const XmlDocument& document, const wchar_t* name) { return _wtoi(document.GetAttribute(name)); }

// "Where the url points": empty, or a host that can never resolve.
bool isHarmlessUrl(const std::wstring& url) {
    if (url.empty()) return true;
    size_t scheme = url.find(L"://");
    // Without a scheme there is no telling where the host starts, so such text is refused.
    if (scheme == std::wstring::npos) return false;
    size_t hostStart = scheme + 3;
    std::wstring host = url.substr(hostStart, url.find_first_of(L":/", hostStart) - hostStart);
    const std::wstring suffix = L".invalid";
    // Only the end of the host counts, since the reserved top-level name .invalid never resolves.
    // The suffix alone, with nothing before it, is refused.
    return host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Refuses only the letters a to z; digits and signs pass, and so does empty text, which the caller
// tests separately.
bool isUpperCase(const std::wstring& text) {
    for (wchar_t ch : text) {
        if (ch >= L'a' && ch <= L'z') return false;
    }
    return true;
}

// --- The table of texts --------------------------------------------------

struct TextRow {
    int id;
    std::wstring english;
    std::wstring chinese;
};

// Reads the table from the source folder, not from beside the program, so the shipped language
// files are compared with their origin. The second column is not used.
std::vector<TextRow> readTextTable() {
    std::vector<TextRow> rows;
    std::wstring table = fromUtf8(FileBytes::Read(TestEnvironment::SourceFolder() + L"app\\main\\LanguageTexts.tsv"));
    bool header = true;
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find(L'\n', start);
        // The last line may lack its line break.
        if (end == std::wstring::npos) end = table.size();
        std::wstring line = table.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        // Skipped before the header is looked for, so remarks may stand above it. The first line
        // that remains is taken as the header and dropped.
        if (line.empty() || line[0] == L'#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::wstring> cells;
        // Splits at each tab and keeps empty cells, so a missing translation still leaves four
        // cells and shows up as an empty text in the test.
        for (size_t at = 0;;) {
            size_t tab = line.find(L'\t', at);
            cells.push_back(line.substr(at, tab == std::wstring::npos ? std::wstring::npos : tab - at));
            if (tab == std::wstring::npos) break;
            at = tab + 1;
        }
        if (cells.size() == 4) rows.push_back({_wtoi(cells[0].c_str()), cells[2], cells[3]});
    }
    return rows;
}

// Gives an empty text when the id or the file is missing. The buffer holds 259 characters and the
// terminator, and a longer text comes back cut.
std::wstring languageText(int lcid, int id) {
    wchar_t buffer[260] = {};
    std::wstring file = programFile(L"language\\" + std::to_wstring(lcid) + L".lan");
    GetPrivateProfileStringW(L"KB.DIALOG", std::to_wstring(id).c_str(), L"", buffer, 260, file.c_str());
    return buffer;
}

TEST(ShippedDataTest, EveryTextOfTheTableIsInBothLanguageFiles) {
    std::vector<TextRow> rows = readTextTable();
    // Guards the loop below, which would pass without checking anything if the table could not be
    // read.
    ASSERT_GT(rows.size(), 150u);
    for (const TextRow& row : rows) {
        EXPECT_FALSE(row.english.empty()) << row.id;
        EXPECT_FALSE(row.chinese.empty()) << row.id;
        EXPECT_EQ(languageText(1033, row.id), row.english) << row.id;
        EXPECT_EQ(languageText(2052, row.id), row.chinese) << row.id;
    }
}

TEST(ShippedDataTest, LanguageFilesAreUtf16WithAByteOrderMark) {
    for (const wchar_t* file : {L"language\\1033.lan", L"language\\2052.lan"}) {
        std::string bytes = FileBytes::Read(programFile(file));
        ASSERT_GT(bytes.size(), 2u) << file;
        // The profile functions of Windows read a file as UTF-16 only if it starts with this mark.
        // Without it the Chinese texts would be read in the system's code page.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << file;
        EXPECT_EQ(bytes.size() % 2, 0u) << file;
    }
}

TEST(ShippedDataTest, DefaultNamesAreTheWordsTheProgramRecognises) {
    // Default profile and macro names are shown in the other language by
    // comparing their first letters with exactly these words.
    EXPECT_EQ(languageText(1033, 65), L"Profile");
    EXPECT_EQ(languageText(2052, 65), L"配置方案");
    EXPECT_EQ(languageText(1033, 331), L"Macro");
    EXPECT_EQ(languageText(2052, 331), L"宏");
}

// --- config.xml and the layouts --------------------------------------------

struct CatalogueKeyboard {
    std::wstring name;
    int deviceType = 0;
    // Taken from the attribute device_info; it is the name of a file in the folder layouts,
    // without its extension.
    std::wstring layout;
    std::vector<int> modes;
};

struct Catalogue {
    std::vector<CatalogueKeyboard> keyboards;
    std::wstring softwareName;
    std::wstring upgradeUrl;
    std::wstring websiteUrl;
    std::wstring storeUrl;
};

// Faults in the modes are collected, not reported, because several tests read the catalogue and
// only one of them is about the modes. If the file cannot be loaded, the catalogue comes back
// empty.
Catalogue readCatalogue(std::vector<std::wstring>& modeFaults) {
    Catalogue catalogue;
    XmlDocument document;
    if (!document.Load(programFile(L"config.xml").c_str())) return catalogue;
    if (!document.FindElement(L"config") || !document.EnterElement()) return catalogue;
    if (document.FindElement(L"device.info") && document.EnterElement()) {
        while (document.FindElement(L"keyboard")) {
            CatalogueKeyboard keyboard;
            keyboard.name = attribute(document, L"name");
            keyboard.deviceType = number(document, L"device_type");
            keyboard.layout = attribute(document, L"device_info");
            // The search for modes goes on inside this keyboard. The LeaveElement after the loop
            // has to match it, so that the next search for a keyboard continues among its
            // neighbours.
            document.EnterElement();
            while (document.FindElement(L"mode")) {
                keyboard.modes.push_back(number(document, L"value"));
                std::wstring where = keyboard.name + L" mode " + attribute(document, L"value");
                if (!attribute(document, L"product_name").empty()) modeFaults.push_back(where + L": a product name");
                // Empty text is tested apart, because isUpperCase would accept it.
                std::wstring hidInterface = attribute(document, L"hid_interface");
                if (hidInterface.empty() || !isUpperCase(hidInterface))
                    modeFaults.push_back(where + L": hid_interface empty or not upper case");
                // Both ids are read as hexadecimal, and text that is not a number counts as
                // missing because it gives 0.
                if (std::wcstol(document.GetAttribute(L"vid"), nullptr, 16) == 0 ||
                    std::wcstol(document.GetAttribute(L"pid"), nullptr, 16) == 0)
                    modeFaults.push_back(where + L": no vid or pid");
            }
            document.LeaveElement();
            catalogue.keyboards.push_back(keyboard);
        }
        document.LeaveElement();
    }
    if (document.FindElement(L"software")) {
        catalogue.softwareName = attribute(document, L"name");
        document.EnterElement();
        if (document.FindElement(L"website")) catalogue.websiteUrl = attribute(document, L"url");
        if (document.FindElement(L"store")) catalogue.storeUrl = attribute(document, L"url");
        if (document.FindElement(L"upgrade")) catalogue.upgradeUrl = attribute(document, L"url");
    }
    return catalogue;
}

TEST(ShippedDataTest, TheCatalogueListsTheKeyboardsTheProgramSelects) {
    std::vector<std::wstring> modeFaults;
    Catalogue catalogue = readCatalogue(modeFaults);
    ASSERT_FALSE(catalogue.keyboards.empty());
    EXPECT_EQ(catalogue.softwareName, L"Kestrel");
    for (const std::wstring& fault : modeFaults) ADD_FAILURE() << fault;

    // Start-up selects device type 201; a factory reset the first keyboard.
    const CatalogueKeyboard* secondFamily = nullptr;
    bool firstFamily = false;
    for (const CatalogueKeyboard& keyboard : catalogue.keyboards) {
        // Keeps the first keyboard of this type. The pointer stays valid because the list is not
        // changed any more.
        if (keyboard.deviceType == 201 && !secondFamily) secondFamily = &keyboard;
        if (keyboard.deviceType > 0 && keyboard.deviceType <= 200) firstFamily = true;
        EXPECT_FALSE(keyboard.name.empty());
        EXPECT_FALSE(keyboard.modes.empty()) << keyboard.name;
    }
    ASSERT_NE(secondFamily, nullptr);
    // The three modes must be listed in exactly this order, with nothing more.
    EXPECT_EQ(secondFamily->modes, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(firstFamily);
}

TEST(ShippedDataTest, NoAddressReachesARealServer) {
    // The software check runs at every start; no server of this program exists.
    std::vector<std::wstring> modeFaults;
    Catalogue catalogue = readCatalogue(modeFaults);
    EXPECT_TRUE(isHarmlessUrl(catalogue.upgradeUrl)) << catalogue.upgradeUrl;
    EXPECT_TRUE(isHarmlessUrl(catalogue.websiteUrl)) << catalogue.websiteUrl;
    EXPECT_TRUE(isHarmlessUrl(catalogue.storeUrl)) << catalogue.storeUrl;
    // The last three lines test the check itself: "invalid" at the front or in the middle of a
    // host must not be enough.
    EXPECT_TRUE(isHarmlessUrl(L"https://update.kestrel.invalid/x/"));
    EXPECT_FALSE(isHarmlessUrl(L"https://invalid.example.com/"));
    EXPECT_FALSE(isHarmlessUrl(L"https://example.invalid.com/"));
}

struct LayoutKey {
    int code;
    int keyIndex;
    int row;
    int column;
    // Right and bottom are x + width and y + height, so they lie just outside the key.
    RECT rect;
};

struct LightTemplate {
    // The id of a text in the language files, not the text itself.
    int name;
    int mode;
    // A set of bits, combined over all modes of a layout in the test of the lighting page.
    int attribute;
};

struct Layout {
    // Set once the file is read and its root entered. Parts that are absent leave their fields at
    // zero or empty, and the tests have to check for that.
    bool loaded = false;
    std::wstring firmwareVersion, firmwareFile, firmwareUrl;
    int defaultMode = 0;
    std::vector<LightTemplate> templates;
    int width = 0, height = 0, rows = 0, columns = 0;
    std::wstring image;
    std::vector<LayoutKey> keys;
};

Layout readLayout(const std::wstring& name) {
    Layout layout;
    XmlDocument document;
    if (!document.Load(programFile(L"layouts\\" + name + L".xml").c_str())) return layout;
    if (!document.FindElement(L"device.info") || !document.EnterElement()) return layout;
    layout.loaded = true;
    if (document.FindElement(L"firmware")) {
        layout.firmwareVersion = attribute(document, L"version");
        layout.firmwareFile = attribute(document, L"file");
        layout.firmwareUrl = attribute(document, L"url");
    }
    if (document.FindElement(L"light")) {
        layout.defaultMode = number(document, L"default_mode");
        document.EnterElement();
        while (document.FindElement(L"info"))
            layout.templates.push_back(
                {number(document, L"name"), number(document, L"mode"), number(document, L"attribute")});
        // Back up one level, so that Keyboard is looked for beside light and not inside it.
        document.LeaveElement();
    }
    if (document.FindElement(L"Keyboard")) {
        layout.width = number(document, L"width");
        layout.height = number(document, L"height");
        layout.rows = number(document, L"row_count");
        layout.columns = number(document, L"col_count");
        layout.image = attribute(document, L"image");
        document.EnterElement();
        if (document.FindElement(L"KeyItems") && document.EnterElement()) {
            while (document.FindElement(L"key")) {
                // Zeroed first, so a place that cannot be read stays at row 0, column 0, and two
                // such keys are caught as a duplicate place.
                LayoutKey key = {};
                key.code = static_cast<int>(std::wcstol(document.GetAttribute(L"code"), nullptr, 16));
                key.keyIndex = number(document, L"key_index");
                swscanf(document.GetAttribute(L"row_col"), L"%d,%d", &key.row, &key.column);
                int x = 0, y = 0, w = 0, h = 0;
                // The file gives position and size, as in "10#20#40#35", which becomes the
                // rectangle (10, 20)-(50, 55). A part that cannot be read stays 0, and a key
                // without width or height fails the test of the rectangles.
                swscanf(document.GetAttribute(L"rect"), L"%d#%d#%d#%d", &x, &y, &w, &h);
                key.rect = {x, y, x + w, y + h};
                layout.keys.push_back(key);
            }
        }
    }
    return layout;
}

std::vector<std::wstring> layoutNames() {
    std::vector<std::wstring> modeFaults;
    std::vector<std::wstring> names;
    // The loop refers to a member of the returned catalogue, which keeps that temporary alive
    // until the loop ends. Keyboards that share a layout make its name appear more than once.
    for (const CatalogueKeyboard& keyboard : readCatalogue(modeFaults).keyboards) names.push_back(keyboard.layout);
    return names;
}

TEST(ShippedDataTest, EveryLayoutAndPictureTheFilesNameExists) {
    std::vector<std::wstring> names = layoutNames();
    // An empty list would let the loop pass without looking at a single layout.
    ASSERT_FALSE(names.empty());
    for (const std::wstring& name : names) {
        Layout layout = readLayout(name);
        ASSERT_TRUE(layout.loaded) << name;
        ASSERT_FALSE(layout.image.empty()) << name;
        std::wstring picture = Pelk::GetSkinPath().GetString() + std::wstring(L"keyboard\\") + layout.image;
        ASSERT_TRUE(fileExists(picture)) << picture;
        std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(picture.c_str()));
        // FromFile can return an object even for a file it could not decode, so the pointer alone
        // proves nothing.
        ASSERT_TRUE(bitmap && bitmap->GetLastStatus() == Gdiplus::Ok) << picture;
        // The key rectangles are checked against the width and height written in the layout. They
        // lie on the real picture only if those numbers match it.
        EXPECT_EQ(static_cast<int>(bitmap->GetWidth()), layout.width) << name;
        EXPECT_EQ(static_cast<int>(bitmap->GetHeight()), layout.height) << name;
    }
}

TEST(ShippedDataTest, NoLayoutOffersAFirmwareToolOrServer) {
    for (const std::wstring& name : layoutNames()) {
        Layout layout = readLayout(name);
        // A layout without a firmware element passes as well, since its three texts stay empty.
        EXPECT_TRUE(layout.firmwareVersion.empty()) << name;
        EXPECT_TRUE(layout.firmwareFile.empty()) << name;
        EXPECT_TRUE(isHarmlessUrl(layout.firmwareUrl)) << name;
    }
}

TEST(ShippedDataTest, TheLightModesUseEveryPartOfTheLightingPage) {
    for (const std::wstring& name : layoutNames()) {
        Layout layout = readLayout(name);
        ASSERT_FALSE(layout.templates.empty()) << name;
        int covered = 0;
        bool verticalOnly = false, musicOnly = false, musicWithBrightness = false, defaultListed = false;
        std::set<int> modes;
        for (const LightTemplate& light : layout.templates) {
            covered |= light.attribute;
            // Needs the bit 0x008 on a mode that lacks 0x004, so 0x00C does not count.
            verticalOnly |= (light.attribute & 0x008) && !(light.attribute & 0x004);
            // Here the whole value is compared: 0x200 alone, and below 0x200 with just 0x001
            // added. A mode with 0x204 sets neither flag.
            musicOnly |= light.attribute == 0x200;
            musicWithBrightness |= light.attribute == 0x201;
            defaultListed |= light.mode == layout.defaultMode;
            // Inserting a mode a second time reports false, which finds duplicates within one
            // layout.
            EXPECT_TRUE(modes.insert(light.mode).second) << name << ": mode " << light.mode << " twice";
            EXPECT_GE(light.name, 401) << name;
            EXPECT_FALSE(languageText(1033, light.name).empty()) << name << ": name " << light.name;
            EXPECT_FALSE(languageText(2052, light.name).empty()) << name << ": name " << light.name;
        }
        // All twelve low bits must occur in at least one mode, and no bit above them may occur in
        // any.
        EXPECT_EQ(covered, 0xFFF) << name;
        EXPECT_TRUE(verticalOnly) << name;
        EXPECT_TRUE(musicOnly) << name;
        EXPECT_TRUE(musicWithBrightness) << name;
        EXPECT_TRUE(defaultListed) << name;
    }
}

bool isKeyCode(int code) { return (code >= 4 && code <= 231) || code == 175; }

TEST(ShippedDataTest, KeysHaveCodesIndexesGridPlacesAndRectanglesOnThePicture) {
    for (const std::wstring& name : layoutNames()) {
        Layout layout = readLayout(name);
        ASSERT_FALSE(layout.keys.empty()) << name;
        EXPECT_LE(layout.rows, 8) << name;
        EXPECT_LE(layout.columns, 32) << name;
        // Made anew for each layout, so codes, indexes and places must be unique within a layout
        // but may return in another.
        std::set<int> codes, indexes;
        std::set<std::pair<int, int>> places;
        for (const LayoutKey& key : layout.keys) {
            std::wstring what = name + L" key " + std::to_wstring(key.code);
            EXPECT_TRUE(isKeyCode(key.code)) << what;
            EXPECT_TRUE(codes.insert(key.code).second) << what << ": code twice";
            // Indexes run from 0 to 109 and may have gaps.
            EXPECT_TRUE(key.keyIndex >= 0 && key.keyIndex <= 109) << what;
            EXPECT_TRUE(indexes.insert(key.keyIndex).second) << what << ": index twice";
            EXPECT_TRUE(key.row >= 0 && key.row < layout.rows && key.column >= 0 && key.column < layout.columns)
                << what;
            EXPECT_TRUE(places.insert({key.row, key.column}).second) << what << ": grid place twice";
            // Right and bottom may equal the picture's size, because they lie just outside the
            // key. The last two conditions refuse an empty rectangle.
            EXPECT_TRUE(key.rect.left >= 0 && key.rect.top >= 0 && key.rect.right <= layout.width &&
                        key.rect.bottom <= layout.height && key.rect.right > key.rect.left &&
                        key.rect.bottom > key.rect.top)
                << what;
        }
        EXPECT_TRUE(codes.count(175)) << name << ": no Fn key";
        for (size_t a = 0; a < layout.keys.size(); ++a) {
            // Starts after a, so each pair is compared once and no key with itself.
            for (size_t b = a + 1; b < layout.keys.size(); ++b) {
                RECT overlap;
                // Keys that only touch do not overlap: if one ends at x = 50 and the next begins
                // there, the shared area is empty and the call returns false.
                EXPECT_FALSE(IntersectRect(&overlap, &layout.keys[a].rect, &layout.keys[b].rect))
                    << name << ": keys " << layout.keys[a].code << " and " << layout.keys[b].code << " overlap";
            }
        }
    }
}

} // namespace
