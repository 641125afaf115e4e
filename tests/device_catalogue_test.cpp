// The device catalogue reader: what each config.xml gives the program.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "DeviceCatalogue.h"
#include "FileBytes.h"
#include "TestEnvironment.h"

namespace {

// The static counter gives each file its own name, config1.xml, config2.xml and so on, so a test
// that builds several files does not write one over another. The XML declaration is put in front
// here, so body has to start at the top-level element.
std::wstring WriteConfig(const std::string& body) {
    static int counter = 0;
    const std::wstring folder = TestEnvironment::MakeTempFolder(L"catalogue");
    const std::wstring path = folder + L"config" + std::to_wstring(++counter) + L".xml";
    FileBytes::Write(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body);
    return path;
}

// The attributes go in as raw XML, so a caller must escape them itself, as with &amp; for an
// ampersand. Without modes the element has no children.
std::string Keyboard(const std::string& attributes, const std::string& modes = "") {
    return "<keyboard " + attributes + ">" + modes + "</keyboard>";
}

// The software part comes after device.info on purpose: the reader only searches forward, and
// software placed before the keyboards is not found.
std::string Config(const std::string& keyboards, const std::string& software = "") {
    return "<config><device.info>" + keyboards + "</device.info>" + software + "</config>";
}

// Gives gtest a std::wstring, which EXPECT_EQ compares by content. Two bare wchar_t pointers would
// be compared by address.
std::wstring Text(const CString& text) { return text.GetString(); }

} // namespace

TEST(DeviceCatalogue, AKeyboardWithTwoModesGivesOneKeyboardAndTwoModeRecords) {
    DeviceCatalogue catalogue;
    ASSERT_TRUE(catalogue.Read(WriteConfig(Config(Keyboard(
        R"(name="K1" device_type="201" device_info="k1")",
        R"(<mode value="0" desc="USB" vid="0x1A2B" pid="0x0001" product_name="P0" hid_interface="VID_1A2B&amp;PID_0001"/>)"
        R"(<mode value="2" desc="BT" vid="0x1A2B" pid="0x0002" product_name="P2" hid_interface="X"/>)"))).c_str()));

    // Fatal, because the next line takes element 0 and an empty vector has none.
    ASSERT_EQ(catalogue.keyboards.size(), 1u);
    const DeviceModeInfo& keyboard = catalogue.keyboards[0];
    EXPECT_EQ(Text(keyboard.name), L"K1");
    EXPECT_EQ(keyboard.deviceType, 201);
    EXPECT_EQ(Text(keyboard.deviceInfo), L"k1");
    EXPECT_EQ(keyboard.vid, 0) << "a keyboard record carries no mode fields";
    EXPECT_EQ(keyboard.index, -1);

    ASSERT_EQ(catalogue.modes.size(), 2u);
    const DeviceModeInfo& first = catalogue.modes[0];
    EXPECT_EQ(Text(first.name), L"P0") << "a mode's name is its product name";
    // The mode element has no device_type or device_info of its own; both are taken from the
    // keyboard around it.
    EXPECT_EQ(first.deviceType, 201);
    EXPECT_EQ(Text(first.deviceInfo), L"k1");
    EXPECT_EQ(first.mode, 0);
    EXPECT_EQ(first.vid, 0x1A2B);
    // The text is "0x0001": ids read as hexadecimal, and leading zeros do not matter.
    EXPECT_EQ(first.pid, 1);
    EXPECT_EQ(Text(first.desc), L"USB");
    // The &amp; in the file has become a plain ampersand.
    EXPECT_EQ(Text(first.hidInterface), L"VID_1A2B&PID_0001");
    EXPECT_EQ(first.connected, 0);
    EXPECT_EQ(catalogue.modes[1].mode, 2);
    EXPECT_EQ(catalogue.modes[1].pid, 2);
}

// How one attribute of a mode reads.
struct ModeCase {
    // Also the source of the test's name, so two labels must still differ once their punctuation
    // is replaced by underscores.
    const char* label;
    const char* modeAttributes;
    // Expected from the vid text read in base 16, with or without 0x.
    int vid;
    // Expected from the value text read in base 10; 0 when the attribute is empty or absent.
    int mode;
    const wchar_t* name;
    const wchar_t* desc;
};

class DeviceCatalogueMode : public testing::TestWithParam<ModeCase> {};

// The keyboard has both a name and a product_name here, so a mode that fell back on either of them
// would fail the cases that expect an empty name.
TEST_P(DeviceCatalogueMode, ReadsAsTheCLibraryReadsNumbers) {
    const ModeCase& c = GetParam();
    DeviceCatalogue catalogue;
    ASSERT_TRUE(catalogue.Read(WriteConfig(Config(Keyboard(
        R"(name="K" product_name="ignored" device_type="5" device_info="k")",
        std::string("<mode ") + c.modeAttributes + "/>"))).c_str()));
    ASSERT_EQ(catalogue.modes.size(), 1u);
    EXPECT_EQ(catalogue.modes[0].vid, c.vid);
    EXPECT_EQ(catalogue.modes[0].mode, c.mode);
    EXPECT_EQ(Text(catalogue.modes[0].name), c.name);
    EXPECT_EQ(Text(catalogue.modes[0].desc), c.desc);
}

// Numbers read up to the first character that does not fit. "  -10" skips the blanks, keeps the
// sign and reads 10 in base 16, giving -16; "12G4" stops at G and gives 0x12, which is 18; " +7x"
// gives 7 and "3.9" gives 3. Empty text gives 0 and is no error.
INSTANTIATE_TEST_SUITE_P(
    Attributes, DeviceCatalogueMode,
    testing::Values(ModeCase{"prefixed", R"(vid="0x1A2B" value="1")", 0x1A2B, 1, L"", L""},
                    ModeCase{"bare", R"(vid="1A2B" value="2")", 0x1A2B, 2, L"", L""},
                    ModeCase{"lower", R"(vid="1a2b")", 0x1A2B, 0, L"", L""},
                    ModeCase{"empty", R"(vid="" value="")", 0, 0, L"", L""},
                    ModeCase{"blanks and sign", R"(vid="  -10" value=" +7x")", -16, 7, L"", L""},
                    ModeCase{"stops at a non-digit", R"(vid="12G4" value="3.9")", 0x12, 3, L"", L""},
                    ModeCase{"product name, not the keyboard's", R"(product_name="Pad" desc="D")", 0, 0,
                             L"Pad", L"D"}),
    [](const testing::TestParamInfo<ModeCase>& info) {
        // gtest accepts only letters, digits and underscores in a parameter name, so "stops at a
        // non-digit" becomes stops_at_a_non_digit.
        std::string name;
        // The cast is needed because isalnum is undefined for a negative char.
        for (const char* p = info.param.label; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The first mode fills each field with something other than zero or empty, so a value carried over
// into the bare mode after it would show.
TEST(DeviceCatalogue, EveryModeSetsItsFieldsAnew) {
    DeviceCatalogue catalogue;
    ASSERT_TRUE(catalogue.Read(WriteConfig(Config(Keyboard(
        R"(name="K" device_type="1" device_info="k")",
        R"(<mode value="1" desc="A" vid="10" pid="20" product_name="N" hid_interface="H"/><mode/>)"))).c_str()));
    ASSERT_EQ(catalogue.modes.size(), 2u);
    const DeviceModeInfo& bare = catalogue.modes[1];
    EXPECT_EQ(bare.mode, 0);
    EXPECT_EQ(bare.vid, 0);
    EXPECT_EQ(bare.pid, 0);
    EXPECT_TRUE(bare.desc.IsEmpty());
    EXPECT_TRUE(bare.name.IsEmpty());
    EXPECT_TRUE(bare.hidInterface.IsEmpty());
    EXPECT_EQ(bare.deviceType, 1) << "the keyboard's fields stay";
}

// The unknown elements stand before, between and beside the wanted ones, so the reader has to step
// over them rather than stop. The two keyboards named A both stay: records are not merged by name.
TEST(DeviceCatalogue, KeyboardsAndModesAmongOtherElementsKeepFileOrderAndDuplicates) {
    DeviceCatalogue catalogue;
    ASSERT_TRUE(catalogue.Read(WriteConfig(Config(
        "<other/>" + Keyboard(R"(name="A" device_type="1")", R"(<x/><mode value="1"/><y/><mode value="2"/>)") +
        "<other/>" + Keyboard(R"(name="A" device_type="1")") + Keyboard(R"(name="B" device_type="2")"))).c_str()));
    ASSERT_EQ(catalogue.keyboards.size(), 3u);
    EXPECT_EQ(Text(catalogue.keyboards[1].name), L"A");
    EXPECT_EQ(Text(catalogue.keyboards[2].name), L"B");
    ASSERT_EQ(catalogue.modes.size(), 2u);
    EXPECT_EQ(catalogue.modes[1].mode, 2);
}

TEST(DeviceCatalogue, SoftwareGivesVersionAddressesAndNotice) {
    DeviceCatalogue catalogue;
    ASSERT_TRUE(catalogue.Read(WriteConfig(Config(
        "", R"(<software name="N" version="2.3.4"><website url="w"/><store url="s"/><upgrade url="u"/>)"
            R"(<copyright info="c"/></software>)")).c_str()));
    // Fatal, because the next line dereferences the optional, which is undefined when it is empty.
    ASSERT_TRUE(catalogue.softwareVersion);
    EXPECT_EQ(Text(*catalogue.softwareVersion), L"2.3.4");
    // The dash stands for an absent value, so a missing element fails the comparison with a
    // readable message and is not mistaken for an empty url.
    EXPECT_EQ(Text(catalogue.websiteUrl.value_or(L"-")), L"w");
    EXPECT_EQ(Text(catalogue.storeUrl.value_or(L"-")), L"s");
    EXPECT_EQ(Text(catalogue.upgradeUrl.value_or(L"-")), L"u");
    EXPECT_EQ(Text(catalogue.notice.value_or(L"-")), L"c");
}

TEST(DeviceCatalogue, SearchesNeverGoBack) {
    // upgrade before website is passed over; the missing store leaves the
    // search where it was, so copyright is still found.
    DeviceCatalogue catalogue;
    ASSERT_TRUE(catalogue.Read(WriteConfig(Config(
        "", R"(<software version="1"><upgrade url="u"/><website url="w"/><copyright info="c"/></software>)")).c_str()));
    EXPECT_EQ(Text(catalogue.websiteUrl.value_or(L"-")), L"w");
    EXPECT_FALSE(catalogue.storeUrl);
    EXPECT_FALSE(catalogue.upgradeUrl);
    EXPECT_EQ(Text(catalogue.notice.value_or(L"-")), L"c");
}

// A misplaced software element is not an error: Read still succeeds and the keyboard is loaded,
// while the optional values stay unset.
TEST(DeviceCatalogue, SoftwareBeforeTheKeyboardsIsNotSeen) {
    DeviceCatalogue catalogue;
    ASSERT_TRUE(catalogue.Read(WriteConfig(
        R"(<config><software version="9"><website url="w"/></software><device.info>)" +
        Keyboard(R"(name="K" device_type="201")") + "</device.info></config>").c_str()));
    EXPECT_EQ(catalogue.keyboards.size(), 1u);
    EXPECT_FALSE(catalogue.softwareVersion);
    EXPECT_FALSE(catalogue.websiteUrl);
}

TEST(DeviceCatalogue, ABadFileLoadsNothing) {
    // In order: text after the closed root, a root with the wrong name, a file cut off inside
    // config, and a path where no file was written.
    const std::wstring cases[] = {
        WriteConfig(Config(Keyboard(R"(name="K")")) + "<config/>"), // two top-level elements
        WriteConfig("<catalogue>" + Keyboard(R"(name="K")") + "</catalogue>"),
        WriteConfig("<config><device.info>" + Keyboard(R"(name="K")")), // not closed
        TestEnvironment::MakeTempFolder(L"catalogue") + L"missing.xml",
    };
    for (const std::wstring& path : cases) {
        DeviceCatalogue catalogue;
        // Read starts with one record in each list, so finding them empty afterwards shows that a
        // failed read also drops what was there before.
        catalogue.keyboards.push_back(DeviceModeInfo{});
        catalogue.modes.push_back(DeviceModeInfo{});
        EXPECT_FALSE(catalogue.Read(path.c_str()));
        EXPECT_TRUE(catalogue.keyboards.empty());
        EXPECT_TRUE(catalogue.modes.empty());
        EXPECT_FALSE(catalogue.softwareVersion);
    }
}

TEST(DeviceCatalogue, TheShippedCatalogueListsBothKeyboards) {
    DeviceCatalogue catalogue;
    // This reads the real data file, so a change to its keyboards, modes or version has to be made
    // in the expectations below too.
    ASSERT_TRUE(catalogue.Read((TestEnvironment::SourceFolder() + L"data\\config.xml").c_str()));
    ASSERT_EQ(catalogue.keyboards.size(), 2u);
    EXPECT_EQ(catalogue.keyboards[0].deviceType, 201);
    EXPECT_EQ(catalogue.modes.size(), 4u);
    EXPECT_EQ(Text(catalogue.softwareVersion.value_or(L"")), L"1.0.1");
}
