/*
 * Hands out audio clients for one output device and tells its id. Activate is the one call here
 * that a test can script to fail; the client it makes carries the endpoint's id, which is how a
 * recorded setup can be traced to its device.
 */
#include "FakeAudioEndpoint.h"

#include <cstring>

#include "FakeAudioClient.h"

HRESULT STDMETHODCALLTYPE FakeAudioEndpoint::Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Asking for another interface is refused before StepLocked, so only requests for IAudioClient
    // count as Activate calls.
    if (!IsEqualIID(iid, __uuidof(IAudioClient)))
        return E_NOINTERFACE;
    HRESULT result = system.StepLocked(FakeAudioStep::Activate);
    if (FAILED(result))
        return result;
    auto* client = new FakeAudioClient(system, id);
    system.AdoptLocked(client);
    client->AddRefLocked();
    *object = static_cast<IAudioClient*>(client);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeAudioEndpoint::OpenPropertyStore(DWORD, IPropertyStore** properties) {
    if (properties)
        *properties = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE FakeAudioEndpoint::GetId(LPWSTR* deviceId) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    if (!deviceId)
        return E_POINTER;
    // Room for the terminating null too: an id of 3 characters takes 8 bytes, which the caller
    // frees with CoTaskMemFree.
    size_t bytes = (id.size() + 1) * sizeof(wchar_t);
    *deviceId = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*deviceId)
        return E_OUTOFMEMORY;
    std::memcpy(*deviceId, id.c_str(), bytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeAudioEndpoint::GetState(DWORD* state) {
    if (!state)
        return E_POINTER;
    *state = DEVICE_STATE_ACTIVE;
    return S_OK;
}
