#pragma once

#include <windows.h>
#include <mmreg.h>

#include <cstddef>

// Reads the interleaved values of an audio packet as floats in -1..1,
// whatever the stream's format: 32- and 64-bit float, 8-, 16-, 24- and
// 32-bit PCM, plain or extensible. Any other format is not supported and
// its packets are not read at all.
class SampleDecoder {
public:
    explicit SampleDecoder(const WAVEFORMATEX& format);

    bool IsSupported() const { return kind != Kind::Unsupported; }
    int Channels() const { return channels; }

    // Value number index of the packet (frame × channels + channel).
    float Value(const BYTE* packet, size_t index) const;

private:
    enum class Kind { Unsupported, Float32, Float64, Pcm8, Pcm16, Pcm24, Pcm32 };

    Kind kind = Kind::Unsupported;
    int channels = 0;
};
