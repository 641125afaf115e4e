/*
 * Sends the virtual device's configuration manager, file and HID calls to the test process and
 * rebuilds their results here. Handles and preparsed data cross as 64-bit numbers, and Windows
 * structures cross as raw bytes, so both processes must agree on their layout. A device goes
 * through OpenDevice, then the calls that take its handle, then CloseDevice; preparsed data goes
 * from GetPreparsedData to GetCaps to FreePreparsedData. A failed link call is reported as the
 * matching Windows failure value.
 */
#include "RemoteVirtualHid.h"

#include <algorithm>
#include <cstring>

namespace {

// Widened to 64 bits so that the message has the same shape whatever the pointer size.
uint64_t handleValue(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

template <typename Struct>
bool readStruct(MessageReader& answer, Struct& out) {
    // The size must match exactly before the bytes are copied; otherwise out keeps its old
    // contents and the caller sees a failure.
    const std::vector<uint8_t> bytes = answer.Bytes();
    if (bytes.size() != sizeof(Struct)) return false;
    std::memcpy(&out, bytes.data(), sizeof(Struct));
    return true;
}

} // namespace

CONFIGRET RemoteVirtualHid::GetInterfaceListSize(const GUID& interfaceClass, ULONG& length) {
    std::vector<uint8_t> reply;
    if (!call(HarnessCall::PadsimListSize, MessageWriter().Bytes(&interfaceClass, sizeof(GUID)).Take(), reply))
        return CR_FAILURE;
    MessageReader answer(reply);
    // The reply holds the result first and the length second. If the link call itself fails,
    // length is left unchanged.
    const CONFIGRET result = answer.U32();
    length = answer.U32();
    return answer.Ok() ? result : CR_FAILURE;
}

CONFIGRET RemoteVirtualHid::GetInterfaceList(const GUID& interfaceClass, wchar_t* buffer, ULONG length) {
    std::vector<uint8_t> reply;
    if (!call(HarnessCall::PadsimList,
              MessageWriter().Bytes(&interfaceClass, sizeof(GUID)).U32(length).Take(), reply))
        return CR_FAILURE;
    MessageReader answer(reply);
    const CONFIGRET result = answer.U32();
    const std::wstring list = answer.WideText();
    if (!answer.Ok()) return CR_FAILURE;
    if (result == CR_SUCCESS) {
        // Both sizes count characters, while the copy counts bytes. A list of 40 characters
        // against a length of 30 returns CR_BUFFER_SMALL and leaves the buffer alone.
        if (list.size() > length) return CR_BUFFER_SMALL;
        std::memcpy(buffer, list.data(), list.size() * sizeof(wchar_t));
    }
    return result;
}

HANDLE RemoteVirtualHid::OpenDevice(const wchar_t* path) {
    std::vector<uint8_t> reply;
    if (!call(HarnessCall::PadsimOpen, MessageWriter().WideText(path).Take(), reply)) {
        // No error code came back from the test, so one is set here for callers that go on to
        // GetLastError.
        SetLastError(ERROR_GEN_FAILURE);
        return INVALID_HANDLE_VALUE;
    }
    MessageReader answer(reply);
    const uint64_t handle = answer.U64();
    const DWORD error = answer.U32();
    HANDLE device = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle));
    // The last error belongs to a thread, so the test's code travels in the reply and is set again
    // on this one.
    if (device == INVALID_HANDLE_VALUE) SetLastError(error);
    return device;
}

void RemoteVirtualHid::CloseDevice(HANDLE device) {
    std::vector<uint8_t> reply;
    call(HarnessCall::PadsimClose, MessageWriter().U64(handleValue(device)).Take(), reply);
}

bool RemoteVirtualHid::GetAttributes(HANDLE device, HIDD_ATTRIBUTES& attributes) {
    std::vector<uint8_t> reply;
    if (!call(HarnessCall::PadsimAttributes, MessageWriter().U64(handleValue(device)).Take(), reply)) return false;
    MessageReader answer(reply);
    // The flag is read first, and a zero ends the expression there, so attributes is written just
    // for a successful answer.
    return answer.U32() != 0 && readStruct(answer, attributes);
}

bool RemoteVirtualHid::GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA& data) {
    std::vector<uint8_t> reply;
    if (!call(HarnessCall::PadsimPreparsedData, MessageWriter().U64(handleValue(device)).Take(), reply))
        return false;
    MessageReader answer(reply);
    const bool ok = answer.U32() != 0;
    // This pointer has meaning in the test process alone. It must not be dereferenced here, just
    // handed to GetCaps and FreePreparsedData.
    data = reinterpret_cast<PHIDP_PREPARSED_DATA>(static_cast<uintptr_t>(answer.U64()));
    return ok && answer.Ok();
}

NTSTATUS RemoteVirtualHid::GetCaps(PHIDP_PREPARSED_DATA data, HIDP_CAPS& caps) {
    std::vector<uint8_t> reply;
    if (!call(HarnessCall::PadsimCaps, MessageWriter().U64(handleValue(data)).Take(), reply))
        return HIDP_STATUS_INVALID_PREPARSED_DATA;
    MessageReader answer(reply);
    const NTSTATUS status = static_cast<NTSTATUS>(answer.U32());
    // The structure is required even with a failing status: a reply without a full HIDP_CAPS
    // returns invalid preparsed data, whatever status it carried.
    if (!readStruct(answer, caps)) return HIDP_STATUS_INVALID_PREPARSED_DATA;
    return status;
}

void RemoteVirtualHid::FreePreparsedData(PHIDP_PREPARSED_DATA data) {
    std::vector<uint8_t> reply;
    call(HarnessCall::PadsimFreePreparsedData, MessageWriter().U64(handleValue(data)).Take(), reply);
}

bool RemoteVirtualHid::Write(HANDLE device, const void* data, DWORD length) {
    std::vector<uint8_t> reply;
    if (!call(HarnessCall::PadsimWrite, MessageWriter().U64(handleValue(device)).Bytes(data, length).Take(), reply))
        return false;
    return MessageReader(reply).U32() != 0;
}
