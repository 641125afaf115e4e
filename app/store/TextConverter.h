#pragma once

#include <cstdint>

#include "CString.h"

// One conversion of a text between UTF-16 and another encoding, named as in a
// declaration. Convert first counts (no target), then converts into a buffer
// of the counted size; units are those of the target encoding.
class TextConverter {
public:
    // From bytes in an encoding (UTF-32 counts four bytes a unit) to UTF-16.
    TextConverter(const wchar_t* sourceEncoding, const char* bytes, int byteCount);
    // From UTF-16 to another encoding.
    TextConverter(const wchar_t* utf16, int unitCount);

    // Returns the number of target units: produced into target, or only
    // counted when target is null.
    int Convert(void* target, const wchar_t* targetEncoding);

    // Bytes in one unit of the target encoding.
    static int UnitSize(const wchar_t* encoding);

    int targetCapacity = 0;      // in target units; 0 while counting
    int produced = 0;
    bool defaultUsed = false;    // a character had no equivalent in the target

private:
    int utf32ToUtf16(wchar_t* target) const;
    int utf16ToUtf32(uint32_t* target) const;
    int utf16ToUtf16(uint16_t* target, bool swap) const;

    CString sourceEncoding_;
    CString targetEncoding_;
    const void* source_;
    int sourceLength_;           // in source units
    bool fromUtf16_;
};
