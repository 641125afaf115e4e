/*
 * Stores the formats of a drag and their media in two lists that share an index. SetData appends
 * to both, GetData looks for the first entry that fits and gives the receiver its own copy through
 * CopyMedium, and EnumFormatEtc hands out a snapshot of the format list. CopyMedium serves both
 * directions, so a medium is copied the same way going in and coming out. Advise connections and
 * GetDataHere are refused.
 */
#include "CIDataObject.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "CEnumFormatEtc.h"

namespace Pelk {
namespace {

// The size includes the terminator: a name of 3 characters takes (3 + 1) * 2 = 8 bytes. Null comes
// back both for a null name and for a failed allocation, so the caller has to look at the source
// to tell them apart.
LPOLESTR DuplicateFileName(LPCOLESTR name) {
    if (!name) return nullptr;
    const size_t bytes = (std::wcslen(name) + 1) * sizeof(OLECHAR);
    auto* copy = static_cast<LPOLESTR>(::CoTaskMemAlloc(bytes));
    if (copy) std::memcpy(copy, name, bytes);
    return copy;
}

} // namespace

CIDataObject::CIDataObject(CIDropSource* source) : m_source(source) {}

CIDataObject::~CIDataObject() {
    for (STGMEDIUM& medium : m_media) ::ReleaseStgMedium(&medium);
}

HRESULT STDMETHODCALLTYPE CIDataObject::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CIDataObject::AddRef() { return static_cast<ULONG>(++m_refs); }

ULONG STDMETHODCALLTYPE CIDataObject::Release() {
    const long refs = --m_refs;
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
}

HRESULT STDMETHODCALLTYPE CIDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    // The media handles share a union, so this clears whichever one the caller reads when nothing
    // matches.
    medium->hGlobal = nullptr;
    for (size_t index = 0; index < m_formats.size(); ++index) {
        const FORMATETC& stored = m_formats[index];
        // tymed is a set of bits, and one in common is enough: a request for TYMED_HGLOBAL |
        // TYMED_ISTREAM (1 | 4) finds an entry stored as TYMED_HGLOBAL (1). Aspect and clipboard
        // format must be equal. The first match in storing order wins.
        if ((stored.tymed & format->tymed) && stored.dwAspect == format->dwAspect &&
            stored.cfFormat == format->cfFormat) {
            return CopyMedium(medium, &m_media[index], &m_formats[index]);
        }
    }
    return DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE CIDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CIDataObject::QueryGetData(FORMATETC* format) {
    if (!format) return E_INVALIDARG;
    if (!(format->dwAspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
    // Without a match the answer tells why the last stored entry failed: its medium or its
    // clipboard format. An empty list answers DV_E_TYMED.
    HRESULT answer = DV_E_TYMED;
    for (const FORMATETC& stored : m_formats) {
        if (!(stored.tymed & format->tymed)) {
            answer = DV_E_TYMED;
            continue;
        }
        if (stored.cfFormat == format->cfFormat) return S_OK;
        answer = DV_E_CLIPFORMAT;
    }
    return answer;
}

HRESULT STDMETHODCALLTYPE CIDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    return out ? DATA_S_SAMEFORMATETC : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE CIDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    if (!format || !medium) return E_INVALIDARG;
    // Starts zeroed, so after a failed copy there is no medium in it to release.
    STGMEDIUM stored{};
    if (release) {
        // Only the structure is copied: the handle inside now belongs to this object, and the
        // caller must not release it after S_OK.
        stored = *medium;
    } else {
        const HRESULT copied = CopyMedium(&stored, medium, format);
        if (FAILED(copied)) return copied;
    }
    // Room is made in both lists before either grows. The two push_back calls then need no memory
    // and cannot throw, so the lists keep the same length and the index stays valid for both.
    try {
        m_formats.reserve(m_formats.size() + 1);
        m_media.reserve(m_media.size() + 1);
    } catch (const std::bad_alloc&) {
        // A medium given with release set stays the caller's on failure.
        if (!release) ::ReleaseStgMedium(&stored);
        return E_OUTOFMEMORY;
    }
    m_formats.push_back(*format);
    m_media.push_back(stored);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    CEnumFormatEtc* formats = nullptr;
    try {
        // The enumerator copies the list, so a later SetData does not disturb one in use. Both the
        // object and its list can throw bad_alloc, and the catch covers both.
        formats = new CEnumFormatEtc(m_formats.data(), static_cast<ULONG>(m_formats.size()));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    formats->AddRef();
    *out = formats;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE CIDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CIDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT CIDataObject::CopyMedium(STGMEDIUM* destination, STGMEDIUM* source, FORMATETC* format) {
    if (!destination || !source || !format) return E_INVALIDARG;
    switch (source->tymed) {
    case TYMED_HGLOBAL:
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        // These four kinds are handles in the same union, so hGlobal reaches each of them. The
        // clipboard format tells OleDuplicateData what sort of handle it has to duplicate.
        destination->hGlobal = static_cast<HGLOBAL>(::OleDuplicateData(source->hGlobal, format->cfFormat, 0));
        // Reported, not handed out as an empty success.
        if (source->hGlobal && !destination->hGlobal) return E_OUTOFMEMORY;
        break;
    case TYMED_FILE:
        // A file name is task memory, which ReleaseStgMedium frees as such.
        destination->lpszFileName = DuplicateFileName(source->lpszFileName);
        if (source->lpszFileName && !destination->lpszFileName) return E_OUTOFMEMORY;
        break;
    case TYMED_ISTREAM:
        destination->pstm = source->pstm;
        // The stream is not cloned: both media point to the same object, seek position included.
        // The extra reference is the one ReleaseStgMedium gives back for the destination.
        if (destination->pstm) destination->pstm->AddRef();
        break;
    case TYMED_ISTORAGE:
        destination->pstg = source->pstg;
        if (destination->pstg) destination->pstg->AddRef();
        break;
    default:
        break;
    }
    // Set only after the data was copied, so the error returns above leave the destination's tymed
    // untouched.
    destination->tymed = source->tymed;
    destination->pUnkForRelease = source->pUnkForRelease;
    if (destination->pUnkForRelease) destination->pUnkForRelease->AddRef();
    return S_OK;
}

} // namespace Pelk
