#pragma once

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SpectrumCanvas.h"

// The music light source. It records what the default output device plays
// (a loopback capture of its own), analyses it with a 512-value real FFT into
// 256 bar levels with peak hold, decay and smoothing, and every 15 ms
// composes a 256 × 64 colour frame on its render thread: pixels under a bar
// take the foreground pattern, the others the background pattern, and the
// top row is a bass meter. The finished frame is published in frontCanvas.
// It follows changes of the default output device through the endpoint
// notifications it implements (without reference counting: it lives as long
// as its owner).
class Visualizer : public IMMNotificationClient {
public:
    static constexpr int BarCount = 256;
    static constexpr int WindowSize = 512;
    static constexpr const wchar_t* DefaultEndpointName = L"Default Loopback Device";

    Visualizer();
    // Ends the render thread, stops the notifications and releases the capture.
    virtual ~Visualizer();
    Visualizer(const Visualizer&) = delete;
    Visualizer& operator=(const Visualizer&) = delete;

    // Opens the default endpoint, resets every setting and the analysis and
    // starts the capture. Called once, before Start.
    void Init();
    // Rebuilds the endpoint list from the default render endpoint and
    // registers for default-device changes (COM multithreaded on this thread).
    void OpenEndpoints();
    // Closes the current capture and opens one on endpoints[endpointIndex].
    void RestartCapture();
    // Starts the render thread (once).
    void Start();
    // Ends the render thread and waits for it; capture and notifications
    // stay until the object goes.
    void Stop();

    // One frame of the render loop without its pause: analysis, both
    // patterns, idle detection, composition, publication, hue step. Only for
    // the render thread, or while no render thread runs.
    void RenderFrame();
    // Decay, intake of the captured packets and the analysis into bars and displayLevels.
    void ProcessAudio();
    // Adds one packet of the stream to the analysis window; values of any
    // format other than float are converted, unsupported formats are skipped.
    void FeedPacket(const BYTE* data, UINT32 frames, const WAVEFORMATEX& format);
    void RenderPattern(int pattern, int brightness, SpectrumCanvas& canvas) const;
    // Composes backCanvas from the pattern canvases and displayLevels. With
    // idleOnlyBackground the background canvas is blacked out, or scaled by
    // the idle factor once the spectrum has been idle long enough, first.
    void ComposeFrame(float idleFactor);
    // The in-place moving average of width W over 256 bars.
    static void SmoothBars(float (&levels)[BarCount], int width);

    // A copy of the last finished frame, never one being written.
    void CopyFrontCanvas(SpectrumCanvas& copy) const;
    int EndpointCount() const;
    bool IsCapturing() const;

    // IMMNotificationClient
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
    // Hands the rebuild and restart to the render thread, which does them
    // between two frames: the capture objects it reads are never swapped
    // under it, and no audio object is released on the notification thread.
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR deviceId) override;
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

    // Analysis state, written by the render thread.
    float bars[BarCount] = {};
    float sampleWindow[WindowSize] = {};
    float hannWindow[BarCount] = {};
    float levelRamp[BarCount] = {};
    float displayLevels[BarCount] = {};

    // Settings; the lighting tab writes gain, patterns, brightness and
    // endpoint while the render thread idles (enabled cleared for 150 ms).
    std::atomic<int> inputGain{270};
    int smoothingWidth = 8;
    int decayPercent = 80;
    std::atomic<int> endpointIndex{0};
    std::atomic<SpectrumCanvas*> frontCanvas{nullptr};
    SpectrumCanvas* backCanvas = nullptr;
    float hueSpeed = 500.0f;
    std::atomic<int> backgroundBrightness{100};
    std::atomic<int> backgroundPattern{0};
    std::atomic<int> foregroundPattern{15};
    int idleFrames = 120;
    int idleCount = 0;
    // While set, unlit pixels stay black during music and the background
    // fades in after idleFrames silent frames; while clear (the default) the
    // background always shows behind the bars.
    bool idleOnlyBackground = false;
    float hue = 0.0f;
    std::atomic<bool> enabled{false};
    std::atomic<bool> running{false};

    SpectrumCanvas backgroundCanvas;
    SpectrumCanvas foregroundCanvas;
    SpectrumCanvas outputCanvases[2];

private:
    struct CoTaskMemFreer {
        void operator()(void* memory) const { CoTaskMemFree(memory); }
    };

    void ResetAnalysis();
    void Run();
    void WaitBetweenFrames(int milliseconds, bool wakeOnDeviceChange);
    void ApplyPendingDeviceChange();
    void AddDefaultEndpointLocked();
    void ClearEndpointsLocked();
    void RestartCaptureLocked();
    void StopCaptureLocked();
    void TakeCapturedPackets();
    // True when at least one packet came.
    bool TakePacketsLocked();
    void FeedSilenceLocked(std::chrono::steady_clock::duration elapsed);
    void AnalyseWindow();
    float UpdateIdleFactor();
    void PushSamples(const float* samples, size_t count);

    // Guards the enumerator, the endpoint lists and the capture objects.
    mutable std::mutex captureLock;
    Microsoft::WRL::ComPtr<IMMDeviceEnumerator> enumerator;
    bool notificationsRegistered = false;
    std::vector<std::wstring> endpointNames;
    std::vector<Microsoft::WRL::ComPtr<IMMDevice>> endpoints;
    std::vector<bool> endpointIsCapture;
    Microsoft::WRL::ComPtr<IAudioClient> audioClient;
    Microsoft::WRL::ComPtr<IAudioCaptureClient> captureClient;
    std::unique_ptr<WAVEFORMATEX, CoTaskMemFreer> mixFormat;

    // Guards the composition into backCanvas and its publication against copies.
    mutable std::mutex canvasLock;

    std::atomic<bool> defaultDeviceChanged{false};
    std::mutex wakeLock;
    std::condition_variable wake;
    std::thread renderThread;
    std::vector<float> newSamples;
    // When packets were last looked for, and frames of silence not yet fed.
    std::chrono::steady_clock::time_point lastIntake{};
    double silentFramesOwed = 0.0;
};
