#pragma once

#include <windows.h>
#include <ole2.h>

#include <vector>

#include "PelkApi.h"

namespace Pelk {

class CIDropSource;

// The data of an OLE drag the library starts: a list of formats, each with
// the medium that holds it. The object owns every stored medium and
// releases them all when its last reference goes.
// Threads: OLE calls it on the thread of the drag or the drop.
class PELK_API CIDataObject final : public IDataObject {
public:
    // The source is kept for the drag it belongs to, not counted.
    explicit CIDataObject(CIDropSource* source);
    // A COM object has one identity, and a copy would release the same media.
    CIDataObject(const CIDataObject&) = delete;
    CIDataObject& operator=(const CIDataObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    // With release set the object takes the medium as it is; otherwise it
    // stores a copy. A second entry of the same format stays behind the first.
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                      DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

    // Fills destination with a copy of source's data that the receiver owns:
    // a duplicated handle or file name, or a shared stream or storage.
    HRESULT CopyMedium(STGMEDIUM* destination, STGMEDIUM* source, FORMATETC* format);

private:
    ~CIDataObject();

    CIDropSource* m_source;
    long m_refs = 0;
    // Parallel lists: medium i holds the data of format i.
    std::vector<FORMATETC> m_formats;
    std::vector<STGMEDIUM> m_media;
};

} // namespace Pelk
