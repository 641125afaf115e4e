/*
 * Forwards each HID operation over a HarnessClient link to the test process and turns the reply
 * back into the interface's return values. Requests are written field by field with MessageWriter,
 * and replies must be read in exactly the order the other side wrote them. Open hands out a
 * connection that keeps just an id and a reference to the link, so the link must outlive both the
 * backend and its connections. A failed call comes back as false, an empty list, null or -1.
 */
#include "RemoteHidBackend.h"

#include <algorithm>
#include <cstring>

namespace {

// One collection opened in the test process, known there by its id.
class RemoteHidConnection : public HidConnection {
public:
    RemoteHidConnection(HarnessClient& link, uint32_t id) : link_(link), id_(id) {}
    // Releases the id in the test process. The result of the call is ignored, as a destructor has
    // nobody to report it to.
    ~RemoteHidConnection() override {
        std::vector<uint8_t> reply;
        link_.Call(HarnessCall::HidClose, MessageWriter().U32(id_).Take(), reply);
    }
    // A copy would share the id, and the two destructors would each send HidClose for it.
    RemoteHidConnection(const RemoteHidConnection&) = delete;
    RemoteHidConnection& operator=(const RemoteHidConnection&) = delete;

    int Write(const uint8_t* data, size_t length) override { return send(HarnessCall::HidWrite, data, length); }
    int SendFeatureReport(const uint8_t* data, size_t length) override {
        return send(HarnessCall::HidSendFeature, data, length);
    }
    int GetFeatureReport(uint8_t* data, size_t length) override {
        std::vector<uint8_t> reply;
        // The buffer is input as well as output: its present bytes go out with the request, so all
        // length bytes must be readable.
        if (!link_.Call(HarnessCall::HidGetFeature, MessageWriter().U32(id_).Bytes(data, length).Take(), reply))
            return -1;
        MessageReader answer(reply);
        const int result = static_cast<int>(answer.U32());
        const std::vector<uint8_t> bytes = answer.Bytes();
        // Copies no more than the caller has room for: a reply of 5 bytes into a buffer of 3
        // copies 3. A shorter reply leaves the tail as it was. The return value is the test's own
        // result, not this count.
        std::memcpy(data, bytes.data(), std::min(length, bytes.size()));
        return answer.Ok() ? result : -1;
    }

private:
    // Shared by Write and SendFeatureReport. A negative result survives the trip: -1 travels as
    // 0xFFFFFFFF and is cast back to -1.
    int send(HarnessCall call, const uint8_t* data, size_t length) {
        std::vector<uint8_t> reply;
        if (!link_.Call(call, MessageWriter().U32(id_).Bytes(data, length).Take(), reply)) return -1;
        MessageReader answer(reply);
        const int result = static_cast<int>(answer.U32());
        return answer.Ok() ? result : -1;
    }

    HarnessClient& link_;
    uint32_t id_;
};

} // namespace

bool RemoteHidBackend::Initialise() {
    std::vector<uint8_t> reply;
    if (!link_.Call(HarnessCall::HidInitialise, {}, reply)) return false;
    return MessageReader(reply).U32() != 0;
}

void RemoteHidBackend::Shutdown() {
    std::vector<uint8_t> reply;
    link_.Call(HarnessCall::HidShutdown, {}, reply);
}

std::vector<HidInterfaceInfo> RemoteHidBackend::Enumerate() {
    std::vector<HidInterfaceInfo> list;
    std::vector<uint8_t> reply;
    if (!link_.Call(HarnessCall::HidEnumerate, {}, reply)) return list;
    MessageReader answer(reply);
    const uint32_t count = answer.U32();
    // The count comes from the reply, so Ok() is tested as well: a reply that ends early stops the
    // loop instead of running through a large count, and the half-read entry is not added.
    for (uint32_t i = 0; i < count && answer.Ok(); ++i) {
        HidInterfaceInfo info;
        info.path = answer.Text();
        info.vendorId = static_cast<uint16_t>(answer.U32());
        info.productId = static_cast<uint16_t>(answer.U32());
        info.productString = answer.WideText().c_str();
        info.releaseNumber = static_cast<uint16_t>(answer.U32());
        info.usagePage = static_cast<uint16_t>(answer.U32());
        info.usage = static_cast<uint16_t>(answer.U32());
        if (answer.Ok()) list.push_back(std::move(info));
    }
    return list;
}

std::unique_ptr<HidConnection> RemoteHidBackend::Open(const std::string& path) {
    std::vector<uint8_t> reply;
    if (!link_.Call(HarnessCall::HidOpen, MessageWriter().Text(path).Take(), reply)) return nullptr;
    const uint32_t id = MessageReader(reply).U32();
    // Id 0 means that the test could not open the path, so no connection may carry it.
    if (id == 0) return nullptr;
    return std::make_unique<RemoteHidConnection>(link_, id);
}
