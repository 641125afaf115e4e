#pragma once

#include <windows.h>
#include <mmreg.h>

#include <atomic>
#include <memory>
#include <vector>

// Records what the default output device plays (shared-mode loopback) as
// 16-bit PCM and hands at most one packet per poll interval to its owner
// through a proxy of member-function callbacks. It knows nothing of levels
// or keyboards: it only delivers packets, on its own thread.
class AudioCapture {
public:
    // The callbacks, all called on the capture thread.
    class IProxy {
    public:
        virtual ~IProxy() = default;
        // Once, after the capture loop has ended.
        virtual void OnCaptureStopped() = 0;
        // Once per poll: a packet, or null and 0 when none was waiting. The
        // samples are valid only during the call.
        virtual void OnCaptureData(const short* samples, int sampleCount, int blockAlign,
                                   int bitsPerSample, int channels) = 0;
        // Once, with the format the stream is opened with, before it is opened.
        virtual void OnCaptureFormat(WAVEFORMATEX* format) = 0;
    };

    // Calls member functions of one owner object; a null function is skipped.
    template <class Owner>
    class Proxy final : public IProxy {
    public:
        using FormatHandler = void (Owner::*)(WAVEFORMATEX* format);
        using DataHandler = void (Owner::*)(const short* samples, int sampleCount, int blockAlign,
                                            int bitsPerSample, int channels);
        using StoppedHandler = void (Owner::*)();

        Proxy(Owner* owner, FormatHandler format, DataHandler data, StoppedHandler stopped)
            : owner(owner), format(format), data(data), stopped(stopped) {}

        void OnCaptureStopped() override {
            if (owner && stopped)
                (owner->*stopped)();
        }
        void OnCaptureData(const short* samples, int sampleCount, int blockAlign, int bitsPerSample,
                           int channels) override {
            if (owner && data)
                (owner->*data)(samples, sampleCount, blockAlign, bitsPerSample, channels);
        }
        void OnCaptureFormat(WAVEFORMATEX* captureFormat) override {
            if (owner && format)
                (owner->*format)(captureFormat);
        }

    private:
        Owner* owner;
        FormatHandler format;
        DataHandler data;
        StoppedHandler stopped;
    };

    AudioCapture() = default;
    // Ends the loop and waits for the thread before the proxy goes.
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // Replaces the callbacks. Nothing happens for a null owner, nor while the
    // capture thread runs (the thread reads the proxy without a lock).
    template <class Owner>
    bool SetProxy(Owner* owner, typename Proxy<Owner>::DataHandler data,
                  typename Proxy<Owner>::FormatHandler format,
                  typename Proxy<Owner>::StoppedHandler stopped) {
        if (!owner || IsRunning())
            return false;
        proxy = std::make_unique<Proxy<Owner>>(owner, format, data, stopped);
        return true;
    }

    // Starts the capture thread unless one exists. A thread that ended after
    // its loop is replaced by a new one; one that ended during set-up (no
    // output device, a failing audio call) is kept, so the capture is not
    // tried again.
    bool Start();

    // Asks the loop to end; it does after the current poll and pause at the latest.
    void Stop() { threadId = 0; }

    // True until the capture thread has finished.
    bool IsRunning() const;

    // Waits for the capture thread to finish; true when it has (or never ran).
    bool WaitUntilEnded(DWORD timeoutMs) const;

    // The thread procedure; the parameter is the AudioCapture. Always 0.
    static DWORD WINAPI ThreadProc(LPVOID parameter);

    // The loop runs while this equals the id of the thread running it; any
    // other value ends it.
    std::atomic<DWORD> threadId{0};
    // Pause after every poll, in milliseconds, read before every pause.
    std::atomic<int> pollInterval{100};

private:
    class Stream;

    void RunCaptureThread();
    void RunLoop(Stream& stream);
    bool Poll(Stream& stream, std::vector<short>& samples);
    void Deliver(const short* samples, int sampleCount, const WAVEFORMATEX& format);
    void PauseAfterPoll() const;

    // Owned here alone: closed by a restart or by the destructor, never by the thread.
    HANDLE thread = nullptr;
    std::unique_ptr<IProxy> proxy;
    std::atomic<bool> loopEnded{false};
};
