/*
 * Maps the HidBackend calls onto hidapi and turns its C list and handles into C++ objects that own
 * their data.
 */
#include "HidApiBackend.h"

#include <hidapi/hidapi.h>

#include "HidApiConnection.h"

bool HidApiBackend::Initialise() {
    // On failure hidapi releases the libraries it had loaded itself, and
    // tries again at its next enumeration or open.
    return hid_init() == 0;
}

void HidApiBackend::Shutdown() {
    hid_exit();
}

std::vector<HidInterfaceInfo> HidApiBackend::Enumerate() {
    std::vector<HidInterfaceInfo> interfaces;
    // Two zeros match every vendor and product. A null list, from a failure or when nothing is
    // found, gives an empty vector.
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* entry = list; entry; entry = entry->next) {
        HidInterfaceInfo info;
        // Strings may be null in hidapi's entries; they are copied because the list is freed
        // below.
        info.path = entry->path ? entry->path : "";
        info.vendorId = entry->vendor_id;
        info.productId = entry->product_id;
        info.productString = entry->product_string ? entry->product_string : L"";
        info.releaseNumber = entry->release_number;
        info.usagePage = entry->usage_page;
        info.usage = entry->usage;
        interfaces.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    return interfaces;
}

std::unique_ptr<HidConnection> HidApiBackend::Open(const std::string& path) {
    hid_device* device = hid_open_path(path.c_str());
    if (!device) return nullptr;
    // The connection takes over the handle and closes it.
    return std::make_unique<HidApiConnection>(device);
}
