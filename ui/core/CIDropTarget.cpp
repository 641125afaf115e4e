/*
 * Decides whether a window takes an OLE drag and passes an accepted drop on to OnDrop. DragEnter
 * looks for a format and keeps the result in m_allowDrop and m_match; DragOver and Drop rely on
 * that result and work out only the effect again, through QueryDrop. DragLeave and Drop end the
 * drag and clear both fields. Along the way the shell's helper is told of each step so that it can
 * draw the drag image.
 */
#include "CIDropTarget.h"

#include <shlguid.h>

namespace Pelk {

CIDropTarget::CIDropTarget(HWND target) : m_target(target) {
    void* helper = nullptr;
    // On failure m_helper stays null, and the calls below skip it: the drop still works, without
    // the drag image. COM must already be initialised on this thread.
    if (SUCCEEDED(::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IDropTargetHelper, &helper))) {
        m_helper = static_cast<IDropTargetHelper*>(helper);
    }
}

CIDropTarget::~CIDropTarget() {
    if (m_helper) m_helper->Release();
}

HRESULT STDMETHODCALLTYPE CIDropTarget::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CIDropTarget::AddRef() { return static_cast<ULONG>(++m_refs); }

ULONG STDMETHODCALLTYPE CIDropTarget::Release() {
    const long refs = --m_refs;
    if (refs == 0 && m_freeAtZero) delete this;
    return static_cast<ULONG>(refs);
}

// Formats are only appended, so an index held in m_match stays valid.
void CIDropTarget::AddSuportedFormat(FORMATETC& format) { m_formats.push_back(format); }

void CIDropTarget::SetTargetWnd(HWND target) { m_target = target; }

bool CIDropTarget::QueryDrop(DWORD keyState, DWORD* effect) {
    if (!effect) return false;
    // effect is both input and output: the permitted effects have to be read before the answer
    // overwrites them.
    const DWORD allowed = *effect;
    if (!m_allowDrop) {
        *effect = DROPEFFECT_NONE;
        return false;
    }
    const bool control = (keyState & MK_CONTROL) != 0;
    const bool shift = (keyState & MK_SHIFT) != 0;
    DWORD wanted = DROPEFFECT_NONE;
    // Control and Shift together ask for a link, Control alone for a copy, Shift alone for a move.
    if (control && shift) {
        wanted = DROPEFFECT_LINK;
    } else if (control) {
        wanted = DROPEFFECT_COPY;
    } else if (shift) {
        wanted = DROPEFFECT_MOVE;
    }
    // An effect asked for with the keys is refused when the source does not permit it, not
    // replaced by another: Control with only DROPEFFECT_MOVE permitted gives DROPEFFECT_NONE.
    // Without keys the order is copy, move, link, so copy and move both permitted gives copy.
    if (wanted != DROPEFFECT_NONE) {
        *effect = (allowed & wanted) ? wanted : DROPEFFECT_NONE;
    } else if (allowed & DROPEFFECT_COPY) {
        *effect = DROPEFFECT_COPY;
    } else if (allowed & DROPEFFECT_MOVE) {
        *effect = DROPEFFECT_MOVE;
    } else if (allowed & DROPEFFECT_LINK) {
        *effect = DROPEFFECT_LINK;
    } else {
        *effect = DROPEFFECT_NONE;
    }
    return *effect != DROPEFFECT_NONE;
}

HRESULT STDMETHODCALLTYPE CIDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                                  DWORD* effect) {
    if (!data || !effect) return E_INVALIDARG;
    if (m_helper) {
        POINT at{point.x, point.y};
        m_helper->DragEnter(m_target, data, &at, *effect);
    }
    // Needed before the search: with no formats added the loop does not run, and an earlier drag's
    // answer would still stand.
    ForgetDrag();
    for (size_t index = 0; index < m_formats.size(); ++index) {
        // Compared with S_OK because S_FALSE would also pass a SUCCEEDED test.
        m_allowDrop = data->QueryGetData(&m_formats[index]) == S_OK;
        if (m_allowDrop) {
            m_match = static_cast<int>(index);
            break;
        }
    }
    // A refusal is reported through effect, not through the return value.
    QueryDrop(keyState, effect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    if (m_helper) {
        POINT at{point.x, point.y};
        m_helper->DragOver(&at, *effect);
    }
    QueryDrop(keyState, effect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDropTarget::DragLeave() {
    if (m_helper) m_helper->DragLeave();
    ForgetDrag();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point,
                                             DWORD* effect) {
    if (!data || !effect) return E_INVALIDARG;
    if (m_helper) {
        POINT at{point.x, point.y};
        m_helper->Drop(data, &at, *effect);
    }
    // The keys may have changed since the last DragOver, so the effect is worked out again; OnDrop
    // finds the chosen one in effect.
    if (QueryDrop(keyState, effect) && m_allowDrop && m_match >= 0) {
        // The handler gets its own copy: it may run a nested message loop.
        FORMATETC format = m_formats[m_match];
        STGMEDIUM medium{};
        if (data->GetData(&format, &medium) == S_OK && OnDrop(&format, medium, effect)) {
            ::ReleaseStgMedium(&medium);
        }
    }
    // OLE does not call DragLeave after Drop, so the drag's state is cleared here too.
    ForgetDrag();
    *effect = DROPEFFECT_NONE;
    return S_OK;
}

void CIDropTarget::ForgetDrag() {
    m_allowDrop = false;
    m_match = -1;
}

} // namespace Pelk
