/*
 * Converts bytes of a named encoding to UTF-16, or UTF-16 to a named encoding; the constructor
 * used fixes the direction. Convert compares code pages and hands over to the loops here for
 * UTF-32 on either side and for UTF-16 targets, and to CodePageConverter for the rest. With a null
 * target these loops only count units; for a real target targetCapacity must hold its size in
 * units. The source is kept as a pointer, so it must stay valid until the last Convert.
 */
#include "TextConverter.h"

#include <cstring>

#include "CodePageConverter.h"
#include "EncodingNames.h"

namespace {

// Code pages whose conversion from UTF-16 refuses the question whether a
// default character was used.
bool asksForDefaultCharacter(unsigned codePage) {
    switch (codePage) {
    case 50220: case 50221: case 50222: case 50225: case 50227: case 50229: case 52936: case 54936:
    case 65000: case 65001:
        return false;
    default:
        return codePage < 57002 || codePage > 57011;
    }
}

bool isSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

} // namespace

TextConverter::TextConverter(const wchar_t* sourceEncoding, const char* bytes, int byteCount)
    : sourceEncoding_(sourceEncoding), source_(bytes), sourceLength_(byteCount), fromUtf16_(false) {
    // From here on the length counts characters of 4 bytes: 10 bytes give 2, and the last 2 bytes
    // are left out.
    if (GetEncodingCodePage(sourceEncoding) == kUtf32CodePage) sourceLength_ = byteCount / 4;
}

TextConverter::TextConverter(const wchar_t* utf16, int unitCount)
    : sourceEncoding_(L"UTF-16"), source_(utf16), sourceLength_(unitCount), fromUtf16_(true) {}

int TextConverter::UnitSize(const wchar_t* encoding) {
    int codePage = GetEncodingCodePage(encoding);
    if (codePage == kUtf32CodePage) return 4;
    return codePage == kUtf16CodePage || codePage == kUtf16BigEndianCodePage ? 2 : 1;
}

int TextConverter::Convert(void* target, const wchar_t* targetEncoding) {
    targetEncoding_ = targetEncoding;
    int targetPage = GetEncodingCodePage(targetEncoding);
    int capacity = target ? targetCapacity : 0;
    // Cleared before any return, so a call that converts nothing does not report the previous
    // call's result.
    defaultUsed = false;
    produced = 0;

    if (!fromUtf16_) {
        // Bytes are only ever turned into UTF-16.
        if (targetPage != kUtf16CodePage) return produced;
        if (GetEncodingCodePage(sourceEncoding_) == kUtf32CodePage)
            produced = utf32ToUtf16(static_cast<wchar_t*>(target));
        else
            produced = CodePageConverter::ToUtf16(ConversionCodePage(sourceEncoding_),
                                                  static_cast<const char*>(source_), sourceLength_,
                                                  static_cast<wchar_t*>(target), capacity);
        return produced;
    }

    if (targetPage == kUtf32CodePage) {
        produced = utf16ToUtf32(static_cast<uint32_t*>(target));
    } else if (targetPage == kUtf16CodePage || targetPage == kUtf16BigEndianCodePage) {
        produced = utf16ToUtf16(static_cast<uint16_t*>(target), targetPage == kUtf16BigEndianCodePage);
    } else {
        unsigned codePage = ConversionCodePage(targetEncoding);
        // Where the question is refused a null pointer is passed; defaultUsed then stays false and
        // says nothing about replaced characters.
        produced = CodePageConverter::FromUtf16(codePage, static_cast<const wchar_t*>(source_), sourceLength_,
                                                static_cast<char*>(target), capacity,
                                                asksForDefaultCharacter(codePage) ? &defaultUsed : nullptr);
    }
    return produced;
}

int TextConverter::utf32ToUtf16(wchar_t* target) const {
    const auto* bytes = static_cast<const unsigned char*>(source_);
    int count = 0;
    for (int i = 0; i < sourceLength_; ++i) {
        uint32_t value;
        // Copied instead of read through a cast, as the bytes need not be aligned.
        std::memcpy(&value, bytes + 4 * static_cast<size_t>(i), 4);
        int units = value < 0x10000 ? 1 : 2;
        if (target) {
            // A surrogate pair is written whole or not at all.
            if (count + units > targetCapacity) break;
            if (units == 1) {
                target[count] = static_cast<wchar_t>(value);
            } else {
                // For 0x1F600, taking off 0x10000 leaves 0xF600: its upper bits, 0x3D, give 0xD83D
                // and its lower ten, 0x200, give 0xDE00. The subtraction does not change the lower
                // ten, so the second line omits it.
                target[count] = static_cast<wchar_t>(0xD800 | (((value - 0x10000) >> 10) & 0x3FF));
                target[count + 1] = static_cast<wchar_t>(0xDC00 | (value & 0x3FF));
            }
        }
        count += units;
    }
    return count;
}

int TextConverter::utf16ToUtf32(uint32_t* target) const {
    const auto* units = static_cast<const wchar_t*>(source_);
    int count = 0;
    for (int i = 0; i < sourceLength_; ++i) {
        uint32_t unit = static_cast<uint16_t>(units[i]);
        uint32_t value = unit;
        if (isSurrogate(unit)) {
            uint32_t second = i + 1 < sourceLength_ ? static_cast<uint16_t>(units[i + 1]) : 0;
            if (second) {
                // The way back: 0xD83D and 0xDE00 give 0x3D << 10 | 0x200 = 0xF600, and adding
                // 0x10000 gives 0x1F600.
                value = (((unit & 0x3FF) << 10) | (second & 0x3FF)) + 0x10000;
                ++i;
            } else {
                // A surrogate at the end of the source or before a zero unit has no partner to
                // combine with.
                value = L'?';
            }
        }
        if (target) {
            if (count >= targetCapacity) break;
            target[count] = value;
        }
        ++count;
    }
    return count;
}

int TextConverter::utf16ToUtf16(uint16_t* target, bool swap) const {
    if (!target) return sourceLength_;
    const auto* units = static_cast<const wchar_t*>(source_);
    // A target that is too small gets the first targetCapacity units, and the returned count says
    // how many were written.
    int count = sourceLength_ < targetCapacity ? sourceLength_ : targetCapacity;
    for (int i = 0; i < count; ++i) {
        auto unit = static_cast<uint16_t>(units[i]);
        // Swapping turns 0x0041 into 0x4100.
        target[i] = swap ? static_cast<uint16_t>((unit << 8) | (unit >> 8)) : unit;
    }
    return count;
}
