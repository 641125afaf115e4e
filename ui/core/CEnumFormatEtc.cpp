/*
 * Walks a private list of FORMATETC entries with one cursor, m_position, which Next and Skip
 * advance and Reset rewinds. Release deletes the object when it brings the count back to 0, so
 * whoever makes one must call AddRef before handing it out.
 */
#include "CEnumFormatEtc.h"

#include <new>

namespace Pelk {

CEnumFormatEtc::CEnumFormatEtc(const FORMATETC* formats, ULONG count) {
    if (formats) m_formats.assign(formats, formats + count);
}

CEnumFormatEtc::CEnumFormatEtc(const FORMATETC* const* formats, ULONG count) {
    if (!formats) return;
    m_formats.reserve(count);
    for (ULONG index = 0; index < count; ++index) {
        // Null entries are left out, so the list can end up shorter than count.
        if (formats[index]) m_formats.push_back(*formats[index]);
    }
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumFORMATETC) {
        *object = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CEnumFormatEtc::AddRef() { return static_cast<ULONG>(++m_refs); }

ULONG STDMETHODCALLTYPE CEnumFormatEtc::Release() {
    const long refs = --m_refs;
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Next(ULONG count, FORMATETC* out, ULONG* fetched) {
    if (fetched) *fetched = 0;
    // Without fetched the caller could not learn of a short answer, so a null fetched is accepted
    // only for a count of 1.
    if (count == 0 || !out || m_position >= m_formats.size() || (!fetched && count != 1)) {
        return S_FALSE;
    }
    ULONG copied = 0;
    while (copied < count && m_position < m_formats.size()) {
        out[copied++] = m_formats[m_position++];
    }
    if (fetched) *fetched = copied;
    // With 3 formats, Next(2) copies 2 and returns S_OK; a second Next(2) copies 1 and returns
    // S_FALSE.
    return copied == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Skip(ULONG count) {
    if (m_position + count >= m_formats.size()) return S_FALSE;
    m_position += count;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Reset() {
    m_position = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Clone(IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* copy = new (std::nothrow) CEnumFormatEtc();
    if (!copy) return E_OUTOFMEMORY;
    // An exception must not leave a COM method. The copy has no references yet, so it is deleted
    // directly.
    try {
        copy->m_formats = m_formats;
    } catch (const std::bad_alloc&) {
        delete copy;
        return E_OUTOFMEMORY;
    }
    // The clone goes on from the same place, not from the start.
    copy->m_position = m_position;
    copy->AddRef();
    *out = copy;
    return S_OK;
}

} // namespace Pelk
