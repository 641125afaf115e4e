#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

#include <functional>

// The one place where the program reaches Core Audio: every audio object the
// light sources use (endpoints, audio clients, capture clients) comes from the
// device enumerator made here. A machine without a sound device, or a test,
// puts its own enumerator in place with SetEnumeratorFactory.
class CoreAudioDevices {
public:
    using EnumeratorFactory = std::function<HRESULT(IMMDeviceEnumerator** enumerator)>;

    CoreAudioDevices() = delete;

    // The system's MMDeviceEnumerator (CLSCTX_ALL) unless a factory is set;
    // the caller owns the reference it receives. COM must be initialised on
    // the calling thread.
    static HRESULT CreateEnumerator(IMMDeviceEnumerator** enumerator);

    // An empty factory restores the system's enumerator.
    static void SetEnumeratorFactory(EnumeratorFactory factory);
};
