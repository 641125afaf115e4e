#pragma once

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FakeAudioEndpoint;

// The steps of a Core Audio capture that a test can make fail.
enum class FakeAudioStep {
    CreateEnumerator,
    DefaultEndpoint,
    Activate,
    GetDevicePeriod,
    GetMixFormat,
    Initialize,
    GetBufferSize,
    GetService,
    Start,
    GetNextPacketSize,
    GetBuffer,
    ReleaseBuffer,
};

// One packet a fake capture client hands out.
struct FakeAudioPacket {
    UINT32 frames = 0;
    DWORD flags = 0;
    std::vector<BYTE> bytes;
    // GetBuffer reports the frames but no data, as for a lost stream.
    bool lost = false;
};

// What an audio client was initialised with.
struct FakeStreamSetup {
    std::wstring endpointId;
    AUDCLNT_SHAREMODE shareMode = AUDCLNT_SHAREMODE_SHARED;
    DWORD flags = 0;
    REFERENCE_TIME bufferDuration = 0;
    REFERENCE_TIME periodicity = 0;
    std::vector<BYTE> format;
    const WAVEFORMATEX& Format() const { return *reinterpret_cast<const WAVEFORMATEX*>(format.data()); }
};

// Base of every fake Core Audio object; the system owns them all and keeps
// released ones until it goes, so that a call on a released object is
// counted instead of crashing.
class FakeAudioObject {
public:
    virtual ~FakeAudioObject() = default;
};

// A scripted sound system without a sound device: the endpoints, the mix
// format, the packets, failures at each step and default-device changes.
// While it exists it stands in for the system's device enumerator.
class FakeAudioSystem {
public:
    FakeAudioSystem();
    ~FakeAudioSystem();
    FakeAudioSystem(const FakeAudioSystem&) = delete;
    FakeAudioSystem& operator=(const FakeAudioSystem&) = delete;

    // --- Script
    // The first endpoint added becomes the default output device.
    FakeAudioEndpoint* AddEndpoint(const std::wstring& id);
    // Null: no output device.
    void SetDefaultEndpoint(FakeAudioEndpoint* endpoint);
    // Switches the default device and tells every registered client, on the
    // calling thread (as the system's notification thread would).
    void ChangeDefaultDevice(FakeAudioEndpoint* endpoint, EDataFlow flow = eRender, ERole role = eConsole);
    void SetMixFormat(const std::vector<BYTE>& format);
    // The step fails with the result once it has succeeded afterCalls times.
    void FailAt(FakeAudioStep step, HRESULT result = E_FAIL, int afterCalls = 0);
    void QueuePacket(FakeAudioPacket packet);
    // Asked for a packet whenever the queue is empty; false: nothing waiting.
    void SetPacketSource(std::function<bool(FakeAudioPacket&)> source);

    // --- Observations
    int Calls(FakeAudioStep step) const;
    std::vector<FakeStreamSetup> Setups() const;
    int StreamsStarted() const;
    int StreamsStopped() const;
    int QueuedPackets() const;
    int RegisteredClients() const;
    // Objects handed out and not yet released to zero.
    int LiveObjects() const;
    // Calls made on an object after its last reference was released.
    int CallsAfterRelease() const;

    // --- Formats and packets
    static std::vector<BYTE> Format(WORD tag, int channels, int rate, int bits);
    static std::vector<BYTE> ExtensibleFormat(const GUID& subFormat, int channels, int rate, int bits,
                                              int validBits);
    static FakeAudioPacket FloatPacket(const std::vector<float>& values, int channels, DWORD flags = 0);
    static FakeAudioPacket Pcm16Packet(const std::vector<short>& values, int channels, DWORD flags = 0);

    // --- For the fake objects
    std::mutex& Lock() const { return lock; }
    HRESULT StepLocked(FakeAudioStep step);
    void AdoptLocked(FakeAudioObject* object);
    void NoteAliveLocked(int change) { liveObjects += change; }
    void NoteCallAfterReleaseLocked() { ++callsAfterRelease; }
    FakeAudioEndpoint* DefaultEndpointLocked() const { return defaultEndpoint; }
    const std::vector<BYTE>& MixFormatLocked() const { return mixFormat; }
    void RecordSetupLocked(FakeStreamSetup setup) { setups.push_back(std::move(setup)); }
    void NoteStreamStartedLocked() { ++started; }
    void NoteStreamStoppedLocked() { ++stopped; }
    bool PeekPacketLocked(UINT32& frames);
    bool TakePacketLocked(FakeAudioPacket& packet);
    void RegisterLocked(IMMNotificationClient* client);
    void UnregisterLocked(IMMNotificationClient* client);
    HRESULT CreateEnumerator(IMMDeviceEnumerator** enumerator);

private:
    struct Failure {
        HRESULT result;
        int afterCalls;
    };

    mutable std::mutex lock;
    std::vector<std::unique_ptr<FakeAudioObject>> objects;
    std::vector<FakeAudioEndpoint*> endpointList;
    FakeAudioEndpoint* defaultEndpoint = nullptr;
    std::vector<BYTE> mixFormat;
    std::map<FakeAudioStep, Failure> failures;
    std::map<FakeAudioStep, int> calls;
    std::vector<FakeAudioPacket> queue;
    std::function<bool(FakeAudioPacket&)> packetSource;
    std::vector<FakeStreamSetup> setups;
    std::vector<IMMNotificationClient*> clients;
    int started = 0;
    int stopped = 0;
    int liveObjects = 0;
    int callsAfterRelease = 0;
};
