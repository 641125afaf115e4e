/*
 * Forwards each call to hidapi and returns its result unchanged, on a handle owned until
 * destruction.
 */
#include "HidApiConnection.h"

// No one else may close the handle afterwards, as the destructor does.
HidApiConnection::HidApiConnection(hid_device* device) : device_(device) {}

HidApiConnection::~HidApiConnection() {
    hid_close(device_);
}

int HidApiConnection::Write(const uint8_t* data, size_t length) {
    return hid_write(device_, data, length);
}

int HidApiConnection::SendFeatureReport(const uint8_t* data, size_t length) {
    return hid_send_feature_report(device_, data, length);
}

int HidApiConnection::GetFeatureReport(uint8_t* data, size_t length) {
    return hid_get_feature_report(device_, data, length);
}
