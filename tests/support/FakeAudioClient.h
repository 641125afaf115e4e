/*
 * Declares an audio client whose own state is two flags and the id of its endpoint. A client goes
 * from Initialize to GetService and Start, and may stop and start again. The scripted failures,
 * the counters and the lock that guards the flags live in the FakeAudioSystem it refers to, which
 * must outlive it.
 */
#pragma once

#include <string>

#include "FakeComObject.h"

// An audio client of the fake sound system on one endpoint: hands out the
// scripted mix format, records its initialisation and makes capture clients.
class FakeAudioClient final : public FakeComObject<IAudioClient> {
public:
    // The base's persistent flag stays false: once a client is released to zero, later calls on it
    // are counted.
    FakeAudioClient(FakeAudioSystem& system, std::wstring endpointId)
        : FakeComObject(system), endpointId(std::move(endpointId)) {}

    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE shareMode, DWORD flags, REFERENCE_TIME bufferDuration,
                                         REFERENCE_TIME periodicity, const WAVEFORMATEX* format,
                                         LPCGUID session) override;
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* frames) override;
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME* latency) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* frames) override;
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*, WAVEFORMATEX** closest) override;
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** format) override;
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME* defaultPeriod, REFERENCE_TIME* minimumPeriod) override;
    HRESULT STDMETHODCALLTYPE Start() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE) override;
    HRESULT STDMETHODCALLTYPE GetService(REFIID iid, void** service) override;

private:
    std::wstring endpointId;
    // Set by a successful Initialize and not cleared by Stop or Reset.
    bool initialised = false;
    bool started = false;
};
