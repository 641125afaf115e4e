/*
 * Holds the state of the fake sound system behind one mutex: tests write the script and read the
 * counters through public methods that lock, while the fake objects work through the Locked
 * methods, which expect the caller to hold that mutex already. The constructor installs a factory
 * in CoreAudioDevices, so a request for an enumerator ends in CreateEnumerator. Steps that a test
 * can make fail pass through StepLocked, which counts them and decides their result.
 */
#include "FakeAudioSystem.h"

#include <ksmedia.h>

#include <algorithm>
#include <cstring>

#include "CoreAudioDevices.h"
#include "FakeAudioEndpoint.h"
#include "FakeDeviceEnumerator.h"

FakeAudioSystem::FakeAudioSystem() {
    mixFormat = Format(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32);
    CoreAudioDevices::SetEnumeratorFactory([this](IMMDeviceEnumerator** enumerator) {
        return CreateEnumerator(enumerator);
    });
}

FakeAudioSystem::~FakeAudioSystem() {
    // The factory captured this, so it has to go before the members do. The fake objects are
    // deleted right after, so nothing may still use one.
    CoreAudioDevices::SetEnumeratorFactory(nullptr);
}

HRESULT FakeAudioSystem::CreateEnumerator(IMMDeviceEnumerator** enumerator) {
    std::lock_guard<std::mutex> guard(lock);
    HRESULT result = StepLocked(FakeAudioStep::CreateEnumerator);
    if (FAILED(result))
        return result;
    auto* created = new FakeDeviceEnumerator(*this);
    AdoptLocked(created);
    created->AddRefLocked();
    *enumerator = created;
    return S_OK;
}

FakeAudioEndpoint* FakeAudioSystem::AddEndpoint(const std::wstring& id) {
    std::lock_guard<std::mutex> guard(lock);
    auto* endpoint = new FakeAudioEndpoint(*this, id);
    AdoptLocked(endpoint);
    endpointList.push_back(endpoint);
    // This also applies after SetDefaultEndpoint(nullptr): the next endpoint added becomes the
    // default.
    if (!defaultEndpoint)
        defaultEndpoint = endpoint;
    return endpoint;
}

void FakeAudioSystem::SetDefaultEndpoint(FakeAudioEndpoint* endpoint) {
    std::lock_guard<std::mutex> guard(lock);
    defaultEndpoint = endpoint;
}

void FakeAudioSystem::ChangeDefaultDevice(FakeAudioEndpoint* endpoint, EDataFlow flow, ERole role) {
    std::vector<IMMNotificationClient*> notified;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Only a render change moves the default; for another flow the clients are still told.
        if (flow == eRender)
            defaultEndpoint = endpoint;
        // Clients are called from a copy, after the lock is released: a callback that calls back
        // into a fake would otherwise lock a non-recursive mutex twice, and one that unregisters
        // would change the list during the loop.
        notified = clients;
    }
    for (IMMNotificationClient* client : notified)
        client->OnDefaultDeviceChanged(flow, role, endpoint ? endpoint->Id().c_str() : nullptr);
}

void FakeAudioSystem::SetMixFormat(const std::vector<BYTE>& format) {
    std::lock_guard<std::mutex> guard(lock);
    mixFormat = format;
}

void FakeAudioSystem::FailAt(FakeAudioStep step, HRESULT result, int afterCalls) {
    std::lock_guard<std::mutex> guard(lock);
    // Replaces an earlier failure of the same step. afterCalls counts from the system's creation,
    // including calls made before FailAt.
    failures[step] = Failure{result, afterCalls};
}

void FakeAudioSystem::QueuePacket(FakeAudioPacket packet) {
    std::lock_guard<std::mutex> guard(lock);
    queue.push_back(std::move(packet));
}

void FakeAudioSystem::SetPacketSource(std::function<bool(FakeAudioPacket&)> source) {
    std::lock_guard<std::mutex> guard(lock);
    packetSource = std::move(source);
}

int FakeAudioSystem::Calls(FakeAudioStep step) const {
    std::lock_guard<std::mutex> guard(lock);
    auto found = calls.find(step);
    return found == calls.end() ? 0 : found->second;
}

std::vector<FakeStreamSetup> FakeAudioSystem::Setups() const {
    std::lock_guard<std::mutex> guard(lock);
    return setups;
}

int FakeAudioSystem::StreamsStarted() const {
    std::lock_guard<std::mutex> guard(lock);
    return started;
}

int FakeAudioSystem::StreamsStopped() const {
    std::lock_guard<std::mutex> guard(lock);
    return stopped;
}

int FakeAudioSystem::QueuedPackets() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(queue.size());
}

int FakeAudioSystem::RegisteredClients() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(clients.size());
}

int FakeAudioSystem::LiveObjects() const {
    std::lock_guard<std::mutex> guard(lock);
    return liveObjects;
}

int FakeAudioSystem::CallsAfterRelease() const {
    std::lock_guard<std::mutex> guard(lock);
    return callsAfterRelease;
}

HRESULT FakeAudioSystem::StepLocked(FakeAudioStep step) {
    // made is the count before this call: with afterCalls 2 the calls that see 0 and 1 pass, and
    // the third and later ones fail. Failed calls are counted too.
    int made = calls[step]++;
    auto failure = failures.find(step);
    if (failure != failures.end() && made >= failure->second.afterCalls)
        return failure->second.result;
    return S_OK;
}

void FakeAudioSystem::AdoptLocked(FakeAudioObject* object) {
    objects.emplace_back(object);
}

bool FakeAudioSystem::PeekPacketLocked(UINT32& frames) {
    if (queue.empty()) {
        FakeAudioPacket packet;
        // The source runs with the lock held, so it must not call the public methods that lock,
        // such as QueuePacket. Its packet goes into the queue, so that the size peeked now and the
        // packet taken later belong together.
        if (!packetSource || !packetSource(packet))
            return false;
        queue.push_back(std::move(packet));
    }
    frames = queue.front().frames;
    return true;
}

bool FakeAudioSystem::TakePacketLocked(FakeAudioPacket& packet) {
    UINT32 frames = 0;
    if (!PeekPacketLocked(frames))
        return false;
    packet = std::move(queue.front());
    queue.erase(queue.begin());
    return true;
}

void FakeAudioSystem::RegisterLocked(IMMNotificationClient* client) {
    // No reference is taken, and a client registered twice is told twice; UnregisterLocked removes
    // one entry per call and ignores an unknown client.
    clients.push_back(client);
}

void FakeAudioSystem::UnregisterLocked(IMMNotificationClient* client) {
    auto found = std::find(clients.begin(), clients.end(), client);
    if (found != clients.end())
        clients.erase(found);
}

std::vector<BYTE> FakeAudioSystem::Format(WORD tag, int channels, int rate, int bits) {
    WAVEFORMATEX format = {};
    format.wFormatTag = tag;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = static_cast<WORD>(bits);
    // One frame over all channels: 2 channels of 32 bits make 8 bytes, and at 48000 Hz that gives
    // 384000 bytes per second.
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&format);
    return std::vector<BYTE>(bytes, bytes + sizeof(format));
}

std::vector<BYTE> FakeAudioSystem::ExtensibleFormat(const GUID& subFormat, int channels, int rate, int bits,
                                                    int validBits) {
    WAVEFORMATEXTENSIBLE format = {};
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.nChannels = static_cast<WORD>(channels);
    format.Format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.Format.wBitsPerSample = static_cast<WORD>(bits);
    format.Format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.Format.nAvgBytesPerSec = format.Format.nBlockAlign * format.Format.nSamplesPerSec;
    // The size of the part behind the WAVEFORMATEX, 40 - 18 = 22; FakeAudioClient::Initialize
    // relies on it to copy the whole format.
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.Samples.wValidBitsPerSample = static_cast<WORD>(validBits);
    format.dwChannelMask = channels == 2 ? (SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT) : SPEAKER_FRONT_CENTER;
    format.SubFormat = subFormat;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&format);
    return std::vector<BYTE>(bytes, bytes + sizeof(format));
}

FakeAudioPacket FakeAudioSystem::FloatPacket(const std::vector<float>& values, int channels, DWORD flags) {
    FakeAudioPacket packet;
    // The values are interleaved samples, so 960 values on 2 channels are 480 frames. channels
    // must not be 0, and a remainder is not counted as a frame.
    packet.frames = static_cast<UINT32>(values.size() / channels);
    packet.flags = flags;
    packet.bytes.resize(values.size() * sizeof(float));
    std::memcpy(packet.bytes.data(), values.data(), packet.bytes.size());
    return packet;
}

FakeAudioPacket FakeAudioSystem::Pcm16Packet(const std::vector<short>& values, int channels, DWORD flags) {
    FakeAudioPacket packet;
    packet.frames = static_cast<UINT32>(values.size() / channels);
    packet.flags = flags;
    packet.bytes.resize(values.size() * sizeof(short));
    std::memcpy(packet.bytes.data(), values.data(), packet.bytes.size());
    return packet;
}
