#pragma once

#include <windows.h>
#include <ole2.h>

#include <vector>

#include "PelkApi.h"

namespace Pelk {

// Enumerates a data object's formats over its own copy of them (target
// device pointers are copied as pointers). Made with a count of 0; the
// maker takes the first reference.
// Threads: OLE calls it on the thread of the drag or the drop.
class PELK_API CEnumFormatEtc final : public IEnumFORMATETC {
public:
    CEnumFormatEtc(const FORMATETC* formats, ULONG count);
    CEnumFormatEtc(const FORMATETC* const* formats, ULONG count);
    // A COM object has one identity: Clone makes a second enumerator.
    CEnumFormatEtc(const CEnumFormatEtc&) = delete;
    CEnumFormatEtc& operator=(const CEnumFormatEtc&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* out, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

private:
    CEnumFormatEtc() = default;
    ~CEnumFormatEtc() = default;

    long m_refs = 0;
    std::vector<FORMATETC> m_formats;
    size_t m_position = 0;
};

} // namespace Pelk
