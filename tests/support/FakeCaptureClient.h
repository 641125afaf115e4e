#pragma once

#include "FakeComObject.h"

// A capture client of the fake sound system: hands out the scripted packets
// one at a time. Every packet's data is followed by bytes that read as NaN
// floats, so that reading past a packet shows in the results.
class FakeCaptureClient final : public FakeComObject<IAudioCaptureClient> {
public:
    using FakeComObject::FakeComObject;

    static constexpr size_t GuardBytes = 64;

    HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* devicePosition,
                                        UINT64* counterPosition) override;
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames) override;
    HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* frames) override;

private:
    FakeAudioPacket held;
    bool holding = false;
};
