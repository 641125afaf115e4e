#pragma once

#include <windows.h>
#include <ole2.h>

#include "PelkApi.h"

namespace Pelk {

// The source side of an OLE drag the library starts: the drag ends with a
// drop when both mouse buttons are up and is cancelled by Escape. All calls
// come on the window's thread, so the count is a plain counter.
class PELK_API CIDropSource final : public IDropSource {
public:
    CIDropSource() = default;
    // A COM object has one identity: it is never copied.
    CIDropSource(const CIDropSource&) = delete;
    CIDropSource& operator=(const CIDropSource&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

    // Whether the drag ended with a drop (not with a cancel).
    bool IsDropped() const { return m_dropped; }

private:
    ~CIDropSource() = default;

    long m_refs = 0;
    bool m_dropped = false;
};

} // namespace Pelk
