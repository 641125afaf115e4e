/*
 * Runs AudioCapture against a scripted Core Audio and checks what its callbacks deliver, how its
 * thread ends and what it leaves behind. A test queues packets, a mix format or a failing step in
 * a FakeAudioSystem and then starts the capture. The callbacks arrive on the capture's thread and
 * are logged by CaptureListener under a mutex, while the test thread polls copies of that log. The
 * final state is judged only after WaitUntilEnded or the capture's destruction, when no more
 * callbacks can come. The last test has no fake and runs on the machine's real Core Audio.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <audioclient.h>
#include <ksmedia.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "AudioCapture.h"
#include "FakeAudioSystem.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Stands in for the main window: its handlers go through the same proxy.
class CaptureListener {
public:
    // One data callback. The null flag is kept apart from the samples, because an empty vector
    // alone could not tell a poll without a packet from a packet with no samples.
    struct Delivery {
        std::vector<short> samples;
        bool null = false;
        int sampleCount = 0, blockAlign = 0, bits = 0, channels = 0;
        Clock::time_point when;
    };

    // Copies the samples, so the log does not depend on the capture's buffer after the callback
    // returns. The count is in 16-bit values, not in frames or bytes.
    void OnData(const short* samples, int sampleCount, int blockAlign, int bitsPerSample, int channels) {
        std::lock_guard<std::mutex> guard(lock);
        Delivery delivery;
        delivery.null = samples == nullptr;
        if (samples)
            delivery.samples.assign(samples, samples + sampleCount);
        delivery.sampleCount = sampleCount;
        delivery.blockAlign = blockAlign;
        delivery.bits = bitsPerSample;
        delivery.channels = channels;
        // Taken on the capture's thread, so the gaps between deliveries reflect its polling and
        // not the pace of the waiting test.
        delivery.when = Clock::now();
        deliveries.push_back(std::move(delivery));
        events.push_back("data");
    }
    void OnFormat(WAVEFORMATEX* format) {
        std::lock_guard<std::mutex> guard(lock);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(format);
        // cbSize counts the bytes behind the basic header, so an extensible format is kept with
        // its valid bits and subformat.
        formatBytes.assign(bytes, bytes + sizeof(WAVEFORMATEX) + format->cbSize);
        events.push_back("format");
    }
    void OnStopped() {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back("stopped");
    }

    // Returns a copy made under the lock, so a test can go through it while the capture's thread
    // goes on adding deliveries.
    std::vector<Delivery> Deliveries() {
        std::lock_guard<std::mutex> guard(lock);
        return deliveries;
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    int Count(const std::string& event) {
        // The lock is taken inside Events; holding it here as well would deadlock, since
        // std::mutex is not recursive.
        auto all = Events();
        return static_cast<int>(std::count(all.begin(), all.end(), event));
    }
    // Polls every 2 ms until the log holds count deliveries, and returns false once the limit has
    // passed. Polls without a packet count too, so this succeeds even when nothing is queued.
    bool WaitForData(size_t count, std::chrono::milliseconds limit = 5000ms) {
        auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (Deliveries().size() >= count)
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Valid only after OnFormat has run, since the vector is empty before. It reads without the
    // lock, so use it when the capture has ended.
    const WAVEFORMATEX& Format() { return *reinterpret_cast<const WAVEFORMATEX*>(formatBytes.data()); }

private:
    std::mutex lock;
    std::vector<Delivery> deliveries;
    std::vector<std::string> events;
    std::vector<BYTE> formatBytes;
};

class AudioCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        system.AddEndpoint(L"{fake-speakers}");
        // A short pause keeps the tests quick; the tests about timing set their own.
        capture.pollInterval = 5;
        ASSERT_TRUE(capture.SetProxy(&listener, &CaptureListener::OnData, &CaptureListener::OnFormat,
                                     &CaptureListener::OnStopped));
    }

    // Starts the capture, waits for count deliveries and stops it.
    std::vector<CaptureListener::Delivery> Capture(size_t count) {
        EXPECT_TRUE(capture.Start());
        EXPECT_TRUE(listener.WaitForData(count));
        // The log is read only after the thread has ended, so it is final. It may hold more than
        // count deliveries, because polling goes on until the stop takes effect.
        capture.Stop();
        EXPECT_TRUE(capture.WaitUntilEnded(5000));
        return listener.Deliveries();
    }

    // Declared first so that it outlives the capture's objects.
    FakeAudioSystem system;
    // Members are destroyed in reverse order, so the capture goes first and its last callbacks
    // still find the listener alive.
    CaptureListener listener;
    AudioCapture capture;
};

// Ramp(4) is -9000, -8963, -8926, -8889. 9000 is no multiple of 37, so no value is zero and real
// samples cannot be mistaken for a silent packet. The longest ramp used, 882 values, ends at 23597
// and still fits a short.
std::vector<short> Ramp(int count) {
    std::vector<short> values(count);
    for (int i = 0; i < count; ++i)
        values[i] = static_cast<short>(i * 37 - 9000);
    return values;
}

TEST_F(AudioCaptureTest, StartsIdleWithTheDocumentedDefaults) {
    // The fixture's own capture already has a changed poll interval, so the defaults need a new
    // object.
    AudioCapture fresh;
    EXPECT_EQ(fresh.threadId, 0u);
    EXPECT_EQ(fresh.pollInterval, 100);
    EXPECT_FALSE(fresh.IsRunning());
}

TEST_F(AudioCaptureTest, DeliversPacketsAndEmptyPollsWithTheFormatInForce) {
    system.SetMixFormat(FakeAudioSystem::Format(WAVE_FORMAT_PCM, 2, 44100, 16));
    const std::vector<short> music = Ramp(882);
    system.QueuePacket(FakeAudioSystem::Pcm16Packet(music, 2));
    // The packet holds non-zero samples, so the zeros expected below can only come from the flag
    // being honoured.
    system.QueuePacket(FakeAudioSystem::Pcm16Packet(Ramp(8), 2, AUDCLNT_BUFFERFLAGS_SILENT));
    system.QueuePacket(FakeAudioSystem::Pcm16Packet(Ramp(8), 2, AUDCLNT_BUFFERFLAGS_TIMESTAMP_ERROR));
    system.QueuePacket(FakeAudioSystem::Pcm16Packet(Ramp(8), 2, AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY));

    // Four queued packets and at least two polls that find nothing.
    auto deliveries = Capture(6);

    // One packet per poll, in order, then polls without a packet.
    ASSERT_GE(deliveries.size(), 6u);
    EXPECT_EQ(deliveries[0].sampleCount, 882);  // 441 frames × block alignment 4 / 2
    EXPECT_EQ(deliveries[0].samples, music);
    EXPECT_EQ(deliveries[1].samples, std::vector<short>(8, 0)) << "silent packets arrive as zeros";
    EXPECT_EQ(deliveries[2].samples, std::vector<short>(8, 0)) << "time-stamp errors arrive as zeros";
    EXPECT_EQ(deliveries[3].samples, Ramp(8)) << "a discontinuity still carries its samples";
    // A poll without a packet still calls the handler, with a null pointer and a count of 0 but
    // with the format fields filled in as usual.
    for (size_t i = 4; i < deliveries.size(); ++i) {
        EXPECT_TRUE(deliveries[i].null);
        EXPECT_EQ(deliveries[i].sampleCount, 0);
    }
    for (const auto& delivery : deliveries) {
        EXPECT_EQ(delivery.blockAlign, 4);
        EXPECT_EQ(delivery.bits, 16);
        EXPECT_EQ(delivery.channels, 2);
    }
}

TEST_F(AudioCaptureTest, OddPacketSizesAreRoundedUpAndPaddedWithZero) {
    // Mono with 8 bits makes a frame one byte, so three frames give an odd number of bytes.
    system.SetMixFormat(FakeAudioSystem::Format(WAVE_FORMAT_PCM, 1, 8000, 8));
    FakeAudioPacket packet;
    packet.frames = 3;
    packet.bytes = {0x11, 0x22, 0x33};
    system.QueuePacket(packet);

    auto deliveries = Capture(1);

    ASSERT_FALSE(deliveries.empty());
    // Three bytes become two 16-bit values, low byte first: 11 22 gives 0x2211, and 33 with a
    // padding zero gives 0x0033.
    ASSERT_EQ(deliveries[0].sampleCount, 2);
    EXPECT_EQ(static_cast<unsigned short>(deliveries[0].samples[0]), 0x2211);
    EXPECT_EQ(static_cast<unsigned short>(deliveries[0].samples[1]), 0x0033);
    EXPECT_EQ(deliveries[0].bits, 8) << "a PCM mix format keeps its own bits";
}

// One mix format offered by the engine and the format the capture must ask for in return. At 16
// bits the block alignment is channels × 2, and the bytes per second are rate × alignment: six
// channels at 48000 Hz give 12 and 576000.
struct MixFormatCase {
    const char* name;
    std::vector<BYTE> mix;
    WORD expectedTag;
    int expectedBlockAlign;
    DWORD expectedBytesPerSecond;
    int expectedValidBits;  // 0: not an extensible format
    // Compared only when expectedValidBits is not 0.
    GUID expectedSubFormat;
};

TEST_F(AudioCaptureTest, AsksForSixteenBitPcmWithTheEnginesConversion) {
    const MixFormatCase cases[] = {
        {"float", FakeAudioSystem::Format(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32), WAVE_FORMAT_PCM, 4, 192000, 0, GUID{}},
        {"extensible float", FakeAudioSystem::ExtensibleFormat(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 6, 48000, 32, 32),
         WAVE_FORMAT_EXTENSIBLE, 12, 576000, 16, KSDATAFORMAT_SUBTYPE_PCM},
        {"extensible 24-bit PCM", FakeAudioSystem::ExtensibleFormat(KSDATAFORMAT_SUBTYPE_PCM, 2, 96000, 32, 24),
         WAVE_FORMAT_EXTENSIBLE, 4, 384000, 16, KSDATAFORMAT_SUBTYPE_PCM},
        {"PCM", FakeAudioSystem::Format(WAVE_FORMAT_PCM, 2, 44100, 16), WAVE_FORMAT_PCM, 4, 176400, 0, GUID{}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new fake for each case, so that Setups holds just the one stream this case opens.
        FakeAudioSystem local;
        local.AddEndpoint(L"{speakers}");
        local.SetMixFormat(test.mix);
        CaptureListener seen;
        {
            // The inner scope ends the capture through its destructor, so the setup and the log
            // are read below with no callbacks running. The listener is declared outside and
            // outlives it.
            AudioCapture session;
            session.pollInterval = 5;
            session.SetProxy(&seen, &CaptureListener::OnData, &CaptureListener::OnFormat, &CaptureListener::OnStopped);
            ASSERT_TRUE(session.Start());
            ASSERT_TRUE(seen.WaitForData(1));
        }
        ASSERT_EQ(local.Setups().size(), 1u);
        const FakeStreamSetup setup = local.Setups()[0];
        EXPECT_EQ(setup.shareMode, AUDCLNT_SHAREMODE_SHARED);
        // Loopback records what the output device plays. The two conversion flags let the engine
        // convert to a format other than its mix format, which the 16-bit request relies on for
        // the float and 24-bit cases.
        EXPECT_EQ(setup.flags, static_cast<DWORD>(AUDCLNT_STREAMFLAGS_LOOPBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                                                  AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY));
        EXPECT_EQ(setup.bufferDuration, 0);
        EXPECT_EQ(setup.periodicity, 0);
        const WAVEFORMATEX& format = setup.Format();
        EXPECT_EQ(format.wFormatTag, test.expectedTag);
        EXPECT_EQ(format.wBitsPerSample, 16);
        EXPECT_EQ(format.nBlockAlign, test.expectedBlockAlign);
        EXPECT_EQ(format.nAvgBytesPerSec, test.expectedBytesPerSecond);
        // Non-zero only for the two extensible cases, where the stored format is large enough to
        // be read as the longer structure.
        if (test.expectedValidBits) {
            const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
            EXPECT_EQ(extensible.Samples.wValidBitsPerSample, test.expectedValidBits);
            EXPECT_TRUE(IsEqualGUID(extensible.SubFormat, test.expectedSubFormat));
        }
        // The owner saw the same format, before the stream was opened.
        EXPECT_EQ(seen.Format().wFormatTag, test.expectedTag);
        EXPECT_EQ(seen.Format().nBlockAlign, test.expectedBlockAlign);
        auto events = seen.Events();
        ASSERT_FALSE(events.empty());
        // The format callback must come before the first data callback, so that an owner can
        // prepare for the samples.
        EXPECT_EQ(events.front(), "format");
        EXPECT_EQ(seen.Deliveries().front().bits, 16);
    }
}

TEST_F(AudioCaptureTest, PausesForThePollIntervalReadBeforeEveryPause) {
    capture.pollInterval = 40;
    ASSERT_TRUE(capture.Start());
    ASSERT_TRUE(listener.WaitForData(6));
    capture.pollInterval = 99;
    // Counted after the change, so the delivery at this index may still end a pause begun at 40
    // ms. The gap after it is the first sure to use 99, hence the later loop starts at changedAt +
    // 1.
    size_t changedAt = listener.Deliveries().size();
    ASSERT_TRUE(listener.WaitForData(changedAt + 5));
    capture.Stop();
    ASSERT_TRUE(capture.WaitUntilEnded(5000));

    auto deliveries = listener.Deliveries();
    // Whole milliseconds between a delivery and the one before, rounded down; i must be at least
    // 1.
    auto gap = [&](size_t i) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deliveries[i].when - deliveries[i - 1].when).count();
    };
    // Six deliveries were in before the value changed, so these five gaps all belong to the 40 ms
    // setting. The lower bound allows 2 ms for timer granularity, the upper one leaves room for a
    // busy machine.
    for (size_t i = 1; i < 6; ++i) {
        EXPECT_GE(gap(i), 38) << "poll " << i;
        EXPECT_LT(gap(i), 250) << "poll " << i;
    }
    // The pause running when the value changed finishes at its old length;
    // every later one takes the new value.
    for (size_t i = changedAt + 1; i < deliveries.size(); ++i)
        EXPECT_GE(gap(i), 97) << "poll " << i;
}

TEST_F(AudioCaptureTest, StoppingEndsTheLoopWithOneStoppedCallback) {
    capture.pollInterval = 30;
    ASSERT_TRUE(capture.Start());
    EXPECT_TRUE(capture.IsRunning());
    EXPECT_NE(capture.threadId, 0u);
    ASSERT_TRUE(listener.WaitForData(2));

    // Taken before Stop, so the time covers the pause in progress, up to 30 ms, and the thread's
    // whole ending.
    auto stopAt = Clock::now();
    capture.Stop();
    ASSERT_TRUE(capture.WaitUntilEnded(2000));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopAt).count();

    EXPECT_LE(took, 500) << "at most one poll and one pause";
    EXPECT_EQ(listener.Count("stopped"), 1);
    EXPECT_EQ(listener.Events().back(), "stopped");
    // A loop that ran and ended resets the id to 0; after a failed setup it keeps its value, as a
    // later test checks.
    EXPECT_EQ(capture.threadId, 0u);
    EXPECT_FALSE(capture.IsRunning());
    EXPECT_EQ(system.LiveObjects(), 0) << "every Core Audio object was released";
    // The thread has ended, so the refusal is due to the null owner. A bare nullptr carries no
    // type, so the listener class is named explicitly.
    EXPECT_FALSE(capture.SetProxy<CaptureListener>(nullptr, &CaptureListener::OnData, nullptr, nullptr));
}

TEST_F(AudioCaptureTest, TheProxyIsKeptWhileTheThreadRunsAndCanBeReplacedAfterwards) {
    CaptureListener other;
    ASSERT_TRUE(capture.Start());
    ASSERT_TRUE(listener.WaitForData(1));
    // The same call is accepted further down once the thread has ended, so only the running thread
    // stands in its way here.
    EXPECT_FALSE(capture.SetProxy(&other, &CaptureListener::OnData, nullptr, nullptr));
    capture.Stop();
    ASSERT_TRUE(capture.WaitUntilEnded(5000));

    // After a loop has ended the capture can be started again.
    ASSERT_TRUE(capture.SetProxy(&other, &CaptureListener::OnData, nullptr, nullptr));
    ASSERT_TRUE(capture.Start());
    EXPECT_TRUE(other.WaitForData(2));
    EXPECT_EQ(other.Count("stopped"), 0) << "no stopped handler was given";
}

TEST_F(AudioCaptureTest, DestructionEndsTheLoopBeforeTheProxyGoes) {
    auto session = std::make_unique<AudioCapture>();
    session->pollInterval = 20;
    CaptureListener seen;
    session->SetProxy(&seen, &CaptureListener::OnData, nullptr, &CaptureListener::OnStopped);
    ASSERT_TRUE(session->Start());
    ASSERT_TRUE(seen.WaitForData(1));
    // No Stop or WaitUntilEnded comes first: the destructor alone has to end the thread, and the
    // stopped callback must have arrived by the time it returns.
    session.reset();
    EXPECT_EQ(seen.Count("stopped"), 1);
    EXPECT_EQ(seen.Events().back(), "stopped");
}

// A step of the fake and the result it is made to return. The loop test below uses S_OK as a
// marker for a lost stream, in which case the step is not used.
struct SetupFailure {
    const char* name;
    FakeAudioStep step;
    HRESULT result;
};

TEST_F(AudioCaptureTest, ASetupFailureEndsTheThreadQuietly) {
    const SetupFailure failures[] = {
        {"enumerator", FakeAudioStep::CreateEnumerator, REGDB_E_CLASSNOTREG},
        {"no output device", FakeAudioStep::DefaultEndpoint, HRESULT_FROM_WIN32(ERROR_NOT_FOUND)},
        {"activation", FakeAudioStep::Activate, E_ACCESSDENIED},
        {"device period", FakeAudioStep::GetDevicePeriod, AUDCLNT_E_DEVICE_INVALIDATED},
        {"mix format", FakeAudioStep::GetMixFormat, E_OUTOFMEMORY},
        {"initialisation", FakeAudioStep::Initialize, AUDCLNT_E_UNSUPPORTED_FORMAT},
        {"buffer size", FakeAudioStep::GetBufferSize, AUDCLNT_E_DEVICE_INVALIDATED},
        {"capture service", FakeAudioStep::GetService, E_NOINTERFACE},
        {"stream start", FakeAudioStep::Start, AUDCLNT_E_DEVICE_IN_USE},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        FakeAudioSystem local;
        local.AddEndpoint(L"{speakers}");
        local.FailAt(failure.step, failure.result);
        CaptureListener seen;
        AudioCapture session;
        session.SetProxy(&seen, &CaptureListener::OnData, &CaptureListener::OnFormat, &CaptureListener::OnStopped);
        // Start succeeds in every case, so its result says only that the thread was launched; the
        // setup failure shows in the state afterwards.
        ASSERT_TRUE(session.Start());
        ASSERT_TRUE(session.WaitUntilEnded(5000));

        EXPECT_EQ(seen.Count("data"), 0);
        // The stopped callback belongs to a loop that was entered, so a failed setup must not send
        // it. Format callbacks are not checked.
        EXPECT_EQ(seen.Count("stopped"), 0);
        EXPECT_EQ(local.LiveObjects(), 0) << "what was obtained is released";
        EXPECT_NE(session.threadId, 0u) << "the thread keeps its id";
        // The object cannot be reused after this, unlike one whose loop ended normally.
        EXPECT_FALSE(session.Start()) << "a capture that failed to set up is not started again";
    }
}

TEST_F(AudioCaptureTest, ALoopFailureOrALostStreamEndsTheLoopWithTheStoppedCallback) {
    const SetupFailure failures[] = {
        {"next packet size", FakeAudioStep::GetNextPacketSize, AUDCLNT_E_DEVICE_INVALIDATED},
        {"buffer", FakeAudioStep::GetBuffer, AUDCLNT_E_DEVICE_INVALIDATED},
        {"release", FakeAudioStep::ReleaseBuffer, AUDCLNT_E_INVALID_SIZE},
        {"lost stream", FakeAudioStep::Start, S_OK},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        FakeAudioSystem local;
        local.AddEndpoint(L"{speakers}");
        local.SetMixFormat(FakeAudioSystem::Format(WAVE_FORMAT_PCM, 2, 48000, 16));
        local.QueuePacket(FakeAudioSystem::Pcm16Packet(Ramp(4), 2));
        // Two packets, so that GetBuffer and ReleaseBuffer are reached a second time, which is
        // where their failure is set.
        local.QueuePacket(FakeAudioSystem::Pcm16Packet(Ramp(4), 2));
        // A lost stream is no failing call but a packet marked as lost, queued behind the two good
        // ones.
        if (failure.result == S_OK) {
            FakeAudioPacket lost;
            lost.frames = 100;
            lost.lost = true;
            local.QueuePacket(lost);
        } else {
            // The first packet gets through; the next call of the step fails.
            int passing = failure.step == FakeAudioStep::GetNextPacketSize ? 2 : 1;
            // The last argument is the number of calls let through before the failure, so with 1
            // the second call fails.
            local.FailAt(failure.step, failure.result, passing);
        }
        CaptureListener seen;
        AudioCapture session;
        session.pollInterval = 5;
        session.SetProxy(&seen, &CaptureListener::OnData, nullptr, &CaptureListener::OnStopped);
        ASSERT_TRUE(session.Start());
        ASSERT_TRUE(session.WaitUntilEnded(5000));

        EXPECT_GE(seen.Count("data"), 1);
        EXPECT_EQ(seen.Count("stopped"), 1);
        EXPECT_EQ(seen.Events().back(), "stopped");
        // The loop had been entered, so the id is reset as after a normal stop.
        EXPECT_EQ(session.threadId, 0u);
        EXPECT_EQ(local.LiveObjects(), 0);
        // A delivery with a pointer must carry samples: a failed or lost read may not be passed on
        // as an empty packet.
        for (const auto& delivery : seen.Deliveries())
            EXPECT_FALSE(!delivery.null && delivery.sampleCount == 0);
    }
}

// A plain TEST, so the fixture and its fake are not created. The result depends on the machine:
// with an output device the capture would run and the wait would time out.
TEST(AudioCaptureCoreAudioTest, WithoutAnOutputDeviceTheRealCaptureEndsWithoutCallbacks) {
    // No fake here: this machine's Core Audio has no sound device.
    CaptureListener seen;
    AudioCapture session;
    session.SetProxy(&seen, &CaptureListener::OnData, &CaptureListener::OnFormat, &CaptureListener::OnStopped);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.WaitUntilEnded(10000));
    EXPECT_TRUE(seen.Events().empty());
    // Having no device counts as a failed setup, so the id stays, just as with the fake.
    EXPECT_NE(session.threadId, 0u);
}

} // namespace
