// The visualizer's arithmetic, pinned with values worked out here from the
// documented formulas (a direct DFT instead of the FFT, plain loops for the
// rest): FFT packing, window, level formula, bands, smoothing, decay, idle.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmreg.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "FakeAudioSystem.h"
#include "SpectrumFft.h"
#include "SpectrumPatterns.h"
#include "Visualizer.h"

namespace {

// Written out because M_PI is not part of standard C++.
constexpr double kPi = 3.14159265358979323846;

// X_k / 512 with the positive exponent, in double precision.
std::complex<double> DirectBin(const std::vector<double>& x, int k) {
    // Sums all 512 terms for one bin: slow, but independent of the FFT that it checks.
    std::complex<double> sum = 0;
    for (int n = 0; n < 512; ++n)
        sum += x[n] * std::polar(1.0, 2 * kPi * n * k / 512);
    return sum / 512.0;
}

// The packed spectrum: P[0] = X_0, P[1] = X_256, P[2k], P[2k+1] = X_k.
std::vector<double> DirectPacked(const std::vector<double>& x) {
    // For real input X_0 and X_256 have no imaginary part, so their real parts share the first two
    // slots. Bin 37, for example, lies in slots 74 and 75.
    std::vector<double> packed(512);
    packed[0] = DirectBin(x, 0).real();
    packed[1] = DirectBin(x, 256).real();
    for (int k = 1; k < 256; ++k) {
        auto bin = DirectBin(x, k);
        packed[2 * k] = bin.real();
        packed[2 * k + 1] = bin.imag();
    }
    return packed;
}

// Bars of one analysis from zero bars, following the documented steps.
std::vector<double> ExpectedBars(const float (&window)[512], std::vector<double> decayed) {
    // The window covers the first 256 of the 512 samples; the second half enters the transform
    // unchanged.
    std::vector<double> x(window, window + 512);
    for (int i = 0; i < 256; ++i)
        x[i] *= 0.5 * (1 - std::cos(2 * kPi * i / 256));
    std::vector<double> p = DirectPacked(x);
    // Bin 1's real part replaces the constant part, so an offset in the sound doesn't light the
    // first band. It must come before the ramp, which scales slot 0 by its own factor.
    p[0] = p[2];
    for (int i = 0; i < 256; ++i)
        p[i] *= 0.04 + 0.5 * i / 256;
    // Starting from the decayed bars lets a band keep its old height when the new level is lower.
    std::vector<double> bars = decayed;
    // Each of the 64 bands reads one pair of slots and fills four bars, so band 2 sets bars 8 to
    // 11.
    for (int b = 0; b < 64; ++b) {
        double m = std::sqrt(p[2 * b] * p[2 * b] + p[2 * b + 1] * p[2 * b + 1]);
        // m = 1 gives 0.5 * log10(1.1) + 0.9, about 0.92. m = 0.1 gives about -0.39, which can't
        // beat a bar at 0, and m = 0 gives minus infinity.
        double level = std::min(1.0, 0.5 * std::log10(1.1 * m) + 0.9 * m);
        if (level > bars[4 * b])
            bars[4 * b] = level;
        if (bars[4 * b] < 0)
            bars[4 * b] = 0;
        bars[4 * b + 1] = bars[4 * b + 2] = bars[4 * b + 3] = bars[4 * b];
    }
    // The smoothing works in place, so later averages include bars that were already replaced. The
    // loop order is therefore part of the result.
    const int w = 8;
    // Near the edges the average reaches from the edge to w bars past the current one: 9 bars for
    // i = 0, up to 16 for i = 7.
    for (int i = 0; i < w; ++i) {
        double left = 0, right = 0;
        for (int j = 0; j <= w + i; ++j)
            left += bars[j];
        for (int j = 255 - w - i; j <= 255; ++j)
            right += bars[j];
        bars[i] = left / (w + i + 1);
        bars[255 - i] = right / (w + i + 1);
    }
    // Bars 8 to 247 average 17 values: the eight on the left are already smoothed, those on the
    // right mostly not yet.
    for (int i = w; i <= 255 - w; ++i) {
        double sum = bars[i];
        for (int k = 1; k <= w; ++k)
            sum += bars[i - k] + bars[i + k];
        bars[i] = sum / (2 * w + 1);
    }
    return bars;
}

std::unique_ptr<Visualizer> MakeVisualizer() {
    return std::make_unique<Visualizer>();
}

TEST(SpectrumFftTest, MatchesADirectTransformInPackedForm) {
    // A fixed seed gives the same input on every run.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    float values[512];
    std::vector<double> x(512);
    for (int i = 0; i < 512; ++i)
        x[i] = values[i] = value(random);
    // A strong tone on top, as music has.
    for (int i = 0; i < 512; ++i) {
        values[i] += static_cast<float>(3 * std::cos(2 * kPi * 37 * i / 512 + 0.3));
        // Takes the value back after rounding to float, so both transforms see exactly the same
        // input.
        x[i] = values[i];
    }

    // Works in place: the samples are replaced by the packed spectrum.
    SpectrumFft::Transform(values);

    std::vector<double> expected = DirectPacked(x);
    for (int i = 0; i < 512; ++i)
        EXPECT_NEAR(values[i], expected[i], 2e-6) << "value " << i;
    // 3 cos(wn + phase) gives 1.5 e^(-i phase) in its bin under the positive exponent.
    EXPECT_NEAR(values[74], 1.5 * std::cos(0.3), 0.1) << "the tone's real part in bin 37";
    // The negative sign tells the exponent's direction, as the opposite one would give a positive
    // value. The wide tolerance leaves room for the random part in the same bin.
    EXPECT_NEAR(values[75], -1.5 * std::sin(0.3), 0.1) << "the tone's imaginary part in bin 37";
}

// The window has a period of 256, so it peaks at 128. The ramp at 128 is 0.04 + 0.5 * 128 / 256 =
// 0.29.
TEST(VisualizerAnalysisTest, WindowAndRampFollowTheirFormulas) {
    auto visualizer = MakeVisualizer();
    EXPECT_FLOAT_EQ(visualizer->hannWindow[0], 0.0f);
    EXPECT_FLOAT_EQ(visualizer->hannWindow[64], 0.5f);
    EXPECT_FLOAT_EQ(visualizer->hannWindow[128], 1.0f);
    EXPECT_NEAR(visualizer->hannWindow[200], 0.5 * (1 - std::cos(2 * kPi * 200 / 256)), 1e-7);
    EXPECT_FLOAT_EQ(visualizer->levelRamp[0], 0.04f);
    EXPECT_FLOAT_EQ(visualizer->levelRamp[128], 0.29f);
    EXPECT_FLOAT_EQ(visualizer->levelRamp[255], 0.04f + 0.498046875f);
}

TEST(VisualizerAnalysisTest, LevelsAndBarsOfKnownSound) {
    auto visualizer = MakeVisualizer();
    for (int i = 0; i < 512; ++i) {
        // Tones in bins 9, 60 and 130. The bands end at bin 63, so the last tone's own bin belongs
        // to no bar.
        visualizer->sampleWindow[i] = static_cast<float>(40 * std::sin(2 * kPi * 9 * i / 512) +
                                                         25 * std::cos(2 * kPi * 60 * i / 512) +
                                                         60 * std::sin(2 * kPi * 130 * i / 512 + 1));
    }
    // Worked out before the call, from the samples as they go in.
    std::vector<double> expected = ExpectedBars(visualizer->sampleWindow, std::vector<double>(256, 0.0));

    visualizer->ProcessAudio();

    double highest = 0;
    for (int i = 0; i < 256; ++i) {
        EXPECT_NEAR(visualizer->bars[i], expected[i], 1e-4) << "bar " << i;
        EXPECT_FLOAT_EQ(visualizer->displayLevels[i], visualizer->bars[i]) << "display level " << i;
        highest = std::max(highest, expected[i]);
    }
    EXPECT_GT(highest, 0.3) << "the input must light some bars to mean anything";

    // The next frame decays by 20 % and only a higher level replaces a bar.
    std::vector<double> decayed(visualizer->bars, visualizer->bars + 256);
    // The expected decay is applied here, because ExpectedBars takes bars that have already
    // decayed.
    for (double& bar : decayed)
        bar *= 0.8;
    // Half the amplitude gives lower levels, so this frame also tests bars that keep their decayed
    // height.
    for (int i = 0; i < 512; ++i)
        visualizer->sampleWindow[i] *= 0.5f;
    expected = ExpectedBars(visualizer->sampleWindow, decayed);
    visualizer->ProcessAudio();
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR(visualizer->bars[i], expected[i], 1e-4) << "bar " << i;
}

TEST(VisualizerAnalysisTest, SmoothingWorksInPlaceFromBothEdges) {
    float bars[256] = {};
    for (int i = 8; i <= 11; ++i)
        bars[i] = 0.6f;  // a level in bin 2 alone

    Visualizer::SmoothBars(bars, 8);

    // Edges: bars[0] is the mean of bars 0..8, bars[1] of 0..9 with bars[0] already replaced.
    EXPECT_NEAR(bars[0], 0.6 / 9, 1e-6);
    // Bars 8 and 9 add 1.2 to the replaced bars[0]; the original zero in its place would give a
    // plain 0.12.
    EXPECT_NEAR(bars[1], (0.6 / 9 + 1.2) / 10, 1e-6);
    for (int i = 0; i < 8; ++i)
        EXPECT_GT(bars[i], 0.0f) << "bar " << i << " is raised by the edge averages";
    // The widest right-hand average reaches down to bar 240, far from the tone, so these stay
    // exactly zero.
    for (int i = 248; i < 256; ++i)
        EXPECT_EQ(bars[i], 0.0f) << "the right edge averaged silence first";
    // Every bar right of the tone gets a share, falling with the distance.
    for (int i = 12; i < 248; ++i)
        EXPECT_GT(bars[i], 0.0f) << "bar " << i;
    // Here a bar and its right neighbours are zero before its turn, so it becomes the sum of the
    // eight smoothed bars before it, divided by 17. That makes the values fall steadily.
    for (int i = 20; i < 247; ++i)
        EXPECT_LT(bars[i + 1], bars[i]) << "bar " << i + 1;
}

TEST(VisualizerAnalysisTest, SilenceOnlyDecaysAndThenCountsIdleFrames) {
    auto visualizer = MakeVisualizer();
    // Equal bars stay equal under the smoothing, so the decay can be read from each of them
    // directly.
    std::fill(std::begin(visualizer->bars), std::end(visualizer->bars), 1.0f);

    visualizer->RenderFrame();
    for (float bar : visualizer->bars)
        EXPECT_NEAR(bar, 0.8f, 1e-6);  // every level is -infinity: nothing replaces a bar

    // After 41 frames a bar stands at about 0.000106, and the 42nd takes it to about 0.000085,
    // below the idle limit.
    for (int frame = 2; frame <= 41; ++frame)
        visualizer->RenderFrame();
    EXPECT_EQ(visualizer->idleCount, 0) << "0.8^41 is still above 0.0001";
    visualizer->RenderFrame();
    for (float level : visualizer->displayLevels)
        EXPECT_LT(level, 0.0001f);
    EXPECT_EQ(visualizer->idleCount, 1);

    for (int frame = 0; frame < 9; ++frame)
        visualizer->RenderFrame();
    EXPECT_EQ(visualizer->idleCount, 10) << "one per frame";
    // The count would reach 410 without the limit; 360 is 3 * 120.
    for (int frame = 0; frame < 400; ++frame)
        visualizer->RenderFrame();
    EXPECT_EQ(visualizer->idleCount, 360) << "limited to three times idleFrames";
}

TEST(VisualizerAnalysisTest, IdleOnlyBackgroundFadesInAfterTheIdleFrames) {
    auto visualizer = MakeVisualizer();
    visualizer->foregroundPattern = 1;
    visualizer->backgroundPattern = 5;  // green
    visualizer->idleOnlyBackground = true;

    // The bars start at zero, so each rendered frame counts as idle from the first one on. The
    // frame numbers below add up across the calls.
    auto pixelAfterFrames = [&](int frames) {
        for (int i = 0; i < frames; ++i)
            visualizer->RenderFrame();
        return visualizer->frontCanvas.load()->Pixel(40, 100);
    };
    EXPECT_EQ(pixelAfterFrames(119), 0x000000u) << "black while the idle count is below idleFrames";
    EXPECT_EQ(pixelAfterFrames(1), 0x000000u) << "factor 0 at exactly idleFrames";
    // 240 idle frames: (240 - 120) / 240 = 0.5, and 127 is 0x7F.
    EXPECT_EQ(pixelAfterFrames(120), 0x007F00u) << "half way: trunc(254 × 0.5)";
    EXPECT_EQ(pixelAfterFrames(120), 0x00FE00u) << "fully in after another idleFrames × 2";
    // The idle count is at its limit of 360 by now, so the colour no longer changes.
    EXPECT_EQ(pixelAfterFrames(50), 0x00FE00u);

    visualizer->idleOnlyBackground = false;
    // With the switch still on, a count this low would give black, so the green shows that the
    // count is ignored.
    visualizer->idleCount = 0;
    EXPECT_EQ(pixelAfterFrames(1), 0x00FE00u) << "without the switch the background always shows";
}

// --- Intake of packets ----------------------------------------------------

std::vector<BYTE> PacketBytes(const std::vector<float>& values) {
    // A float read beyond the packet is NaN and spreads through the mean into the sample, where
    // every near comparison fails.
    std::vector<BYTE> bytes(values.size() * 4 + 64, 0xFF);  // NaN after the packet
    std::memcpy(bytes.data(), values.data(), values.size() * 4);
    return bytes;
}

TEST(VisualizerIntakeTest, EverySampleIsTheGainedMeanOfFourValuesStoredTwice) {
    auto visualizer = MakeVisualizer();
    const std::vector<BYTE> stereo = FakeAudioSystem::Format(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32);
    // Numbering the old samples makes the distance of the shift visible.
    for (int i = 0; i < 512; ++i)
        visualizer->sampleWindow[i] = static_cast<float>(i);
    std::vector<float> values = {0.1f, 0.2f, 0.3f, 0.4f, -0.5f, -0.25f, 0.0f, 0.25f,
                                 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
    std::vector<BYTE> bytes = PacketBytes(values);

    // Eight stereo frames hold 16 values, yet the sample count follows from the frames, so the
    // eight values of 0.9 must leave no trace.
    visualizer->FeedPacket(bytes.data(), 8, *reinterpret_cast<const WAVEFORMATEX*>(stereo.data()));

    // 8 frames make ceil(8 / 4) = 2 samples from the first 8 values.
    const float first = (0.1f + 0.2f + 0.3f + 0.4f) / 4 * 2 * 270;
    // -0.5 / 4 * 2 * 270 = -67.5; the first sample is 1.0 / 4 * 540 = 135.
    const float second = (-0.5f - 0.25f + 0.0f + 0.25f) / 4 * 2 * 270;
    EXPECT_NEAR(visualizer->sampleWindow[508], first, 1e-3);
    EXPECT_NEAR(visualizer->sampleWindow[509], first, 1e-3);
    EXPECT_NEAR(visualizer->sampleWindow[510], second, 1e-3);
    EXPECT_NEAR(visualizer->sampleWindow[511], second, 1e-3);
    EXPECT_EQ(visualizer->sampleWindow[0], 4.0f) << "the window moved four places";
    EXPECT_EQ(visualizer->sampleWindow[507], 511.0f);
}

struct IntakeCase {
    const char* name;
    std::vector<BYTE> format;
    std::vector<BYTE> packet;
    // Counts frames, not values: two stereo frames hold four values, enough for one sample.
    UINT32 frames;
    float expectedLast;  // the newest sample
};

// Does the same as PacketBytes for raw data of any type; the vector owns its copy, so the source
// array may go away.
std::vector<BYTE> Bytes(const void* data, size_t size) {
    const BYTE* bytes = static_cast<const BYTE*>(data);
    std::vector<BYTE> result(bytes, bytes + size);
    result.insert(result.end(), 64, 0xFF);
    return result;
}

TEST(VisualizerIntakeTest, ConvertsEveryPcmAndFloatFormatAndNeverReadsPastAPacket) {
    // Scaled by 32768, these are 0.5, -0.25, 0.25 and 0.
    const short pcm16[] = {16384, -8192, 8192, 0};
    const int pcm32[] = {1 << 30, 1 << 29, 0, -(1 << 30)};
    // Three bytes each, lowest first: 0x400000 is 0.5 of full scale, and 0xC00000 must be
    // sign-extended to give -0.5.
    const BYTE pcm24[] = {0, 0, 0x40, 0, 0, 0x20, 0, 0, 0, 0, 0, 0xC0};
    // 8-bit PCM is unsigned with silence at 128, so 192 is 0.5, 64 is -0.5 and 160 is 0.25.
    const BYTE pcm8[] = {192, 128, 64, 160};
    const double float64[] = {0.5, 0.25, 0.25, 0.0};
    const float mono[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    const IntakeCase cases[] = {
        {"16-bit PCM", FakeAudioSystem::Format(WAVE_FORMAT_PCM, 2, 44100, 16), Bytes(pcm16, sizeof(pcm16)), 2,
         (0.5f - 0.25f + 0.25f + 0.0f) / 4 * 2 * 270},
        {"32-bit PCM", FakeAudioSystem::Format(WAVE_FORMAT_PCM, 2, 44100, 32), Bytes(pcm32, sizeof(pcm32)), 2,
         (0.5f + 0.25f + 0.0f - 0.5f) / 4 * 2 * 270},
        {"24-bit PCM", FakeAudioSystem::Format(WAVE_FORMAT_PCM, 2, 44100, 24), Bytes(pcm24, sizeof(pcm24)), 2,
         (0.5f + 0.25f + 0.0f - 0.5f) / 4 * 2 * 270},
        {"8-bit PCM", FakeAudioSystem::Format(WAVE_FORMAT_PCM, 2, 44100, 8), Bytes(pcm8, sizeof(pcm8)), 2,
         (0.5f + 0.0f - 0.5f + 0.25f) / 4 * 2 * 270},
        {"64-bit float", FakeAudioSystem::Format(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 64),
         Bytes(float64, sizeof(float64)), 2, (0.5f + 0.25f + 0.25f) / 4 * 2 * 270},
        // 5 mono frames: the second sample has one value; the rest counts as silence.
        {"short mono packet", FakeAudioSystem::Format(WAVE_FORMAT_IEEE_FLOAT, 1, 48000, 32), Bytes(mono, sizeof(mono)),
         5, 1.0f / 4 * 2 * 270},
    };
    for (const auto& test : cases) {
        // Names the case in a failure message, as all formats share the same checks.
        SCOPED_TRACE(test.name);
        auto visualizer = MakeVisualizer();
        visualizer->FeedPacket(test.packet.data(), test.frames,
                               *reinterpret_cast<const WAVEFORMATEX*>(test.format.data()));
        // Filler bytes read as floats would make this NaN.
        EXPECT_TRUE(std::isfinite(visualizer->sampleWindow[511]));
        EXPECT_NEAR(visualizer->sampleWindow[511], test.expectedLast, 1e-3);
        EXPECT_EQ(visualizer->sampleWindow[510], visualizer->sampleWindow[511]);
    }
}

TEST(VisualizerIntakeTest, PacketsOfAnUnknownFormatAreNotRead) {
    auto visualizer = MakeVisualizer();
    const std::vector<BYTE> alaw = FakeAudioSystem::Format(WAVE_FORMAT_ALAW, 2, 8000, 8);
    const BYTE packet[] = {0xD5, 0x55, 0xD5, 0x55};
    // A marker at the newest place: even a packet taken as silence would push it along.
    visualizer->sampleWindow[511] = 7.0f;
    visualizer->FeedPacket(packet, 2, *reinterpret_cast<const WAVEFORMATEX*>(alaw.data()));
    EXPECT_EQ(visualizer->sampleWindow[511], 7.0f);
}

TEST(VisualizerIntakeTest, APacketLongerThanTheWindowKeepsItsNewestSamples) {
    auto visualizer = MakeVisualizer();
    const std::vector<BYTE> mono = FakeAudioSystem::Format(WAVE_FORMAT_IEEE_FLOAT, 1, 48000, 32);
    // Four equal values per sample, so each mean is exact and tells which sample it came from.
    std::vector<float> values(4 * 300);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i / 4) / 1000.0f;  // sample s is s / 1000 before the gain
    std::vector<BYTE> bytes = PacketBytes(values);
    visualizer->FeedPacket(bytes.data(), static_cast<UINT32>(values.size()),
                           *reinterpret_cast<const WAVEFORMATEX*>(mono.data()));
    // 1200 mono frames give 300 samples; the window holds the last 256, each twice.
    EXPECT_NEAR(visualizer->sampleWindow[0], 44 / 1000.0f * 2 * 270, 1e-3);
    // The oldest 300 - 256 = 44 samples are dropped, so the window starts at sample 44 (23.76) and
    // ends at sample 299 (161.46).
    EXPECT_NEAR(visualizer->sampleWindow[511], 299 / 1000.0f * 2 * 270, 1e-3);
}

} // namespace
