/*
 * Looks an encoding name up in a hash table of packed strings: the name is lowercased and its
 * characters summed, and the sum picks the bucket to scan.
 */
#include "EncodingNames.h"

#include <cwchar>

#include "EncodingNameTable.inc"

namespace {

constexpr int kEntryHead = 7; // two digits of length, five of code page
constexpr int kMaxNameLength = 100;

int digits(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

int GetEncodingCodePage(const wchar_t* name) {
    if (!name || !*name) return 0;
    if (std::wcsncmp(name, L"UTF-32", 6) == 0) return kUtf32CodePage;

    char lower[kMaxNameLength];
    int length = 0;
    unsigned sum = 0;
    for (; name[length]; ++length) {
        // The buffer takes up to 99 characters; a longer name counts as unknown.
        if (length == kMaxNameLength - 1) return -1;
        wchar_t c = name[length];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
        if (c > 127) return -1; // every known name is plain ASCII
        lower[length] = static_cast<char>(c);
        sum += static_cast<unsigned>(c);
    }

    // Entries stand end to end until a NUL; one reading 0565001utf-8 would give length 5 and code
    // page 65001, with the next entry 12 characters on.
    for (const char* entry = kEncodingBuckets[sum % kEncodingBucketCount]; *entry;) {
        int entryLength = digits(entry, 2);
        const char* entryName = entry + kEntryHead;
        bool same = entryLength == length;
        for (int i = 0; same && i < length; ++i) same = entryName[i] == lower[i];
        if (same) return digits(entry + 2, 5);
        entry = entryName + entryLength;
    }
    return -1;
}
