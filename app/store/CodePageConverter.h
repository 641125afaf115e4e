#pragma once

// The platform's conversions between a code page and UTF-16, the one place
// where XML text meets the system's code-page tables. Both count the output
// when target is null (capacity 0) and return the number of units produced,
// 0 when the conversion fails.
class CodePageConverter {
public:
    static int ToUtf16(unsigned codePage, const char* source, int length, wchar_t* target, int capacity);
    // defaultUsed (when given) is set when a character had no equivalent.
    static int FromUtf16(unsigned codePage, const wchar_t* source, int length, char* target, int capacity,
                         bool* defaultUsed);
};
