/*
 * Wraps the two Windows conversion calls so that both directions answer 0 for a failure or an
 * empty source.
 */
#include "CodePageConverter.h"

#include <windows.h>

int CodePageConverter::ToUtf16(unsigned codePage, const char* source, int length, wchar_t* target,
                               int capacity) {
    // A length of -1 would make Windows read up to a NUL, so it stops here.
    if (length <= 0) return 0;
    int produced = MultiByteToWideChar(codePage, 0, source, length, target, target ? capacity : 0);
    return produced > 0 ? produced : 0;
}

int CodePageConverter::FromUtf16(unsigned codePage, const wchar_t* source, int length, char* target,
                                 int capacity, bool* defaultUsed) {
    if (defaultUsed) *defaultUsed = false;
    if (length <= 0) return 0;
    // Windows refuses this pointer for UTF-8 and UTF-7, so it is passed only on request.
    BOOL usedDefault = FALSE;
    int produced = WideCharToMultiByte(codePage, 0, source, length, target, target ? capacity : 0, nullptr,
                                       defaultUsed ? &usedDefault : nullptr);
    if (defaultUsed) *defaultUsed = usedDefault != FALSE;
    return produced > 0 ? produced : 0;
}
