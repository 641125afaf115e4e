// The visualizer's own loopback capture against the fake sound system:
// endpoints, intake, a lost stream, default-device changes and a stress run.
#include <gtest/gtest.h>

#include <windows.h>
#include <audioclient.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "FakeAudioEndpoint.h"
#include "FakeAudioSystem.h"
#include "Visualizer.h"

namespace {

using namespace std::chrono_literals;

// Polls every 2 ms and returns as soon as the condition holds, so the 5 s limit costs time only
// when a test is about to fail.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = 5000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    // One last look after the deadline: a condition that came true during the final sleep still
    // counts as met.
    return condition();
}

// Gives each test its own fake sound system with one endpoint and a visualizer that is built but
// not initialised, so a test can change formats, defaults or fields before it calls Init. The fake
// keeps the counters the tests read.
class VisualizerCaptureTest : public testing::Test {
protected:
    void SetUp() override { speakers = system.AddEndpoint(L"{speakers}"); }

    // Declared first: it outlives the visualizer, which releases into it.
    FakeAudioSystem system;
    FakeAudioEndpoint* speakers = nullptr;
    std::unique_ptr<Visualizer> visualizer = std::make_unique<Visualizer>();
};

TEST_F(VisualizerCaptureTest, InitCapturesTheDefaultOutputInLoopbackWithItsMixFormat) {
    system.SetMixFormat(FakeAudioSystem::Format(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32));
    visualizer->Init();

    EXPECT_EQ(visualizer->EndpointCount(), 1);
    EXPECT_TRUE(visualizer->IsCapturing());
    EXPECT_EQ(system.RegisteredClients(), 1);
    EXPECT_EQ(system.StreamsStarted(), 1);
    ASSERT_EQ(system.Setups().size(), 1u);
    // The setup is copied out of the record, so the checks below read one fixed snapshot.
    const FakeStreamSetup setup = system.Setups()[0];
    EXPECT_EQ(setup.endpointId, L"{speakers}");
    EXPECT_EQ(setup.shareMode, AUDCLNT_SHAREMODE_SHARED);
    EXPECT_EQ(setup.flags, static_cast<DWORD>(AUDCLNT_STREAMFLAGS_LOOPBACK));
    EXPECT_EQ(setup.bufferDuration, 0);
    EXPECT_EQ(setup.Format().wFormatTag, WAVE_FORMAT_IEEE_FLOAT) << "the mix format is used unchanged";
    EXPECT_EQ(setup.Format().nSamplesPerSec, 44100u);

    // Destroyed by hand, not left to the fixture, because the counters can only be read while the
    // fake system still exists.
    visualizer.reset();
    EXPECT_EQ(system.RegisteredClients(), 0) << "destruction ends the notifications";
    EXPECT_EQ(system.LiveObjects(), 0) << "and releases every audio object";
    EXPECT_EQ(system.CallsAfterRelease(), 0);
}

TEST_F(VisualizerCaptureTest, WithoutAnOutputDeviceThereIsNoCaptureButFramesAreStillMade) {
    // Init has to cope with a system that has an endpoint but no default one: nothing is listed
    // and no stream is opened.
    system.SetDefaultEndpoint(nullptr);
    visualizer->Init();
    EXPECT_EQ(visualizer->EndpointCount(), 0);
    EXPECT_FALSE(visualizer->IsCapturing());
    SpectrumCanvas* before = visualizer->frontCanvas;
    visualizer->RenderFrame();
    // A changed front pointer is the sign of a published frame, since RenderFrame swaps the two
    // canvases.
    EXPECT_NE(visualizer->frontCanvas.load(), before);
}

TEST_F(VisualizerCaptureTest, RestartReleasesTheOldStreamAndFallsBackToTheFirstEndpoint) {
    visualizer->Init();
    // The baseline is taken with a stream open, so an equal count after the restart means that as
    // many objects were released as were made.
    int liveWithOneStream = system.LiveObjects();
    // Only one endpoint is listed, so index 3 is out of range. The restart must put it back to 0
    // before choosing a device.
    visualizer->endpointIndex = 3;
    visualizer->RestartCapture();
    EXPECT_EQ(visualizer->endpointIndex, 0);
    EXPECT_TRUE(visualizer->IsCapturing());
    EXPECT_EQ(system.StreamsStopped(), 1);
    EXPECT_EQ(system.StreamsStarted(), 2);
    EXPECT_EQ(system.LiveObjects(), liveWithOneStream) << "the old client and capture client are gone";
}

TEST_F(VisualizerCaptureTest, AFailingStepLeavesNoStreamOpen) {
    const FakeAudioStep steps[] = {FakeAudioStep::Activate, FakeAudioStep::GetMixFormat, FakeAudioStep::Initialize,
                                   FakeAudioStep::GetService, FakeAudioStep::Start};
    for (FakeAudioStep step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        // Each step gets a new system and a new visualizer, so neither the injected failure nor
        // the object counts carry over to the next step. The system is declared first and
        // therefore outlives the visualizer.
        FakeAudioSystem local;
        local.AddEndpoint(L"{speakers}");
        local.FailAt(step, AUDCLNT_E_DEVICE_INVALIDATED);
        auto failing = std::make_unique<Visualizer>();
        failing->Init();
        EXPECT_EQ(failing->EndpointCount(), 1);
        EXPECT_FALSE(failing->IsCapturing());
        // The endpoint was already found when the step failed, so it stays listed and held. A
        // count above 2 would mean that a client or a capture client from the half-finished setup
        // had leaked.
        EXPECT_EQ(local.LiveObjects(), 2) << "only the enumerator and the endpoint are held";
        failing->RenderFrame();
        failing.reset();
        EXPECT_EQ(local.LiveObjects(), 0);
    }
    FakeAudioSystem local;
    // The earliest failure: without an enumerator no endpoint can be looked up, so the count is 0
    // here and not 1 as in the loop above.
    local.FailAt(FakeAudioStep::CreateEnumerator, REGDB_E_CLASSNOTREG);
    auto withoutEnumerator = std::make_unique<Visualizer>();
    withoutEnumerator->Init();
    EXPECT_EQ(withoutEnumerator->EndpointCount(), 0);
    EXPECT_FALSE(withoutEnumerator->IsCapturing());
}

TEST_F(VisualizerCaptureTest, TakesEveryWaitingPacketEachFrame) {
    visualizer->Init();
    // Eight values in two channels make 4 frames. The three packets have different levels, so the
    // place of each one in the window can be told from its value.
    system.QueuePacket(FakeAudioSystem::FloatPacket({0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, 2));
    system.QueuePacket(FakeAudioSystem::FloatPacket({0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f}, 2));
    // A silent packet counts as silence whatever its buffer holds.
    system.QueuePacket(FakeAudioSystem::FloatPacket({0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, 2,
                                                    AUDCLNT_BUFFERFLAGS_SILENT));
    visualizer->ProcessAudio();

    EXPECT_EQ(system.QueuedPackets(), 0);
    // The silent packet has to be released like the others, although its data is not used.
    EXPECT_EQ(system.Calls(FakeAudioStep::ReleaseBuffer), 3);
    // 4 stereo frames each: one sample per packet, newest last.
    EXPECT_NEAR(visualizer->sampleWindow[506], 0.1f * 2 * 270, 1e-3);
    // The expected value is 0.4 * 2 * 270 = 216. By the same scale the silent packet would show as
    // 486 at index 510 if its 0.9 were read.
    EXPECT_NEAR(visualizer->sampleWindow[508], 0.4f * 2 * 270, 1e-3);
    EXPECT_EQ(visualizer->sampleWindow[510], 0.0f);
    EXPECT_EQ(visualizer->sampleWindow[511], 0.0f);
}

TEST_F(VisualizerCaptureTest, AnUnsupportedStreamFormatIsDrainedButNotRead) {
    // A-law has one byte per sample, so the 8 bytes queued below are 4 frames of 2 channels. They
    // must be taken from the queue even though they cannot be turned into samples.
    system.SetMixFormat(FakeAudioSystem::Format(WAVE_FORMAT_ALAW, 2, 8000, 8));
    visualizer->Init();
    FakeAudioPacket packet;
    packet.frames = 4;
    packet.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    system.QueuePacket(packet);
    visualizer->ProcessAudio();
    EXPECT_EQ(system.QueuedPackets(), 0);
    EXPECT_EQ(system.Calls(FakeAudioStep::ReleaseBuffer), 1);
    EXPECT_EQ(visualizer->sampleWindow[511], 0.0f);
}

TEST_F(VisualizerCaptureTest, ALostStreamEndsTheCaptureUntilTheNextRestart) {
    visualizer->Init();
    FakeAudioPacket lost;
    lost.frames = 480;
    lost.lost = true;
    system.QueuePacket(lost);
    // Queued behind the lost packet to show where reading stops: it must still be waiting after
    // the loss and be taken only once a new stream is open.
    system.QueuePacket(FakeAudioSystem::FloatPacket({0.5f, 0.5f, 0.5f, 0.5f}, 1));

    visualizer->RenderFrame();
    EXPECT_FALSE(visualizer->IsCapturing());
    EXPECT_EQ(system.StreamsStopped(), 1);
    EXPECT_EQ(system.LiveObjects(), 2) << "client and capture client released";
    visualizer->RenderFrame();  // frames go on without a capture
    // The lost packet has left the queue and the second frame has read nothing, so exactly the 0.5
    // packet remains.
    EXPECT_EQ(system.QueuedPackets(), 1);

    visualizer->RestartCapture();
    EXPECT_TRUE(visualizer->IsCapturing());
    visualizer->ProcessAudio();
    EXPECT_EQ(system.QueuedPackets(), 0);
}

TEST_F(VisualizerCaptureTest, FollowsTheDefaultOutputDevice) {
    FakeAudioEndpoint* headphones = system.AddEndpoint(L"{headphones}");
    visualizer->Init();
    visualizer->Start();  // idle: enabled stays clear

    system.ChangeDefaultDevice(headphones);
    // The change need not be complete when ChangeDefaultDevice returns, so the test polls for the
    // second stream setup. Stopping here on failure also protects the read of Setups()[1] below.
    ASSERT_TRUE(WaitUntil([&] { return system.Setups().size() == 2; }));
    EXPECT_EQ(system.Setups()[1].endpointId, L"{headphones}");
    EXPECT_EQ(visualizer->EndpointCount(), 1);
    EXPECT_TRUE(visualizer->IsCapturing());

    // Changes of other flows or roles are not followed.
    system.ChangeDefaultDevice(speakers, eCapture, eConsole);
    system.ChangeDefaultDevice(speakers, eRender, eMultimedia);
    // Something that must not happen cannot be polled for. The test allows 100 ms for a wrong
    // restart to appear and then checks that the count is still 2.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(system.Setups().size(), 2u);

    // No new device: no endpoint and no capture.
    system.ChangeDefaultDevice(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return visualizer->EndpointCount() == 0; }));
    // Waited for separately, because the endpoint list may be empty a moment before the stream is
    // closed.
    EXPECT_TRUE(WaitUntil([&] { return !visualizer->IsCapturing(); }));
    EXPECT_EQ(system.CallsAfterRelease(), 0);
}

TEST_F(VisualizerCaptureTest, AnswersOnlyForItsNotificationInterface) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(visualizer->QueryInterface(__uuidof(IMMNotificationClient), &object), S_OK);
    EXPECT_EQ(object, static_cast<IMMNotificationClient*>(visualizer.get()));
    EXPECT_EQ(visualizer->QueryInterface(__uuidof(IUnknown), &object), S_OK);
    EXPECT_EQ(visualizer->QueryInterface(__uuidof(IAudioClient), &object), E_NOINTERFACE);
    // The pointer still held the visualizer from the call before, so null here proves that a
    // refused request clears it, as COM requires.
    EXPECT_EQ(object, nullptr);
    // AddRef and Release both answer 1 and count nothing. The unique_ptr owns the visualizer, so
    // Release must not delete it; the calls below still use the object.
    EXPECT_EQ(visualizer->AddRef(), 1u);
    EXPECT_EQ(visualizer->Release(), 1u);
    EXPECT_EQ(visualizer->OnDeviceAdded(L"x"), S_OK);
    EXPECT_EQ(visualizer->OnDeviceStateChanged(L"x", DEVICE_STATE_UNPLUGGED), S_OK);
}

// Music that never ends: a packet of 10 ms, then nothing until the next ask.
bool MusicPackets(FakeAudioPacket& packet, int& call) {
    // Every second call reports that nothing is waiting. The intake reads until the queue is
    // empty, so a source that always delivered would keep one frame reading for ever.
    if (call++ % 2)
        return false;
    std::vector<float> values(480 * 2);
    // i / 2 is the frame number, so both channels carry the same value. At 0.05 radians a frame
    // one cycle takes about 126 frames, nearly four cycles in a packet of 480.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 0.4f * std::sin(static_cast<float>(call * 480 + i / 2) * 0.05f);
    packet = FakeAudioSystem::FloatPacket(values, 2);
    return true;
}

// The result starts at 0, so it is never negative, even if every bar were.
float HighestBar(const Visualizer& visualizer) {
    float highest = 0.0f;
    for (float bar : visualizer.bars)
        highest = std::max(highest, bar);
    return highest;
}

TEST_F(VisualizerCaptureTest, WhenThePacketsStopTheBarsFallAndIdleBegins) {
    // Idle begins once idleCount reaches this number of frames, here 10.
    visualizer->idleFrames = 10;
    visualizer->Init();
    int call = 0;
    system.SetPacketSource([&call](FakeAudioPacket& packet) { return MusicPackets(packet, call); });
    for (int frame = 0; frame < 10; ++frame) {
        visualizer->RenderFrame();
        std::this_thread::sleep_for(15ms);
    }
    ASSERT_GT(HighestBar(*visualizer), 0.1f) << "the music shows";

    // The music stops: as on Windows, the loopback stream then has no
    // packets at all, not silent ones.
    system.SetPacketSource([](FakeAudioPacket&) { return false; });
    int frames = 0;
    // The cap of 400 frames, at least 6 s of sleeping, turns an idle state that never comes into a
    // failed check instead of a hang.
    while (frames < 400 && visualizer->idleCount < visualizer->idleFrames) {
        visualizer->RenderFrame();
        std::this_thread::sleep_for(15ms);
        ++frames;
    }
    EXPECT_LT(HighestBar(*visualizer), 0.0001f);
    for (float level : visualizer->displayLevels)
        ASSERT_LT(level, 0.0001f);
    EXPECT_GE(visualizer->idleCount, visualizer->idleFrames) << "idle began after " << frames << " frames";
    // No packet brings these zeros, so the visualizer itself must move silence into the window
    // when nothing arrives.
    for (float value : visualizer->sampleWindow)
        ASSERT_EQ(value, 0.0f);
}

TEST_F(VisualizerCaptureTest, StressDefaultDeviceChangesWhileFramesRender) {
    // The null entry makes every fourth change remove the default device, so the run also passes
    // through having no endpoint.
    FakeAudioEndpoint* endpoints[] = {speakers, system.AddEndpoint(L"{headphones}"), system.AddEndpoint(L"{hdmi}"),
                                      nullptr};
    int call = 0;
    system.SetPacketSource([&call](FakeAudioPacket& packet) { return MusicPackets(packet, call); });
    visualizer->Init();
    // Set before Start so that the thread renders; the device-following test leaves it clear to
    // stay idle.
    visualizer->enabled = true;
    visualizer->Start();

    std::atomic<bool> done{false};
    std::thread restarts([&] {
        // The lighting tab restarting the capture at the same time.
        while (!done) {
            visualizer->RestartCapture();
            std::this_thread::sleep_for(7ms);
        }
    });
    int frames = 0;
    SpectrumCanvas* seen = visualizer->frontCanvas;
    auto end = std::chrono::steady_clock::now() + 1500ms;
    for (int change = 0; std::chrono::steady_clock::now() < end; ++change) {
        system.ChangeDefaultDevice(endpoints[change % 4]);
        std::this_thread::sleep_for(2ms);
        // The front pointer alternates between two canvases, so two frames published between two
        // looks go unnoticed. The count is a lower bound, which is why the check below asks for
        // only 20.
        if (visualizer->frontCanvas.load() != seen) {
            seen = visualizer->frontCanvas;
            ++frames;
        }
    }
    // The restart thread must be joined before the visualizer is destroyed, or it would call
    // RestartCapture on a dead object.
    done = true;
    restarts.join();

    EXPECT_GT(frames, 20) << "frames kept coming";
    EXPECT_GT(system.Setups().size(), 50u);
    EXPECT_GT(system.Calls(FakeAudioStep::GetBuffer), 50);
    // Destroyed inside the test body because the packet source refers to the local call counter,
    // which is gone when the body ends.
    visualizer.reset();
    EXPECT_EQ(system.CallsAfterRelease(), 0) << "no released audio object was used";
    EXPECT_EQ(system.LiveObjects(), 0);
}

} // namespace
