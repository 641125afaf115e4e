/*
 * Runs HidDeviceList over the real hidapi library on whatever machine executes the tests, and
 * checks that a list without a matching keyboard finds nothing and refuses to send. The first two
 * tests initialise hidapi beforehand and skip themselves where that fails. The last one works on
 * the process-wide list, which goes from hidapi to a FakeHidBackend and back again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeHidBackend.h"
#include "HidApiBackend.h"
#include "HidDeviceList.h"

namespace {

SupportedDevice AnyKeyboard() {
    SupportedDevice entry;
    entry.vid = 0x258A;
    entry.pid = 0x0049;
    entry.deviceType = 201;
    return entry;
}

// Failed calls must also leave their outputs alone: records stays empty and version keeps its
// initial -1.
void ExpectNoKeyboard(HidDeviceList& list) {
    std::vector<HidDeviceRecord*> records;
    EXPECT_FALSE(list.GetDevices(records));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(list.CurrentDevice(), nullptr);
    EXPECT_EQ(list.GetConnectionMode(), -1);
    uint8_t report[65] = {0, 1};
    EXPECT_FALSE(list.WriteOutputReport(report));
    EXPECT_FALSE(list.WriteAuxOutputReport(report));
    int version = -1;
    EXPECT_FALSE(list.GetFirmwareVersion(version));
    EXPECT_EQ(version, -1);
}

// Under Wine hidapi cannot initialise (cfgmgr32 lacks a function it needs):
// nothing of it can then be seen working or failing.
constexpr const char* kNoHidapi = "hidapi cannot initialise on this system (under Wine cfgmgr32.dll lacks "
                                  "CM_Get_Device_Interface_PropertyW)";

// Shutdown balances the successful Initialise, so the probe holds nothing when the test goes on to
// build its own backend.
bool HidapiInitialises() {
    HidApiBackend backend;
    if (!backend.Initialise()) return false;
    backend.Shutdown();
    return true;
}

// On a Windows machine without this keyboard hidapi finds none, and scanning
// again is harmless.
TEST(HidApiTest, TheRealSystemWithoutTheKeyboardShowsNone) {
    if (!HidapiInitialises()) GTEST_SKIP() << kNoHidapi;
    HidDeviceList list(std::make_shared<HidApiBackend>());
    list.AddSupportedDevice(AnyKeyboard());
    for (int attempt = 0; attempt < 3; ++attempt) {
        list.CloseAll();
        list.Scan();
        list.SetOpened(true);
        list.SetCurrentType(201);
        list.ForgetCurrentDevice();
        ExpectNoKeyboard(list);
    }
}

TEST(HidApiTest, TheEnumerationListsInterfacesWithTheirPaths) {
    HidApiBackend backend;
    if (!backend.Initialise()) GTEST_SKIP() << kNoHidapi;
    // An empty enumeration passes too, since a machine may have no HID interfaces to list.
    for (const HidInterfaceInfo& info : backend.Enumerate()) EXPECT_FALSE(info.path.empty());
    backend.Shutdown();
}

TEST(HidApiTest, TheProcessWideListRunsOverHidapiUntilGivenASimulatedKeyboard) {
    HidDeviceList& list = HidDeviceList::Instance();
    EXPECT_EQ(&list, &HidDeviceList::Instance());
    list.AddSupportedDevice(AnyKeyboard());
    list.Scan();
    list.SetOpened(true);
    list.SetCurrentType(201);
    ExpectNoKeyboard(list);

    auto fake = FakeHidBackend::Create();
    const std::string path = FakeHidBackend::MakePath(0x258A, 0x0049, 1, 2);
    fake->AddInterface(FakeHidBackend::VendorInterface(0x258A, 0x0049, path));
    list.UseBackend(fake);
    list.Scan();
    list.SetOpened(true);
    list.SetCurrentType(201);
    uint8_t report[65] = {0, 0x0A};
    EXPECT_TRUE(list.WriteOutputReport(report));
    ASSERT_EQ(fake->Reports().size(), 1u);
    EXPECT_EQ(fake->Reports()[0].path, path);
    // The list outlives this test, so the fake is replaced before the test ends. Swapping the
    // backend has to close the handle opened through the old one, hence the count of 0.
    list.UseBackend(std::make_shared<HidApiBackend>());
    EXPECT_EQ(fake->OpenHandles(path), 0);
}

} // namespace
