/*
 * Turns the sample values of an audio packet into floats. The constructor settles the sample kind
 * once from the wave format, and each read then follows that kind. A format it cannot read leaves
 * the channel count at 0 and makes every value 0.
 */
#include "SampleDecoder.h"

#include <ksmedia.h>

#include <cstdint>
#include <cstring>

namespace {

enum class Encoding { Other, Float, Pcm };

Encoding EncodingOf(const WAVEFORMATEX& format) {
    if (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
        return Encoding::Float;
    if (format.wFormatTag == WAVE_FORMAT_PCM)
        return Encoding::Pcm;
    // cbSize must cover the 22 extra bytes of the extensible form before SubFormat may be read.
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
        format.cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) {
        const GUID& subFormat = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format).SubFormat;
        if (IsEqualGUID(subFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT))
            return Encoding::Float;
        if (IsEqualGUID(subFormat, KSDATAFORMAT_SUBTYPE_PCM))
            return Encoding::Pcm;
    }
    return Encoding::Other;
}

// Copies the bytes, because a position in the packet need not be aligned for T.
template <class T>
T Load(const BYTE* place) {
    T value;
    std::memcpy(&value, place, sizeof(T));
    return value;
}

} // namespace

SampleDecoder::SampleDecoder(const WAVEFORMATEX& format) {
    int bits = format.wBitsPerSample;
    // Values must be whole bytes and tightly packed: two 16-bit channels need a block of exactly 4
    // bytes.
    if (format.nChannels == 0 || format.nBlockAlign != format.nChannels * (bits / 8) || bits % 8 != 0)
        return;
    Encoding encoding = EncodingOf(format);
    if (encoding == Encoding::Float && bits == 32)
        kind = Kind::Float32;
    else if (encoding == Encoding::Float && bits == 64)
        kind = Kind::Float64;
    else if (encoding == Encoding::Pcm && bits == 8)
        kind = Kind::Pcm8;
    else if (encoding == Encoding::Pcm && bits == 16)
        kind = Kind::Pcm16;
    else if (encoding == Encoding::Pcm && bits == 24)
        kind = Kind::Pcm24;
    else if (encoding == Encoding::Pcm && bits == 32)
        kind = Kind::Pcm32;
    else
        return;
    channels = format.nChannels;
}

float SampleDecoder::Value(const BYTE* packet, size_t index) const {
    switch (kind) {
    case Kind::Float32:
        return Load<float>(packet + index * 4);
    case Kind::Float64:
        return static_cast<float>(Load<double>(packet + index * 8));
    case Kind::Pcm8:
        // 8-bit PCM is unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives about
        // 0.992.
        return (static_cast<int>(packet[index]) - 128) / 128.0f;
    case Kind::Pcm16:
        return Load<int16_t>(packet + index * 2) / 32768.0f;
    case Kind::Pcm24: {
        const BYTE* place = packet + index * 3;
        // The three bytes fill the top of the 32-bit value, so their sign bit becomes its sign: 00
        // 00 80 turns into 0x80000000, which gives -1.
        int32_t value = static_cast<int32_t>(static_cast<uint32_t>(place[0]) << 8 |
                                             static_cast<uint32_t>(place[1]) << 16 |
                                             static_cast<uint32_t>(place[2]) << 24);
        return static_cast<float>(value) / 2147483648.0f;
    }
    case Kind::Pcm32:
        return static_cast<float>(Load<int32_t>(packet + index * 4)) / 2147483648.0f;
    case Kind::Unsupported:
        break;
    }
    return 0.0f;
}
