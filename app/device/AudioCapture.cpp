/*
 * Records what the default output device plays on a worker thread and passes each packet with
 * frames to the proxy. Start creates the thread, which opens a Stream and then alternates Poll and
 * PauseAfterPoll until threadId no longer holds its own id or an audio call fails. The atomics
 * threadId and loopEnded carry the state between the threads, while the thread handle is touched
 * by the owner's calls alone. The proxy is read on the capture thread without a lock, so it must
 * stay the same while that thread runs.
 */
#include "AudioCapture.h"

#include <audioclient.h>
#include <avrt.h>
#include <ksmedia.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <cstring>

#include "CoreAudioDevices.h"

using Microsoft::WRL::ComPtr;

namespace {

// Loopback capture in 16-bit PCM only works for real mix formats (float,
// 24-bit, other rates) when the audio engine converts for us.
constexpr DWORD kStreamFlags = AUDCLNT_STREAMFLAGS_LOOPBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                               AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;

struct CoTaskMemFreer {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};

bool IsExtensible(const WAVEFORMATEX& format) {
    // The tag alone is not enough: cbSize must cover the 22 bytes that follow WAVEFORMATEX, or the
    // cast in ConvertToPcm16 would read past the structure.
    return format.wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
           format.cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
}

// Rewrites a float or extensible mix format as 16-bit PCM of the same rate
// and channels; any other format is used as the device gives it.
void ConvertToPcm16(WAVEFORMATEX& format) {
    if (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        format.wFormatTag = WAVE_FORMAT_PCM;
    } else if (IsExtensible(format)) {
        auto& extensible = reinterpret_cast<WAVEFORMATEXTENSIBLE&>(format);
        if (IsEqualGUID(extensible.SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT))
            extensible.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
        // 24 valid bits in a 16-bit container would be refused.
        if (IsEqualGUID(extensible.SubFormat, KSDATAFORMAT_SUBTYPE_PCM))
            extensible.Samples.wValidBitsPerSample = 16;
    } else {
        return;
    }
    format.wBitsPerSample = 16;
    // The derived fields have to agree with the new sample size: stereo at 48000 Hz gives a block
    // of 4 bytes and 192000 bytes per second.
    format.nBlockAlign = static_cast<WORD>(format.nChannels * 2);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
}

// COM for the thread, undone on every way out.
class ComApartment {
public:
    // S_FALSE, for a thread that already has COM, counts as success and needs its own
    // CoUninitialize; a failed call must not be balanced.
    ComApartment() : initialised(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComApartment() {
        if (initialised)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised;
};

} // namespace

// The Core Audio objects of one capture, released together on every path.
class AudioCapture::Stream {
public:
    bool Open(IProxy* proxy) {
        if (FAILED(CoreAudioDevices::CreateEnumerator(&enumerator)) || !enumerator)
            return false;
        if (FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &endpoint)) || !endpoint)
            return false;
        if (FAILED(endpoint->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                      reinterpret_cast<void**>(client.GetAddressOf()))) ||
            !client)
            return false;
        REFERENCE_TIME defaultPeriod = 0, minimumPeriod = 0;
        if (FAILED(client->GetDevicePeriod(&defaultPeriod, &minimumPeriod)))
            return false;
        WAVEFORMATEX* mixFormat = nullptr;
        HRESULT result = client->GetMixFormat(&mixFormat);
        // Owned before the result is checked, so the format is freed on every path.
        format.reset(mixFormat);
        if (FAILED(result) || !format)
            return false;
        ConvertToPcm16(*format);
        // The handler gets the very structure that Initialize reads next, so whatever it writes
        // there changes the stream.
        if (proxy)
            proxy->OnCaptureFormat(format.get());
        if (FAILED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, kStreamFlags, 0, 0, format.get(), nullptr)))
            return false;
        UINT32 bufferFrames = 0;
        if (FAILED(client->GetBufferSize(&bufferFrames)))
            return false;
        if (FAILED(client->GetService(__uuidof(IAudioCaptureClient),
                                      reinterpret_cast<void**>(captureClient.GetAddressOf()))) ||
            !captureClient)
            return false;
        // This applies to the calling thread, so Open has to run on the capture thread. A refusal
        // fails the whole set-up.
        DWORD taskIndex = 0;
        if (!AvSetMmThreadCharacteristicsW(L"Capture", &taskIndex))
            return false;
        return SUCCEEDED(client->Start());
    }

    IAudioCaptureClient* Capture() const { return captureClient.Get(); }
    const WAVEFORMATEX& Format() const { return *format; }

private:
    // Released in reverse order: the capture client first, the enumerator last.
    ComPtr<IMMDeviceEnumerator> enumerator;
    ComPtr<IMMDevice> endpoint;
    ComPtr<IAudioClient> client;
    std::unique_ptr<WAVEFORMATEX, CoTaskMemFreer> format;
    ComPtr<IAudioCaptureClient> captureClient;
};

AudioCapture::~AudioCapture() {
    // Cleared before the wait, which has no time limit and would otherwise last as long as the
    // loop runs. The destructor must not run inside a callback: the thread would wait for itself.
    threadId = 0;
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

bool AudioCapture::Start() {
    if (thread) {
        if (!loopEnded)
            return false;
        // loopEnded is set just before the thread tears down its stream and COM, so this wait
        // covers only that remainder.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
    }
    // Reset before the new thread exists, so that it cannot overwrite the value that thread sets
    // at its end.
    loopEnded = false;
    // Suspended until the id is stored: the loop compares itself with it.
    DWORD id = 0;
    HANDLE created = CreateThread(nullptr, 0, &AudioCapture::ThreadProc, this, CREATE_SUSPENDED, &id);
    if (!created)
        return false;
    thread = created;
    threadId = id;
    ResumeThread(created);
    return true;
}

bool AudioCapture::IsRunning() const {
    return thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
}

bool AudioCapture::WaitUntilEnded(DWORD timeoutMs) const {
    return !thread || WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
}

DWORD WINAPI AudioCapture::ThreadProc(LPVOID parameter) {
    static_cast<AudioCapture*>(parameter)->RunCaptureThread();
    return 0;
}

void AudioCapture::RunCaptureThread() {
    // Declared before the stream, so it is destroyed after it: the COM pointers must be released
    // before CoUninitialize.
    ComApartment apartment;
    Stream stream;
    // Leaving here keeps loopEnded false, which makes later calls of Start return false, and
    // OnCaptureStopped is not called.
    if (!stream.Open(proxy.get()))
        return;
    RunLoop(stream);
    // Called before loopEnded is set: a Start from inside this callback returns false instead of
    // waiting for its own thread.
    if (proxy)
        proxy->OnCaptureStopped();
    threadId = 0;
    loopEnded = true;
}

void AudioCapture::RunLoop(Stream& stream) {
    // Kept across polls so that packets of similar size reuse the memory.
    std::vector<short> samples;
    // Zero, as written by Stop, is no valid thread id, so it ends the loop at the next check.
    while (GetCurrentThreadId() == threadId) {
        if (!Poll(stream, samples))
            return;
        PauseAfterPoll();
    }
}

// Handles one packet at most. False ends the loop for good, while an empty queue is a normal
// result and gives true.
bool AudioCapture::Poll(Stream& stream, std::vector<short>& samples) {
    IAudioCaptureClient* capture = stream.Capture();
    const WAVEFORMATEX& format = stream.Format();
    UINT32 waitingFrames = 0;
    if (FAILED(capture->GetNextPacketSize(&waitingFrames)))
        return false;
    if (waitingFrames == 0) {
        Deliver(nullptr, 0, format);
        return true;
    }

    BYTE* data = nullptr;
    UINT32 frames = 0;
    DWORD flags = 0;
    HRESULT result = capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
    if (FAILED(result))
        return false;
    // This is a success code, so the check above lets it pass; no packet is held and nothing needs
    // releasing.
    if (result == AUDCLNT_S_BUFFER_EMPTY)
        return true;
    if (frames != 0) {
        // A packet without data means the stream is gone.
        if (!data) {
            capture->ReleaseBuffer(frames);
            return false;
        }
        size_t bytes = static_cast<size_t>(frames) * format.nBlockAlign;
        // Rounded up to whole shorts: 480 frames of 4 bytes are 1920 bytes and 960 samples, and 3
        // bytes would take 2. The zero fill is what the owner gets as silence when a flag below
        // prevents the copy.
        samples.assign((bytes + 1) / 2, 0);
        if ((flags & (AUDCLNT_BUFFERFLAGS_SILENT | AUDCLNT_BUFFERFLAGS_TIMESTAMP_ERROR)) == 0)
            std::memcpy(samples.data(), data, bytes);
        Deliver(samples.data(), static_cast<int>(samples.size()), format);
    }
    if (FAILED(capture->ReleaseBuffer(frames)))
        return false;
    // The count is not used; only a failure matters, which ends the loop without another pause.
    return SUCCEEDED(capture->GetNextPacketSize(&waitingFrames));
}

void AudioCapture::Deliver(const short* samples, int sampleCount, const WAVEFORMATEX& format) {
    if (proxy)
        proxy->OnCaptureData(samples, sampleCount, format.nBlockAlign, format.wBitsPerSample, format.nChannels);
}

void AudioCapture::PauseAfterPoll() const {
    // Read once, so the test and the Sleep see the same value even if another thread changes it. A
    // negative interval becomes 0, which only yields the time slice.
    int interval = pollInterval;
    // Without the finer timer a short Sleep could last a whole default tick of about 15 ms. Each
    // begin needs an end with the same value.
    timeBeginPeriod(1);
    Sleep(interval > 0 ? static_cast<DWORD>(interval) : 0);
    timeEndPeriod(1);
}
