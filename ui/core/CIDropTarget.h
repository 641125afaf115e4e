#pragma once

#include <windows.h>
#include <ole2.h>
#include <shobjidl.h>

#include <vector>

#include "PelkApi.h"

namespace Pelk {

// The OLE drop target of a window. It accepts a drag when the data offers
// one of the formats added with AddSuportedFormat (the first one offered in
// the order they were added wins), lets the shell draw the drag image over
// the window, and hands an accepted drop to the derived class's OnDrop.
// All calls come on the window's thread, so the count is a plain counter.
class PELK_API CIDropTarget : public IDropTarget {
public:
    explicit CIDropTarget(HWND target = nullptr);
    // A COM object has one identity, and a copy would release the shell's
    // image object a second time.
    CIDropTarget(const CIDropTarget&) = delete;
    CIDropTarget& operator=(const CIDropTarget&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point,
                                   DWORD* effect) override;
    virtual ~CIDropTarget();
    // An accepted drop in format; true asks the target to release the
    // medium, false leaves it with the handler.
    virtual bool OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD* effect) = 0;

    void AddSuportedFormat(FORMATETC& format);
    void SetTargetWnd(HWND target);
    // Sets *effect, on entry the effects the source permits, to the one
    // the modifier keys ask for; false when nothing can be dropped.
    bool QueryDrop(DWORD keyState, DWORD* effect);

protected:
    // For a target that is a part of a larger object, which destroys it:
    // its count reaching 0 then frees nothing.
    void KeepAliveAtZero() { m_freeAtZero = false; }

private:
    void ForgetDrag();

    long m_refs = 0;
    bool m_allowDrop = false;
    IDropTargetHelper* m_helper = nullptr;
    std::vector<FORMATETC> m_formats;
    // Index of the matched format, -1 for none.
    int m_match = -1;
    HWND m_target;
    bool m_freeAtZero = true;
};

} // namespace Pelk
