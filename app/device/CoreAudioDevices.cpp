/*
 * Hands out device enumerators, from a replaceable factory when one is set and from COM otherwise;
 * one mutex guards the factory, so it can be swapped while other threads ask for enumerators.
 */
#include "CoreAudioDevices.h"

#include <mutex>

namespace {

std::mutex& FactoryLock() {
    static std::mutex lock;
    return lock;
}

CoreAudioDevices::EnumeratorFactory& Factory() {
    static CoreAudioDevices::EnumeratorFactory factory;
    return factory;
}

} // namespace

HRESULT CoreAudioDevices::CreateEnumerator(IMMDeviceEnumerator** enumerator) {
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    // Copied under the lock but called outside it, so a factory may call SetEnumeratorFactory
    // without deadlock.
    EnumeratorFactory factory;
    {
        std::lock_guard<std::mutex> guard(FactoryLock());
        factory = Factory();
    }
    if (factory)
        return factory(enumerator);
    return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                            __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(enumerator));
}

void CoreAudioDevices::SetEnumeratorFactory(EnumeratorFactory factory) {
    std::lock_guard<std::mutex> guard(FactoryLock());
    Factory() = std::move(factory);
}
