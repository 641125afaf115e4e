/*
 * Passes packets from the system's queue to the program in pairs of GetBuffer and ReleaseBuffer.
 * GetBuffer moves a packet into held, and the returned pointer stays good until ReleaseBuffer
 * empties it; meanwhile a second GetBuffer is refused and GetNextPacketSize reports 0.
 */
#include "FakeCaptureClient.h"

HRESULT STDMETHODCALLTYPE FakeCaptureClient::GetBuffer(BYTE** data, UINT32* frames, DWORD* flags,
                                                       UINT64* devicePosition, UINT64* counterPosition) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    if (!data || !frames || !flags)
        return E_POINTER;
    *data = nullptr;
    *frames = 0;
    *flags = 0;
    HRESULT result = system.StepLocked(FakeAudioStep::GetBuffer);
    if (FAILED(result))
        return result;
    if (holding)
        return AUDCLNT_E_OUT_OF_ORDER;
    // AUDCLNT_S_BUFFER_EMPTY is a success code, so callers must look at the frame count, which
    // stays 0 with a null pointer.
    if (!system.TakePacketLocked(held))
        return AUDCLNT_S_BUFFER_EMPTY;
    holding = true;
    // Added before data() is taken, since growing the vector can move its bytes.
    held.bytes.insert(held.bytes.end(), GuardBytes, 0xFF);
    *data = held.lost ? nullptr : held.bytes.data();
    *frames = held.frames;
    *flags = held.flags;
    if (devicePosition)
        *devicePosition = 0;
    if (counterPosition)
        *counterPosition = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeCaptureClient::ReleaseBuffer(UINT32 frames) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    HRESULT result = system.StepLocked(FakeAudioStep::ReleaseBuffer);
    if (FAILED(result))
        return result;
    if (!holding)
        return frames == 0 ? S_OK : AUDCLNT_E_OUT_OF_ORDER;
    // A packet is released with its full count or with 0; another count is refused and the packet
    // stays held.
    if (frames != 0 && frames != held.frames)
        return AUDCLNT_E_INVALID_SIZE;
    holding = false;
    held = FakeAudioPacket();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeCaptureClient::GetNextPacketSize(UINT32* frames) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    if (!frames)
        return E_POINTER;
    HRESULT result = system.StepLocked(FakeAudioStep::GetNextPacketSize);
    if (FAILED(result))
        return result;
    if (holding) {
        *frames = 0;
        return S_OK;
    }
    if (!system.PeekPacketLocked(*frames))
        *frames = 0;
    return S_OK;
}
