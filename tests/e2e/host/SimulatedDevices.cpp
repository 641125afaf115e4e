// The devices of a Kestrel run on a machine that has none (Wine has neither
// the virtual HID device nor the filter driver, and no keyboard): holds them
// for the end-to-end build running under the device name given, with the
// full-size keyboard plugged in, until it is ended.
#include <windows.h>

#include <cstdio>
#include <string>

#include "DeviceHarness.h"
#include "FakeHidBackend.h"
#include "FakePadsim.h"

namespace {

constexpr uint16_t kVendor = 0xDEED;
constexpr uint16_t kFullSize = 0x0720;

void plugKeyboard(FakeHidBackend& hid) {
    for (int interfaceNumber : {2, 3}) {
        hid.AddInterface(FakeHidBackend::VendorInterface(
            kVendor, kFullSize, FakeHidBackend::MakePath(kVendor, kFullSize, interfaceNumber, 1)));
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 || !*argv[1]) {
        std::fprintf(stderr, "usage: SimulatedDevices <device name>\n");
        return 2;
    }
    DeviceHarness devices(argv[1]);
    devices.Padsim().AddCollection(FakePadsim::Genuine());
    plugKeyboard(devices.Hid());
    std::printf("Simulated devices for \"%ls\": the virtual HID device, the filter driver and a Vantor QK720.\n",
                argv[1]);
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
