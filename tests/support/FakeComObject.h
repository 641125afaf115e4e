#pragma once

#include <mutex>

#include "FakeAudioSystem.h"

// Reference counting and interface lookup of the fake Core Audio objects.
// An object released to zero is not freed (the system keeps it), so later
// calls on it are counted. Persistent objects (the endpoints, which the
// system itself keeps) may go back and forth between held and not held.
template <class Interface>
class FakeComObject : public Interface, public FakeAudioObject {
public:
    explicit FakeComObject(FakeAudioSystem& system, bool persistent = false)
        : system(system), persistent(persistent) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(Interface))) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        std::lock_guard<std::mutex> guard(system.Lock());
        return AddRefLocked();
    }
    ULONG STDMETHODCALLTYPE Release() override {
        std::lock_guard<std::mutex> guard(system.Lock());
        if (references == 0) {
            system.NoteCallAfterReleaseLocked();
            return 0;
        }
        if (--references == 0) {
            system.NoteAliveLocked(-1);
            OnReleasedLocked();
        }
        return references;
    }

    // The reference a creator hands out, taken under the system's lock.
    ULONG AddRefLocked() {
        EnterLocked();
        if (references++ == 0)
            system.NoteAliveLocked(+1);
        return references;
    }

protected:
    // Every method starts here, holding the system's lock.
    void EnterLocked() {
        if (references == 0 && released && !persistent)
            system.NoteCallAfterReleaseLocked();
    }
    virtual void OnReleasedLocked() { released = true; }

    FakeAudioSystem& system;

private:
    ULONG references = 0;
    bool released = false;
    bool persistent;
};
