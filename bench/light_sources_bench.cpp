// Measures the two light sources at their own rates (run by hand, not a test):
//   - the music visualizer: CPU time per frame over 1,000 frames of
//     music-like input, and its share of one core at one frame every 15 ms
//     plus the frame's own time;
//   - the screen light: its share of one core while it captures the desktop
//     at its capped rate.
// The goal for both is under 2 % of one core.
#include <windows.h>
#include <gdiplus.h>
#include <mmreg.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "ScreenLight.h"
#include "Visualizer.h"

namespace {

constexpr int kRate = 48000;
constexpr int kPacketFrames = 480;  // 10 ms, as the audio engine delivers
constexpr int kFrames = 1000;

double Seconds(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<double>(value.QuadPart) / 1e7;
}

double ThreadCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    return Seconds(kernel) + Seconds(user);
}

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return Seconds(kernel) + Seconds(user);
}

// Stereo float packets that behave like music: a kick drum twice a second,
// a slowly swelling chord and hi-hat noise.
class MusicSource {
public:
    std::vector<float> NextPacket() {
        std::vector<float> values(kPacketFrames * 2);
        for (int frame = 0; frame < kPacketFrames; ++frame, ++position) {
            double t = static_cast<double>(position) / kRate;
            double beat = std::fmod(t, 0.5);
            double kick = std::exp(-beat * 18) * std::sin(2 * 3.14159265 * 55 * beat);
            double swell = 0.5 + 0.5 * std::sin(2 * 3.14159265 * 0.2 * t);
            double chord = swell * (std::sin(2 * 3.14159265 * 220 * t) + std::sin(2 * 3.14159265 * 277 * t) +
                                    std::sin(2 * 3.14159265 * 330 * t)) / 3;
            double hat = std::fmod(t, 0.25) < 0.03 ? noise(random) : 0.0;
            float left = static_cast<float>(0.5 * kick + 0.3 * chord + 0.1 * hat);
            values[2 * frame] = left;
            values[2 * frame + 1] = left * 0.9f;
        }
        return values;
    }

private:
    long long position = 0;
    std::mt19937 random{7};
    std::uniform_real_distribution<double> noise{-1.0, 1.0};
};

void BenchVisualizer(int foreground, int background) {
    auto visualizer = std::make_unique<Visualizer>();
    visualizer->foregroundPattern = foreground;
    visualizer->backgroundPattern = background;
    visualizer->backgroundBrightness = 60;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format.nChannels = 2;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 32;
    format.nBlockAlign = 8;
    format.nAvgBytesPerSec = kRate * 8;

    // The packets of 15 s of music, made before the clock starts.
    MusicSource music;
    std::vector<std::vector<float>> packets;
    for (int i = 0; i < kFrames * 3 / 2 + 1; ++i)
        packets.push_back(music.NextPacket());

    size_t next = 0;
    double cpuStart = ThreadCpuSeconds();
    auto wallStart = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        // 15 ms of sound arrive per frame: one packet, then two.
        for (int packet = 0; packet < 1 + frame % 2; ++packet, ++next)
            visualizer->FeedPacket(reinterpret_cast<const BYTE*>(packets[next].data()), kPacketFrames, format);
        visualizer->RenderFrame();
    }
    double cpu = ThreadCpuSeconds() - cpuStart;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    double cpuPerFrame = cpu / kFrames;
    double wallPerFrame = wall / kFrames;
    double share = cpuPerFrame / (0.015 + wallPerFrame) * 100;
    std::printf("visualizer, patterns %2d over %2d: %7.1f us CPU per frame (%.1f us wall), %.2f %% of one core "
                "at a frame every 15 ms\n",
                foreground, background, cpuPerFrame * 1e6, wallPerFrame * 1e6, share);
}

void BenchScreenLight() {
    ScreenLight light;
    light.enabled = true;
    light.Start(18, 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    unsigned capturesStart = light.CaptureCount();
    double cpuStart = ProcessCpuSeconds();
    auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    double cpu = ProcessCpuSeconds() - cpuStart;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    unsigned captures = light.CaptureCount() - capturesStart;

    std::printf("screen light: %.1f captures a second, %.2f ms CPU per capture, %.2f %% of one core\n",
                captures / wall, captures ? cpu / captures * 1e3 : 0.0, cpu / wall * 100);
}

} // namespace

int wmain() {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);

    BenchVisualizer(15, 0);   // the defaults
    BenchVisualizer(17, 15);  // the costliest pair: a hue wheel over the sine rainbow
    BenchVisualizer(18, 16);
    BenchScreenLight();

    Gdiplus::GdiplusShutdown(token);
    return 0;
}
