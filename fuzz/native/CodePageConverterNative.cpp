// The code-page seam on Linux: UTF-8 (65001) is decoded and encoded for real,
// every other code page is taken as Latin-1. Enough to drive the reader and
// the writer through all their steps under the sanitizers.
#include "CodePageConverter.h"

namespace {

constexpr unsigned kUtf8 = 65001;

// Makes one pass that serves two uses: with a null target it only counts the UTF-16 units needed,
// otherwise it also stores them. The result is the number of units, and no terminator is added.
int decodeUtf8(const unsigned char* s, int length, wchar_t* target, int capacity) {
    int count = 0;
    for (int i = 0; i < length;) {
        unsigned c = s[i];
        // The top bits of the lead byte give the number of continuation bytes: 0xC3 >> 5 is 6, so
        // one follows. A stray continuation byte such as 0x80 matches no pattern and gives -1.
        int further = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        unsigned value = further == 0 ? c : further == 1 ? (c & 0x1F) : further == 2 ? (c & 0x0F) : (c & 0x07);
        // A sequence cut off by the end of the input is invalid from the start, which also keeps
        // the loop below from reading past length.
        bool valid = further >= 0 && i + further < length;
        for (int k = 1; valid && k <= further; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) valid = false;
            value = (value << 6) | (s[i + k] & 0x3F);
        }
        // A bad sequence costs one byte, not its announced length, so decoding resumes at the very
        // next byte: E2 41 gives U+FFFD and then 'A'.
        if (!valid || value > 0x10FFFF) {
            value = 0xFFFD;
            further = 0;
        }
        i += 1 + further;
        int units = value >= 0x10000 ? 2 : 1;
        if (target) {
            // Stops before a character that does not fit whole, so a surrogate pair is never split
            // at the end of the buffer.
            if (count + units > capacity) break;
            if (units == 1) {
                target[count] = static_cast<wchar_t>(value);
            } else {
                // U+1F600 less 0x10000 is 0xF600; its upper bits give 0xD83D and its low ten bits
                // 0xDE00.
                target[count] = static_cast<wchar_t>(0xD800 | ((value - 0x10000) >> 10));
                target[count + 1] = static_cast<wchar_t>(0xDC00 | (value & 0x3FF));
            }
        }
        count += units;
    }
    return count;
}

int encodeUtf8(const wchar_t* s, int length, char* target, int capacity) {
    int count = 0;
    for (int i = 0; i < length; ++i) {
        // wchar_t has 32 bits on Linux, so the mask keeps just the UTF-16 unit.
        unsigned value = static_cast<unsigned>(s[i]) & 0xFFFF;
        if (value >= 0xD800 && value < 0xDC00 && i + 1 < length) {
            unsigned low = static_cast<unsigned>(s[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low < 0xE000) {
                // Joins a surrogate pair, the reverse of the split in decodeUtf8: D83D DE00 gives
                // 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i consumes the low half.
                value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        unsigned char bytes[4];
        int n;
        if (value < 0x80) {
            bytes[0] = static_cast<unsigned char>(value);
            n = 1;
        } else if (value < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (value >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            n = 2;
        } else if (value < 0x10000) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (value >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            n = 3;
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (value >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            n = 4;
        }
        if (target) {
            // Whole sequences only, so the output never ends inside a character.
            if (count + n > capacity) break;
            for (int k = 0; k < n; ++k) target[count + k] = static_cast<char>(bytes[k]);
        }
        count += n;
    }
    return count;
}

} // namespace

int CodePageConverter::ToUtf16(unsigned codePage, const char* source, int length, wchar_t* target, int capacity) {
    if (length <= 0) return 0;
    // Unsigned bytes keep 0x80 to 0xFF positive when they are widened to wchar_t below.
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    if (codePage == kUtf8) return decodeUtf8(bytes, length, target, capacity);
    // In Latin-1 one byte is one unit, so the size query needs no scan.
    if (!target) return length;
    int count = length < capacity ? length : capacity;
    for (int i = 0; i < count; ++i) target[i] = bytes[i];
    return count;
}

int CodePageConverter::FromUtf16(unsigned codePage, const wchar_t* source, int length, char* target, int capacity,
                                 bool* defaultUsed) {
    // Cleared before the early returns, so the caller also gets a defined answer for empty input
    // and for UTF-8.
    if (defaultUsed) *defaultUsed = false;
    if (length <= 0) return 0;
    if (codePage == kUtf8) return encodeUtf8(source, length, target, capacity);
    if (!target) return length;
    int count = length < capacity ? length : capacity;
    for (int i = 0; i < count; ++i) {
        unsigned value = static_cast<unsigned>(source[i]);
        // One character above 0xFF sets the flag for the whole call; later characters never clear
        // it.
        if (value > 0xFF && defaultUsed) *defaultUsed = true;
        target[i] = value > 0xFF ? '?' : static_cast<char>(value);
    }
    return count;
}
