/*
 * Turns captured sound packets into coloured frames on one render thread. Packets are averaged
 * down and pushed into sampleWindow; the transform of that window raises bars, which decay and are
 * smoothed into displayLevels, and those decide per pixel which of two pattern canvases shows.
 * captureLock covers devices and stream, canvasLock the canvas swap, wakeLock the pauses. Methods
 * ending in Locked expect captureLock to be held already. Device notifications only set a flag,
 * which the render thread acts on between frames.
 */
#include "Visualizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "CoreAudioDevices.h"
#include "SampleDecoder.h"
#include "SpectrumFft.h"
#include "SpectrumPatterns.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr int kFramePauseMs = 15;
constexpr int kIdlePauseMs = 500;
// An even display level at or above this counts as sound for the idle detection.
constexpr float kAudibleLevel = 0.0001f;

uint32_t ScaleByFactor(uint32_t colour, float factor) {
    int red = static_cast<int>(static_cast<float>(colour & 0xFF) * factor) & 0xFF;
    int green = static_cast<int>(static_cast<float>(colour >> 8 & 0xFF) * factor) & 0xFF;
    int blue = static_cast<int>(static_cast<float>(colour >> 16 & 0xFF) * factor) & 0xFF;
    return SpectrumPatterns::Rgb(red, green, blue);
}

} // namespace

Visualizer::Visualizer() {
    ResetAnalysis();
}

Visualizer::~Visualizer() {
    // The thread is joined before captureLock is taken, because a frame takes that lock itself and
    // the join would otherwise never end.
    Stop();

    std::lock_guard<std::mutex> guard(captureLock);
    // AddRef counts nothing, so a registration does not keep this object alive and must be
    // withdrawn before it goes.
    if (enumerator && notificationsRegistered)
        enumerator->UnregisterEndpointNotificationCallback(this);
    StopCaptureLocked();
    ClearEndpointsLocked();
    enumerator.Reset();
}

// Writes settings, counters and both canvas pointers without a lock, so no render thread may be
// running. The constructor calls it too, which gives CopyFrontCanvas a canvas to read before the
// first frame.
void Visualizer::ResetAnalysis() {
    inputGain = 270;
    smoothingWidth = 8;
    decayPercent = 80;
    endpointIndex = 0;
    hueSpeed = 500.0f;
    backgroundBrightness = 100;
    backgroundPattern = 0;
    foregroundPattern = 15;
    idleFrames = 120;
    idleCount = 0;
    idleOnlyBackground = false;
    hue = 0.0f;
    for (int i = 0; i < BarCount; ++i) {
        hannWindow[i] = static_cast<float>(0.5 * (1.0 - std::cos(2.0 * 3.14159265358979323846 * i / 256.0)));
        levelRamp[i] = 0.04f + 0.5f * static_cast<float>(i) / 256.0f;
    }
    std::fill(std::begin(bars), std::end(bars), 0.0f);
    backCanvas = &outputCanvases[0];
    frontCanvas = &outputCanvases[1];
}

void Visualizer::Init() {
    OpenEndpoints();
    ResetAnalysis();
    RestartCapture();
}

void Visualizer::OpenEndpoints() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::lock_guard<std::mutex> guard(captureLock);
    if (enumerator && notificationsRegistered)
        enumerator->UnregisterEndpointNotificationCallback(this);
    notificationsRegistered = false;
    enumerator.Reset();
    ClearEndpointsLocked();
    if (FAILED(CoreAudioDevices::CreateEnumerator(&enumerator)) || !enumerator) {
        enumerator.Reset();
        return;
    }
    notificationsRegistered = SUCCEEDED(enumerator->RegisterEndpointNotificationCallback(this));
    AddDefaultEndpointLocked();
}

void Visualizer::AddDefaultEndpointLocked() {
    ComPtr<IMMDevice> endpoint;
    if (!enumerator || FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &endpoint)) || !endpoint)
        return;
    // The three lists run in parallel by index, so they grow and are cleared together. The false
    // marks a render endpoint, which RestartCaptureLocked opens in loopback mode.
    endpointNames.emplace_back(DefaultEndpointName);
    endpoints.push_back(endpoint);
    endpointIsCapture.push_back(false);
}

void Visualizer::ClearEndpointsLocked() {
    endpointNames.clear();
    endpoints.clear();
    endpointIsCapture.clear();
}

void Visualizer::RestartCapture() {
    std::lock_guard<std::mutex> guard(captureLock);
    RestartCaptureLocked();
}

void Visualizer::StopCaptureLocked() {
    if (audioClient)
        audioClient->Stop();
    captureClient.Reset();
    audioClient.Reset();
    mixFormat.reset();
}

void Visualizer::RestartCaptureLocked() {
    StopCaptureLocked();
    int index = endpointIndex;
    if (index < 0 || index >= static_cast<int>(endpoints.size())) {
        endpointIndex = 0;
        index = 0;
    }
    if (endpoints.empty())
        return;

    ComPtr<IAudioClient> client;
    if (FAILED(endpoints[index]->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                          reinterpret_cast<void**>(client.GetAddressOf()))) ||
        !client)
        return;
    WAVEFORMATEX* format = nullptr;
    HRESULT result = client->GetMixFormat(&format);
    // GetMixFormat leaves the memory to the caller; owning it at once frees it on each early
    // return.
    std::unique_ptr<WAVEFORMATEX, CoTaskMemFreer> ownedFormat(format);
    if (FAILED(result) || !ownedFormat)
        return;
    DWORD flags = endpointIsCapture[index] ? 0 : AUDCLNT_STREAMFLAGS_LOOPBACK;
    if (FAILED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, 0, 0, ownedFormat.get(), nullptr)))
        return;
    ComPtr<IAudioCaptureClient> capture;
    if (FAILED(client->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void**>(capture.GetAddressOf()))) ||
        !capture)
        return;
    if (FAILED(client->Start()))
        return;
    // The members are set only after every step has succeeded, so a non-null captureClient comes
    // with a started stream and its mixFormat, which TakePacketsLocked dereferences unchecked.
    audioClient = client;
    captureClient = capture;
    mixFormat = std::move(ownedFormat);
}

void Visualizer::Stop() {
    running = false;
    {
        // The empty locked block waits until the render thread is either before its check of
        // running or already asleep. Without it the notification could fall between check and
        // sleep, and the join would last out the pause, up to 500 ms.
        std::lock_guard<std::mutex> guard(wakeLock);
    }
    wake.notify_all();
    if (renderThread.joinable())
        renderThread.join();
}

void Visualizer::Start() {
    if (renderThread.joinable())
        return;
    // Set before the thread exists, since Run tests it first and would otherwise return at once.
    running = true;
    renderThread = std::thread(&Visualizer::Run, this);
}

int Visualizer::EndpointCount() const {
    std::lock_guard<std::mutex> guard(captureLock);
    return static_cast<int>(endpoints.size());
}

bool Visualizer::IsCapturing() const {
    std::lock_guard<std::mutex> guard(captureLock);
    return captureClient != nullptr;
}

HRESULT STDMETHODCALLTYPE Visualizer::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(IMMNotificationClient))) {
        *object = static_cast<IMMNotificationClient*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE Visualizer::OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) {
    // Windows reports each role separately; reacting only to the console role matches what
    // AddDefaultEndpointLocked asks for and avoids a restart per role.
    if (flow == eRender && role == eConsole) {
        {
            std::lock_guard<std::mutex> guard(wakeLock);
            defaultDeviceChanged = true;
        }
        wake.notify_all();
    }
    return S_OK;
}

void Visualizer::ApplyPendingDeviceChange() {
    // The flag is read and cleared in one step before the rebuild, so a change that arrives during
    // the rebuild sets it again and is handled on the next pass.
    if (!defaultDeviceChanged.exchange(false))
        return;
    std::lock_guard<std::mutex> guard(captureLock);
    ClearEndpointsLocked();
    AddDefaultEndpointLocked();
    if (!endpoints.empty())
        RestartCaptureLocked();
    else
        StopCaptureLocked();
}

// --- Render loop -------------------------------------------------------------

void Visualizer::Run() {
    HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    while (running) {
        ApplyPendingDeviceChange();
        if (!enabled) {
            WaitBetweenFrames(kIdlePauseMs, true);
            continue;
        }
        RenderFrame();
        WaitBetweenFrames(kFramePauseMs, false);
    }
    // S_FALSE, meaning COM was already initialised on this thread, also counts as success and
    // needs its matching call; a failed initialisation must not be balanced.
    if (SUCCEEDED(com))
        CoUninitialize();
}

// A device change ends only the idle wait; after a frame it is picked up within 15 ms anyway. A
// change of enabled wakes nothing, so the loop notices it after at most one pause.
void Visualizer::WaitBetweenFrames(int milliseconds, bool wakeOnDeviceChange) {
    std::unique_lock<std::mutex> lock(wakeLock);
    wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
        return !running || (wakeOnDeviceChange && defaultDeviceChanged);
    });
}

void Visualizer::RenderFrame() {
    ProcessAudio();
    if (hue >= 360.0f)
        hue = 0.0f;
    else if (hue < 0.0f)
        hue = 360.0f;
    RenderPattern(backgroundPattern, backgroundBrightness, backgroundCanvas);
    RenderPattern(foregroundPattern, 100, foregroundCanvas);
    float idleFactor = UpdateIdleFactor();
    {
        // The patterns are drawn before the lock is taken, so a copying thread waits only for the
        // composition. The swap lies inside because the canvas that was in front is the next one
        // to be overwritten.
        std::lock_guard<std::mutex> guard(canvasLock);
        ComposeFrame(idleFactor);
        SpectrumCanvas* composed = backCanvas;
        backCanvas = frontCanvas.load(std::memory_order_relaxed);
        frontCanvas.store(composed, std::memory_order_release);
    }
    hue += hueSpeed / 100.0f;
}

// With idleFrames at 120 the factor is 0 up to a count of 120, 0.5 at 240 and 1 at 360, where the
// cap holds it. One audible level sets the count back to 0. ComposeFrame reads idleCount too, so
// this has to run first.
float Visualizer::UpdateIdleFactor() {
    idleCount += 1;
    for (int i = 0; i < BarCount; i += 2) {
        if (displayLevels[i] >= kAudibleLevel) {
            idleCount = 0;
            break;
        }
    }
    if (idleCount < idleFrames)
        return 0.0f;
    idleCount = std::min(idleCount, 3 * idleFrames);
    return static_cast<float>(idleCount - idleFrames) / static_cast<float>(2 * idleFrames);
}

void Visualizer::RenderPattern(int pattern, int brightness, SpectrumCanvas& canvas) const {
    SpectrumPatterns::Render(pattern, brightness, hue, canvas);
}

void Visualizer::ComposeFrame(float idleFactor) {
    // The background canvas is drawn anew every frame, so the idle rule can
    // be applied to it in place.
    if (idleOnlyBackground) {
        if (idleCount < idleFrames) {
            std::fill(std::begin(backgroundCanvas.pixels), std::end(backgroundCanvas.pixels), 0u);
        } else {
            for (uint32_t& pixel : backgroundCanvas.pixels)
                pixel = ScaleByFactor(pixel, idleFactor);
        }
    }

    SpectrumCanvas& canvas = *backCanvas;
    for (int row = 0; row < SpectrumCanvas::Rows; ++row) {
        // Row 63 lights above 1/64 and row 0 would need more than 1.0, so bars grow upwards: a
        // level of 0.5 lights rows 33 to 63. Row 0 is then overwritten by the bass meter.
        const float threshold = static_cast<float>(64 - row) / 64.0f;
        const uint32_t* lit = foregroundCanvas.Row(row);
        const uint32_t* unlit = backgroundCanvas.Row(row);
        uint32_t* out = canvas.Row(row);
        for (int column = 0; column < SpectrumCanvas::Columns; ++column)
            out[column] = displayLevels[column] > threshold ? lit[column] : unlit[column];
    }
    // Row 0 is the bass meter: a bar growing from the middle towards both ends.
    const float bass = displayLevels[5] - 0.05f;
    // Columns 127 and 128 have threshold 0, columns 0 and 255 have 127/128. A bass of 0.5 lights
    // columns 64 to 191, and a level of 0.05 or less leaves the row unlit.
    for (int column = 0; column < SpectrumCanvas::Columns; ++column) {
        bool lit = column <= 127 ? bass > static_cast<float>(127 - column) / 128.0f
                                 : bass > static_cast<float>(column - 128) / 128.0f;
        canvas.pixels[column] = lit ? foregroundCanvas.pixels[column] : backgroundCanvas.pixels[column];
    }
}

void Visualizer::CopyFrontCanvas(SpectrumCanvas& copy) const {
    std::lock_guard<std::mutex> guard(canvasLock);
    std::memcpy(copy.pixels, frontCanvas.load(std::memory_order_acquire)->pixels, sizeof(copy.pixels));
}

// --- Analysis ----------------------------------------------------------------

void Visualizer::ProcessAudio() {
    const float keep = static_cast<float>(decayPercent) / 100.0f;
    // Decay comes before the intake, so AnalyseWindow compares the new level with an already
    // lowered bar: at 80 percent, 1.0 counts as 0.8.
    for (float& bar : bars)
        bar *= keep;
    TakeCapturedPackets();
    AnalyseWindow();
}

void Visualizer::TakeCapturedPackets() {
    std::lock_guard<std::mutex> guard(captureLock);
    const auto now = std::chrono::steady_clock::now();
    const bool took = TakePacketsLocked();
    // A loopback capture delivers no packets at all while nothing plays: the
    // window would keep the last music for good, the bars would never fall
    // and idle would never begin. What passed without packets was silence.
    if (!took && captureClient && lastIntake != std::chrono::steady_clock::time_point{})
        FeedSilenceLocked(now - lastIntake);
    if (took)
        silentFramesOwed = 0.0;
    lastIntake = now;
}

bool Visualizer::TakePacketsLocked() {
    bool took = false;
    while (captureClient) {
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        // An empty queue is reported by a success code with 0 frames, so the frame count has to be
        // tested too.
        if (FAILED(captureClient->GetBuffer(&data, &frames, &flags, nullptr, nullptr)) || frames == 0)
            return took;
        if (!data) {
            // The stream is gone; the next restart opens a new one.
            StopCaptureLocked();
            return took;
        }
        took = true;
        if (flags & AUDCLNT_BUFFERFLAGS_SILENT) {
            // Meant, though the flags could go unread: the buffer of a packet
            // flagged silent holds no meaningful values, so it is read as
            // silence rather than as floats.
            newSamples.assign((static_cast<size_t>(frames) + 3) / 4, 0.0f);
            PushSamples(newSamples.data(), newSamples.size());
        } else {
            FeedPacket(data, frames, *mixFormat);
        }
        captureClient->ReleaseBuffer(frames);
    }
    return took;
}

void Visualizer::FeedSilenceLocked(std::chrono::steady_clock::duration elapsed) {
    if (!mixFormat || mixFormat->nSamplesPerSec == 0)
        return;
    silentFramesOwed += std::chrono::duration<double>(elapsed).count() * mixFormat->nSamplesPerSec;
    // One sample stands for four frames, as in a packet; the rest waits for
    // the next frame.
    const double samples = std::floor(silentFramesOwed / 4.0);
    // At 48000 Hz a gap of 15 ms owes 720 frames, or 180 samples; at 44100 Hz it owes 661.5,
    // giving 165 samples with 1.5 frames carried over. The debt is settled before the cap below,
    // so a long gap leaves no backlog.
    silentFramesOwed -= samples * 4.0;
    if (samples < 1.0)
        return;
    newSamples.assign(static_cast<size_t>(std::min(samples, static_cast<double>(WindowSize))), 0.0f);
    PushSamples(newSamples.data(), newSamples.size());
}

void Visualizer::FeedPacket(const BYTE* data, UINT32 frames, const WAVEFORMATEX& format) {
    SampleDecoder decoder(format);
    if (!data || !decoder.IsSupported())
        return;
    // Every sample is the mean of four consecutive values; values past the
    // end of the packet (a short mono packet) count as silence.
    const size_t valueCount = static_cast<size_t>(frames) * decoder.Channels();
    const size_t groups = (static_cast<size_t>(frames) + 3) / 4;
    // Read once, so the whole packet is scaled alike even if the setting changes meanwhile.
    const float gain = static_cast<float>(inputGain.load());
    newSamples.resize(groups);
    for (size_t group = 0; group < groups; ++group) {
        float sum = 0.0f;
        for (size_t i = group * 4; i < group * 4 + 4; ++i)
            sum += i < valueCount ? decoder.Value(data, i) : 0.0f;
        newSamples[group] = sum / 4.0f * 2.0f * gain;
    }
    PushSamples(newSamples.data(), newSamples.size());
}

// Each sample enters the window twice; the window moves two places per sample.
void Visualizer::PushSamples(const float* samples, size_t count) {
    // Only the newest 256 samples fit. 120 samples shift the window by 240 places and keep 272 old
    // values; 300 samples skip the 44 oldest and replace everything.
    const size_t pairs = std::min(count, static_cast<size_t>(WindowSize / 2));
    samples += count - pairs;
    const size_t kept = WindowSize - 2 * pairs;
    std::memmove(sampleWindow, sampleWindow + 2 * pairs, kept * sizeof(float));
    for (size_t i = 0; i < pairs; ++i) {
        sampleWindow[kept + 2 * i] = samples[i];
        sampleWindow[kept + 2 * i + 1] = samples[i];
    }
}

void Visualizer::AnalyseWindow() {
    float spectrum[WindowSize];
    std::memcpy(spectrum, sampleWindow, sizeof(spectrum));
    for (int i = 0; i < BarCount; ++i)
        spectrum[i] *= hannWindow[i];
    SpectrumFft::Transform(spectrum);
    spectrum[0] = spectrum[2];
    for (int i = 0; i < BarCount; ++i)
        spectrum[i] *= levelRamp[i];

    for (int bin = 0; bin < 64; ++bin) {
        float re = spectrum[2 * bin];
        float im = spectrum[2 * bin + 1];
        float magnitude = std::sqrt(re * re + im * im);
        // A magnitude of 1 gives about 0.02 + 0.9 = 0.92. One of 0.1 gives about -0.39 and 0 gives
        // minus infinity; neither passes the test below, so the decayed bar stays.
        float level = std::min(1.0f, 0.5f * std::log10(1.1f * magnitude) + 0.9f * magnitude);
        float& bar = bars[4 * bin];
        if (level > bar)
            bar = level;
        if (bar < 0.0f)
            bar = 0.0f;
        bars[4 * bin + 1] = bars[4 * bin + 2] = bars[4 * bin + 3] = bar;
    }
    // Smoothing works on bars itself, so the next frame decays and compares the smoothed values.
    SmoothBars(bars, smoothingWidth);
    for (int k = 0; k < BarCount; ++k)
        displayLevels[k] += (bars[k] - displayLevels[k]) * 1.0f;
}

void Visualizer::SmoothBars(float (&levels)[BarCount], int width) {
    // The limit of 127 keeps every index below inside the array; a width of 0 leaves the levels
    // unchanged.
    const int w = std::clamp(width, 0, BarCount / 2 - 1);
    // Near the ends the average takes in fewer bars: with w = 8, bar 0 is the mean of bars 0 to 8
    // and bar 255 that of bars 247 to 255. Results are written in place, so later bars average
    // values already smoothed.
    for (int i = 0; i < w; ++i) {
        float left = 0.0f, right = 0.0f;
        for (int j = 0; j <= w + i; ++j)
            left += levels[j];
        for (int j = BarCount - 1 - w - i; j < BarCount; ++j)
            right += levels[j];
        const float count = static_cast<float>(w + i + 1);
        levels[i] = left / count;
        levels[BarCount - 1 - i] = right / count;
    }
    const float span = static_cast<float>(2 * w + 1);
    for (int i = w; i <= BarCount - 1 - w; ++i) {
        float sum = levels[i];
        for (int k = 1; k <= w; ++k)
            sum += levels[i - k] + levels[i + k];
        levels[i] = sum / span;
    }
}
