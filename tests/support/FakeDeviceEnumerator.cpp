/*
 * Answers the default-endpoint and callback-registration calls out of the shared fake system,
 * holding that system's lock for the whole call. Listing endpoints and looking one up by id are
 * refused with E_NOTIMPL, after the output pointer is cleared.
 */
#include "FakeDeviceEnumerator.h"

#include "FakeAudioEndpoint.h"

HRESULT STDMETHODCALLTYPE FakeDeviceEnumerator::EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection** devices) {
    if (devices)
        *devices = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE FakeDeviceEnumerator::GetDefaultAudioEndpoint(EDataFlow flow, ERole, IMMDevice** endpoint) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    if (!endpoint)
        return E_POINTER;
    *endpoint = nullptr;
    // A failing step returns before the endpoint is looked up, with the output already null.
    HRESULT result = system.StepLocked(FakeAudioStep::DefaultEndpoint);
    if (FAILED(result))
        return result;
    FakeAudioEndpoint* current = system.DefaultEndpointLocked();
    if (flow != eRender || !current)
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    // The returned pointer carries a reference of its own, which the caller has to release under
    // the COM rules.
    current->AddRefLocked();
    *endpoint = current;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDeviceEnumerator::GetDevice(LPCWSTR, IMMDevice** device) {
    if (device)
        *device = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE FakeDeviceEnumerator::RegisterEndpointNotificationCallback(IMMNotificationClient* client) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    if (!client)
        return E_POINTER;
    system.RegisterLocked(client);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDeviceEnumerator::UnregisterEndpointNotificationCallback(IMMNotificationClient* client) {
    std::lock_guard<std::mutex> guard(system.Lock());
    EnterLocked();
    system.UnregisterLocked(client);
    return S_OK;
}
