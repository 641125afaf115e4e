/*
 * Plays an audio stream's life from the test's script: Initialize records what it was given, Start
 * and Stop are counted, and GetService yields the capture client that delivers the packets.
 * Methods that can be scripted or touch state hold the system's one lock. GetBufferSize, Start,
 * Stop and GetService refuse a client that Initialize has not yet accepted. The remaining answers
 * are constants.
 */
#include "FakeAudioClient.h"

#include <cstring>

#include "FakeCaptureClient.h"

HRESULT STDMETHODCALLTYPE FakeAudioClient::Initialize(AUDCLNT_SHAREMODE shareMode, DWORD flags,
                                                      REFERENCE_TIME bufferDuration, REFERENCE_TIME periodicity,
                                                      const WAVEFORMATEX* format, LPCGUID) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    if (!format)
        return E_POINTER;
    if (initialised)
        return AUDCLNT_E_ALREADY_INITIALIZED;
    // A scripted failure leaves initialised false and records no setup, so the same client may be
    // initialised again.
    HRESULT result = system.StepLocked(FakeAudioStep::Initialize);
    if (FAILED(result))
        return result;
    FakeStreamSetup setup;
    setup.endpointId = endpointId;
    setup.shareMode = shareMode;
    setup.flags = flags;
    setup.bufferDuration = bufferDuration;
    setup.periodicity = periodicity;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(format);
    // The extra bytes behind the header belong to the format: a WAVEFORMATEXTENSIBLE has cbSize
    // 22, so 18 + 22 = 40 bytes are copied. cbSize must be true, as that many bytes are read.
    setup.format.assign(bytes, bytes + sizeof(WAVEFORMATEX) + format->cbSize);
    system.RecordSetupLocked(std::move(setup));
    initialised = true;
    return S_OK;
}

// The size is fixed whatever duration Initialize was given: 4800 frames, which is 100 ms at 48000
// Hz.
HRESULT STDMETHODCALLTYPE FakeAudioClient::GetBufferSize(UINT32* frames) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    if (!frames)
        return E_POINTER;
    HRESULT result = system.StepLocked(FakeAudioStep::GetBufferSize);
    if (FAILED(result))
        return result;
    if (!initialised)
        return AUDCLNT_E_NOT_INITIALIZED;
    *frames = 4800;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeAudioClient::GetStreamLatency(REFERENCE_TIME* latency) {
    if (!latency)
        return E_POINTER;
    *latency = 100000;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeAudioClient::GetCurrentPadding(UINT32* frames) {
    if (!frames)
        return E_POINTER;
    *frames = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeAudioClient::IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*,
                                                             WAVEFORMATEX** closest) {
    if (closest)
        *closest = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeAudioClient::GetMixFormat(WAVEFORMATEX** format) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    if (!format)
        return E_POINTER;
    *format = nullptr;
    HRESULT result = system.StepLocked(FakeAudioStep::GetMixFormat);
    if (FAILED(result))
        return result;
    // The caller gets its own block from the COM allocator and frees it with CoTaskMemFree, so a
    // later SetMixFormat does not change it.
    const std::vector<BYTE>& mix = system.MixFormatLocked();
    *format = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(mix.size()));
    if (!*format)
        return E_OUTOFMEMORY;
    std::memcpy(*format, mix.data(), mix.size());
    return S_OK;
}

// Times are in units of 100 ns: 10 ms by default and 3 ms at least. Either pointer may be null.
HRESULT STDMETHODCALLTYPE FakeAudioClient::GetDevicePeriod(REFERENCE_TIME* defaultPeriod,
                                                           REFERENCE_TIME* minimumPeriod) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    HRESULT result = system.StepLocked(FakeAudioStep::GetDevicePeriod);
    if (FAILED(result))
        return result;
    if (defaultPeriod)
        *defaultPeriod = 100000;
    if (minimumPeriod)
        *minimumPeriod = 30000;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeAudioClient::Start() {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    HRESULT result = system.StepLocked(FakeAudioStep::Start);
    if (FAILED(result))
        return result;
    if (!initialised)
        return AUDCLNT_E_NOT_INITIALIZED;
    if (started)
        return AUDCLNT_E_NOT_STOPPED;
    started = true;
    system.NoteStreamStartedLocked();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeAudioClient::Stop() {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    if (!initialised)
        return AUDCLNT_E_NOT_INITIALIZED;
    // Stopping an idle stream succeeds with S_FALSE and is not counted, so StreamsStopped cannot
    // run ahead of StreamsStarted.
    if (!started)
        return S_FALSE;
    started = false;
    system.NoteStreamStoppedLocked();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeAudioClient::Reset() {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeAudioClient::SetEventHandle(HANDLE) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeAudioClient::GetService(REFIID iid, void** service) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    if (!service)
        return E_POINTER;
    *service = nullptr;
    HRESULT result = system.StepLocked(FakeAudioStep::GetService);
    if (FAILED(result))
        return result;
    if (!initialised)
        return AUDCLNT_E_NOT_INITIALIZED;
    if (!IsEqualIID(iid, __uuidof(IAudioCaptureClient)))
        return E_NOINTERFACE;
    // The system owns the new object; the reference is only counted. AddRefLocked is needed
    // because AddRef would take the lock this thread already holds, and std::mutex is not
    // recursive.
    auto* capture = new FakeCaptureClient(system);
    system.AdoptLocked(capture);
    capture->AddRefLocked();
    *service = static_cast<IAudioCaptureClient*>(capture);
    return S_OK;
}
