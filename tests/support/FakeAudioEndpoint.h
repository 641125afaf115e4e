#pragma once

#include <string>

#include "FakeComObject.h"

// One output device of the fake sound system. Each activation makes a new
// fake audio client on it.
class FakeAudioEndpoint final : public FakeComObject<IMMDevice> {
public:
    FakeAudioEndpoint(FakeAudioSystem& system, std::wstring id) : FakeComObject(system, true), id(std::move(id)) {}

    const std::wstring& Id() const { return id; }

    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD context, PROPVARIANT* parameters, void** object) override;
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** properties) override;
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR* deviceId) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override;

private:
    std::wstring id;
};
