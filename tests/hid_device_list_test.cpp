/*
 * Runs HidDeviceList against a fake HID system that counts opens, handles and reports, so no
 * hardware is needed. A test fills the table of supported devices, adds interfaces to the fake and
 * connects; the scan then opens matching interfaces and turns them into records or into the
 * separate aux collection. Records are filtered by the current type, and the current device is
 * picked from them and cached until it is forgotten. Tests that need several setups build a fresh
 * fake and list for each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHidBackend.h"
#include "HidDeviceList.h"

namespace {

using Kind = FakeHidBackend::ReportKind;

constexpr uint16_t Vid = 0x258A;
constexpr uint16_t WiredPid = 0x0049;
constexpr uint16_t DonglePid = 0x004A;
constexpr uint16_t BluetoothPid = 0x004B;

// Shares one fake between the list and the test, so the test can change the system behind the
// list's back and count what the list did to it.
class HidDeviceListTest : public ::testing::Test {
protected:
    // Adds one catalogue entry. An empty product name accepts any product with these ids; the type
    // and mode given here are what the records later carry.
    void Support(int vid, int pid, int deviceType, int mode, const wchar_t* productName = L"") {
        SupportedDevice entry;
        entry.vid = vid;
        entry.pid = pid;
        entry.productName = productName;
        entry.deviceType = deviceType;
        entry.mode = mode;
        entry.hidInterface = L"VID_258A";
        list.AddSupportedDevice(entry);
    }

    // A vendor collection without an interface number in its path.
    std::string AddVendor(uint16_t pid, int collection, const wchar_t* product = L"") {
        // -1 leaves the interface number out of the path. That matters because interface 3 is
        // treated as the aux collection and would give no record.
        std::string path = FakeHidBackend::MakePath(Vid, pid, -1, collection);
        fake->AddInterface(FakeHidBackend::VendorInterface(Vid, pid, path, product));
        return path;
    }

    // What the connection code does on every (re)connection.
    void Connect(int currentType = 0) {
        // Closes the handles of the previous scan before new ones are opened, so repeated calls do
        // not add up.
        list.CloseAll();
        list.Scan();
        list.SetOpened(true);
        list.SetCurrentType(currentType);
        // Without this the device cached under the earlier type would go on being used;
        // TheCurrentDeviceIsKeptUntilForgotten shows that a change of type alone does not replace
        // it.
        list.ForgetCurrentDevice();
    }

    // Sees what the current type lets through: with the default type 0 of Connect that is each
    // record, with another type just the matching ones. The pointers belong to the list and do not
    // outlive the next CloseAll.
    std::vector<HidDeviceRecord*> Records() {
        std::vector<HidDeviceRecord*> records;
        list.GetDevices(records);
        return records;
    }

    // The interface the next output report reaches, "" when none does.
    std::string CurrentPath(FakeHidBackend* system = nullptr) {
        if (!system) system = fake.get();
        // Reports of earlier writes are dropped, so the last one left must come from the write
        // below.
        system->ClearReports();
        // 65 bytes are a leading report number, 0 here, and 64 bytes of data.
        uint8_t report[65] = {0, 0x42};
        if (!list.WriteOutputReport(report) || system->Reports().empty()) return "";
        return system->Reports().back().path;
    }

    // Declared before list, which is built from it. The test keeps its own reference, so the
    // counters can still be read after the list has let go of the backend.
    std::shared_ptr<FakeHidBackend> fake = FakeHidBackend::Create();
    HidDeviceList list{fake};
};

TEST_F(HidDeviceListTest, ScanKeepsVendorCollectionsOfSupportedKeyboardsOnly) {
    Support(Vid, WiredPid, 201, 0);
    const std::string vendor = AddVendor(WiredPid, 2, L"Kestrel K1");
    // Same keyboard, but with the generic desktop page and the keyboard usage, the collection that
    // carries the key presses.
    FakeHidBackend::Interface keys = FakeHidBackend::VendorInterface(Vid, WiredPid, FakeHidBackend::MakePath(Vid, WiredPid, 0, 1));
    keys.usagePage = 0x01;
    keys.usage = 0x06;
    fake->AddInterface(keys);
    // Keeps the page of a vendor collection and changes just the usage, so a check of the page
    // alone would let it through.
    FakeHidBackend::Interface wrongUsage = FakeHidBackend::VendorInterface(Vid, WiredPid, FakeHidBackend::MakePath(Vid, WiredPid, 1, 3));
    wrongUsage.usage = 2;
    fake->AddInterface(wrongUsage);
    // A vendor collection whose ids are not in the table, so it must be dropped by its ids before
    // it is opened.
    const std::string foreign = FakeHidBackend::MakePath(0x046D, 0xC52B, -1, 1);
    fake->AddInterface(FakeHidBackend::VendorInterface(0x046D, 0xC52B, foreign));

    Connect();

    std::vector<HidDeviceRecord*> records = Records();
    // Four interfaces go in and one record comes out.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->path, vendor);  // as enumerated, not upper-cased
    // The other collections of the keyboard were opened and closed again;
    // another maker's device was never opened.
    EXPECT_EQ(fake->OpenCalls(keys.path), 1);
    EXPECT_EQ(fake->OpenHandles(keys.path), 0);
    EXPECT_EQ(fake->OpenCalls(wrongUsage.path), 1);
    EXPECT_EQ(fake->OpenHandles(wrongUsage.path), 0);
    EXPECT_EQ(fake->OpenCalls(foreign), 0);
    // The accepted collection stays open: its record holds the one handle, which later writes use.
    EXPECT_EQ(fake->OpenHandles(vendor), 1);
}

TEST_F(HidDeviceListTest, RecordsCarryTheInterfaceAndItsCatalogueEntry) {
    Support(Vid, WiredPid, 201, 0);
    Support(Vid, DonglePid, 202, 1);
    Support(Vid, DonglePid, 203, 2);  // a second entry for the same ids is never consulted
    FakeHidBackend::Interface wired = FakeHidBackend::VendorInterface(Vid, WiredPid, FakeHidBackend::MakePath(Vid, WiredPid, 1, 2), L"Kestrel K1");
    wired.releaseNumber = 0x0105;
    fake->AddInterface(wired);
    const std::string dongle = AddVendor(DonglePid, 1, L"Kestrel 2.4G");

    Connect();

    std::vector<HidDeviceRecord*> records = Records();
    ASSERT_EQ(records.size(), 2u);
    // The index is the position among the records, in the order the interfaces were added.
    EXPECT_EQ(records[0]->index, 0);
    EXPECT_EQ(records[0]->vid, Vid);
    EXPECT_EQ(records[0]->pid, WiredPid);
    EXPECT_EQ(records[0]->path, wired.path);
    EXPECT_STREQ(records[0]->productString, L"Kestrel K1");
    // Taken from the interface, like the path and the product string; the type and mode below come
    // from the catalogue.
    EXPECT_EQ(records[0]->release, 0x0105);
    EXPECT_EQ(records[0]->deviceType, 201);
    EXPECT_EQ(records[0]->mode, 0);
    EXPECT_TRUE(records[0]->modeZero);
    EXPECT_NE(records[0]->device, nullptr);
    EXPECT_EQ(records[1]->index, 1);
    EXPECT_EQ(records[1]->path, dongle);
    // 202 and not 203: the first entry with the ids decides.
    EXPECT_EQ(records[1]->deviceType, 202);
    EXPECT_EQ(records[1]->mode, 1);
    // Follows from the mode: true for the wired record with mode 0, false here with mode 1.
    EXPECT_FALSE(records[1]->modeZero);
}

TEST_F(HidDeviceListTest, InterfaceThreeBecomesTheAuxCollection) {
    Support(Vid, WiredPid, 201, 0);
    const std::string first = FakeHidBackend::MakePath(Vid, WiredPid, 3, 1);  // "&mi_03" in lower case
    const std::string last = FakeHidBackend::MakePath(Vid, WiredPid, 3, 2);
    fake->AddInterface(FakeHidBackend::VendorInterface(Vid, WiredPid, first));
    fake->AddInterface(FakeHidBackend::VendorInterface(Vid, WiredPid, last));

    // 201 is the type of the catalogue entry, so a missing current device cannot be explained by
    // the type filter.
    Connect(201);

    // Only interface 3: no record, no current device, but the aux
    // collection (the last one found) takes reports.
    std::vector<HidDeviceRecord*> records;
    EXPECT_FALSE(list.GetDevices(records));
    EXPECT_EQ(list.CurrentDevice(), nullptr);
    // The second aux collection replaced the first, and the first handle was closed rather than
    // leaked.
    EXPECT_EQ(fake->OpenHandles(first), 0);
    EXPECT_EQ(fake->OpenHandles(last), 1);
    uint8_t report[65] = {0, 0xF1};
    // The same report is refused on the normal way and accepted on the aux way; the normal way
    // does not fall back to the aux collection.
    EXPECT_FALSE(list.WriteOutputReport(report));
    EXPECT_TRUE(list.WriteAuxOutputReport(report));
    ASSERT_EQ(fake->Reports().size(), 1u);
    EXPECT_EQ(fake->Reports()[0].path, last);
}

TEST_F(HidDeviceListTest, AnInterfaceThatCannotBeOpenedIsSkipped) {
    Support(Vid, WiredPid, 201, 0);
    const std::string busy = AddVendor(WiredPid, 1);
    const std::string free = AddVendor(WiredPid, 2);
    // Makes opening this path fail, like a device that another program holds.
    fake->FailOpen(busy);

    Connect();

    std::vector<HidDeviceRecord*> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->path, free);
    // The skipped interface uses up no index, so the one behind it is number 0.
    EXPECT_EQ(records[0]->index, 0);
}

// One pairing of a catalogue name with the name an interface reports, and whether the two match.
struct ProductNameCase {
    const wchar_t* catalogueName;
    const wchar_t* interfaceProduct;
    bool supported;
};

TEST_F(HidDeviceListTest, CatalogueProductNamesMatchExactlyAndEmptyMatchesAll) {
    const ProductNameCase cases[] = {
        {L"", L"", true},
        {L"", L"Kestrel K1", true},
        {L"Kestrel K1", L"Kestrel K1", true},
        {L"Kestrel K1", L"", false},
        {L"Kestrel K1", L"kestrel k1", false},
        {L"Kestrel K1", L"Kestrel K1 Pro", false},
    };
    for (const ProductNameCase& c : cases) {
        // A new fake and list per case, because entries added to a shared table would also match
        // in the later cases.
        auto caseFake = FakeHidBackend::Create();
        HidDeviceList caseList(caseFake);
        SupportedDevice entry;
        entry.vid = Vid;
        entry.pid = WiredPid;
        entry.productName = c.catalogueName;
        entry.deviceType = 201;
        caseList.AddSupportedDevice(entry);
        caseFake->AddInterface(FakeHidBackend::VendorInterface(Vid, WiredPid, FakeHidBackend::MakePath(Vid, WiredPid, -1, 1),
                                                               c.interfaceProduct));
        caseList.Scan();
        std::vector<HidDeviceRecord*> records;
        // The pointer difference is the row number, which tells a failing case from the others.
        EXPECT_EQ(caseList.GetDevices(records), c.supported) << "case " << (&c - cases);
        // The direct question must agree with what the scan did with the same ids and name.
        EXPECT_EQ(caseList.IsSupported(Vid, WiredPid, c.interfaceProduct), c.supported);
        // The right name does not help when the product id is not in the table, not even where the
        // name is empty.
        EXPECT_FALSE(caseList.IsSupported(Vid, DonglePid, c.interfaceProduct));
    }
}

TEST_F(HidDeviceListTest, SupportedModeAndTypeComeFromTheFirstMatchingEntry) {
    Support(Vid, WiredPid, 201, 0, L"Kestrel K1");
    Support(Vid, WiredPid, 250, 2, L"Other");
    Support(Vid, DonglePid, 202, 1);
    // Both lookups take ids without a name, so the second entry, 250 with mode 2, cannot be
    // reached through them.
    EXPECT_EQ(list.SupportedType(Vid, WiredPid), 201);
    EXPECT_EQ(list.SupportedMode(Vid, WiredPid), 0);
    EXPECT_EQ(list.SupportedType(Vid, DonglePid), 202);
    EXPECT_EQ(list.SupportedMode(Vid, DonglePid), 1);
    EXPECT_EQ(list.SupportedType(Vid, BluetoothPid), 0);
    // 0 is returned for unknown ids as well as for a real mode 0, so the mode alone does not tell
    // whether a device is supported.
    EXPECT_EQ(list.SupportedMode(Vid, BluetoothPid), 0);
    // An interface matching only the second entry's name still gets the
    // first entry's type and mode.
    AddVendor(WiredPid, 1, L"Other");
    Connect();
    ASSERT_EQ(Records().size(), 1u);
    // "Other" is accepted thanks to the second entry, yet the record carries 201 and not 250:
    // matching and filling in the type are separate lookups.
    EXPECT_EQ(Records()[0]->deviceType, 201);
}

// The search stops at the first record with the ids and the mode and compares the name there. It
// returns that record's index, or -1.
TEST_F(HidDeviceListTest, FindDeviceLooksAtTheFirstRecordWithTheIdsAndMode) {
    Support(Vid, WiredPid, 201, 0);
    Support(Vid, DonglePid, 201, 1);
    AddVendor(WiredPid, 1, L"Kestrel K1");
    AddVendor(DonglePid, 1, L"Receiver");
    AddVendor(DonglePid, 2, L"Kestrel K1");
    Connect();

    // An empty name skips the comparison.
    EXPECT_EQ(list.FindDevice(Vid, WiredPid, L"", 0), 0);
    EXPECT_EQ(list.FindDevice(Vid, WiredPid, L"Kestrel K1", 0), 0);
    EXPECT_EQ(list.FindDevice(Vid, WiredPid, L"Kestrel K2", 0), -1);
    // The ids fit, but the record has mode 0, so the mode is part of the search.
    EXPECT_EQ(list.FindDevice(Vid, WiredPid, L"", 1), -1);
    EXPECT_EQ(list.FindDevice(Vid, BluetoothPid, L"", 0), -1);
    EXPECT_EQ(list.FindDevice(Vid, DonglePid, L"Receiver", 1), 1);
    // The second dongle record carries the name, but only the first is looked at.
    EXPECT_EQ(list.FindDevice(Vid, DonglePid, L"Kestrel K1", 1), -1);
}

TEST_F(HidDeviceListTest, GetDevicesFiltersByTheCurrentType) {
    Support(Vid, WiredPid, 201, 0);
    Support(Vid, DonglePid, 100, 1);
    AddVendor(WiredPid, 1);
    AddVendor(DonglePid, 1);
    Connect();

    std::vector<HidDeviceRecord*> records;
    ASSERT_TRUE(list.GetDevices(records));
    // Type 0 does not filter here, although no record has that type.
    EXPECT_EQ(records.size(), 2u);
    list.SetCurrentType(100);
    ASSERT_TRUE(list.GetDevices(records));
    // The vector still held two pointers from the call before, so GetDevices empties it before
    // filling it.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->pid, DonglePid);
    list.SetCurrentType(300);
    EXPECT_TRUE(list.GetDevices(records));  // there are records, just none of this type
    EXPECT_TRUE(records.empty());
    list.CloseAll();
    // False means that there are no records at all, which a caller must keep apart from an empty
    // result for the current type.
    EXPECT_FALSE(list.GetDevices(records));
}

// recordModes lists the modes of the connected interfaces in the order they are added; the other
// two are the expected answers.
struct ModeCase {
    std::vector<int> recordModes;
    int connectionMode;
    int currentDeviceMode;  // -1: none
};

// Checks two choices that look alike but rank differently. Mode 0 wins in both; without it the
// connection mode takes 2 before 1, while the current device takes 1 before 2.
TEST_F(HidDeviceListTest, ModePreferences) {
    const ModeCase cases[] = {
        {{0, 1, 2}, 0, 0},
        {{2, 1, 0}, 0, 0},
        {{2, 1}, 2, 1},  // the connection mode prefers 2, the current device 1
        {{1}, 1, 1},
        {{2}, 2, 2},
        {{}, -1, -1},
    };
    // Indexed by mode: the ids serve as the link from an interface to the catalogue entry with
    // that mode.
    const uint16_t pids[] = {WiredPid, DonglePid, BluetoothPid};
    for (const ModeCase& c : cases) {
        auto caseFake = FakeHidBackend::Create();
        HidDeviceList caseList(caseFake);
        for (int mode = 0; mode < 3; ++mode) {
            SupportedDevice entry;
            entry.vid = Vid;
            entry.pid = pids[mode];
            entry.deviceType = 201;
            entry.mode = mode;
            caseList.AddSupportedDevice(entry);
        }
        // A keyboard of another type in mode 0 never counts for type 201.
        SupportedDevice other;
        other.vid = 0x1234;
        other.pid = 0x5678;
        other.deviceType = 100;
        caseList.AddSupportedDevice(other);
        // Present in each case, the empty one included, where the expected -1 shows that this mode
        // 0 keyboard of type 100 was left out.
        caseFake->AddInterface(FakeHidBackend::VendorInterface(0x1234, 0x5678, FakeHidBackend::MakePath(0x1234, 0x5678, -1, 1)));
        for (int mode : c.recordModes)
            caseFake->AddInterface(FakeHidBackend::VendorInterface(Vid, pids[mode], FakeHidBackend::MakePath(Vid, pids[mode], -1, 1)));
        caseList.Scan();
        caseList.SetOpened(true);
        caseList.SetCurrentType(201);

        EXPECT_EQ(caseList.GetConnectionMode(), c.connectionMode) << "case " << (&c - cases);
        HidConnection* current = caseList.CurrentDevice();
        // Stays null for -1, so the comparison below then demands that there is no current device.
        HidConnection* expected = nullptr;
        std::vector<HidDeviceRecord*> records;
        caseList.GetDevices(records);
        for (HidDeviceRecord* record : records) {
            // A case lists a mode at most once, so one record at most can match.
            if (record->mode == c.currentDeviceMode) expected = record->device.get();
        }
        EXPECT_EQ(current, expected) << "case " << (&c - cases);
    }
}

TEST_F(HidDeviceListTest, TheCurrentDeviceIsKeptUntilForgotten) {
    Support(Vid, WiredPid, 201, 0);
    Support(Vid, DonglePid, 100, 1);
    const std::string wired = AddVendor(WiredPid, 1);
    const std::string dongle = AddVendor(DonglePid, 1);
    Connect(201);
    // Found by writing a report and looking at where it arrived, which checks the device really
    // used and not just a pointer.
    EXPECT_EQ(CurrentPath(), wired);
    list.SetCurrentType(100);
    EXPECT_EQ(CurrentPath(), wired);  // still cached
    list.ForgetCurrentDevice();
    EXPECT_EQ(CurrentPath(), dongle);
    // GetDevices treats type 0 as no filter, but the choice of the current device does not: it
    // compares the type itself and finds nothing.
    list.SetCurrentType(0);           // type 0 matches no record's type here
    list.ForgetCurrentDevice();
    EXPECT_EQ(list.CurrentDevice(), nullptr);
}

TEST_F(HidDeviceListTest, CloseAllClosesEveryCollectionAndStopsTheTransports) {
    Support(Vid, WiredPid, 201, 0);
    const std::string vendor = AddVendor(WiredPid, 1);
    const std::string aux = FakeHidBackend::MakePath(Vid, WiredPid, 3, 1);
    fake->AddInterface(FakeHidBackend::VendorInterface(Vid, WiredPid, aux));
    Connect(201);
    // Makes sure a device is cached first; otherwise the null after CloseAll would prove nothing.
    ASSERT_NE(list.CurrentDevice(), nullptr);

    list.CloseAll();

    EXPECT_FALSE(list.IsOpened());
    EXPECT_EQ(fake->OpenHandles(vendor), 0);
    EXPECT_EQ(fake->OpenHandles(aux), 0);
    // The cache must go together with the records, because the connection it points to belongs to
    // one of them.
    EXPECT_EQ(list.CurrentDevice(), nullptr);
    uint8_t report[65] = {};
    EXPECT_FALSE(list.WriteOutputReport(report));
    EXPECT_FALSE(list.WriteAuxOutputReport(report));
    // The failed writes must not have reached the fake at all, neither on the closed record nor on
    // the aux collection.
    EXPECT_TRUE(fake->Reports().empty());
}

TEST_F(HidDeviceListTest, ARescanAfterUnpluggingFindsNothingAndTheOldHandleFails) {
    Support(Vid, WiredPid, 201, 0);
    const std::string vendor = AddVendor(WiredPid, 1);
    Connect(201);
    uint8_t report[65] = {0, 0x01};
    // Shows that the handle worked before the interface is taken away, so the next failure comes
    // from the unplugging.
    ASSERT_TRUE(list.WriteOutputReport(report));

    fake->RemoveInterface(vendor);
    EXPECT_FALSE(list.WriteOutputReport(report));  // the handle is dead, the retry too

    Connect(201);
    std::vector<HidDeviceRecord*> records;
    EXPECT_FALSE(list.GetDevices(records));
    // Connect closes the dead handle too; a device that is gone must not leave one behind.
    EXPECT_EQ(fake->OpenHandles(vendor), 0);
}

TEST_F(HidDeviceListTest, AFailedInitialisationShowsNoKeyboardsAndALaterScanTriesAgain) {
    auto failing = FakeHidBackend::Create();
    // The next two attempts fail: the one in the constructor and the one in the first Scan.
    failing->FailInitialisations(2);
    const std::string vendor = FakeHidBackend::MakePath(Vid, WiredPid, -1, 1);
    failing->AddInterface(FakeHidBackend::VendorInterface(Vid, WiredPid, vendor));
    {
        HidDeviceList coldList(failing);
        SupportedDevice entry;
        entry.vid = Vid;
        entry.pid = WiredPid;
        entry.deviceType = 201;
        coldList.AddSupportedDevice(entry);
        // The constructor has already tried once. Its failure is not fatal: the list can be filled
        // and used.
        EXPECT_EQ(failing->InitialiseCalls(), 1);

        coldList.Scan();  // the second attempt fails too
        std::vector<HidDeviceRecord*> records;
        EXPECT_FALSE(coldList.GetDevices(records));
        // Without a working backend the scan must not touch the interfaces.
        EXPECT_EQ(failing->OpenCalls(vendor), 0);
        EXPECT_EQ(failing->InitialiseCalls(), 2);

        coldList.Scan();  // the third succeeds
        EXPECT_TRUE(coldList.GetDevices(records));
        EXPECT_EQ(failing->InitialiseCalls(), 3);
        coldList.Scan();  // no further initialisation once it worked
        EXPECT_EQ(failing->InitialiseCalls(), 3);
    }
    // Read after the inner block, when the list has been destroyed. Two failed attempts and one
    // good one need a single shutdown.
    EXPECT_EQ(failing->ShutdownCalls(), 1);
    EXPECT_EQ(failing->OpenHandles(vendor), 0);
}

TEST_F(HidDeviceListTest, UseBackendClosesTheOldSystemAndScansTheNewOne) {
    Support(Vid, WiredPid, 201, 0);
    const std::string vendor = AddVendor(WiredPid, 1);
    Connect(201);
    ASSERT_EQ(fake->OpenHandles(vendor), 1);

    auto other = FakeHidBackend::Create();
    // Collection 7 gives this interface a path of its own, so the two systems cannot be mistaken
    // for each other.
    const std::string otherVendor = FakeHidBackend::MakePath(Vid, WiredPid, -1, 7);
    other->AddInterface(FakeHidBackend::VendorInterface(Vid, WiredPid, otherVendor));
    list.UseBackend(other);

    // Checked before the next Connect, so UseBackend itself must have closed the handle. The old
    // system is shut down although the test still holds a reference to it.
    EXPECT_EQ(fake->OpenHandles(vendor), 0);
    EXPECT_EQ(fake->ShutdownCalls(), 1);
    Connect(201);  // the supported table was kept
    EXPECT_EQ(CurrentPath(other.get()), otherVendor);
    // CurrentPath clears the reports of the new system alone, so a report that had gone to the old
    // one would still be found here.
    EXPECT_TRUE(fake->Reports().empty());
}

} // namespace
