#pragma once

// The Windows code page of an encoding name: 0 for an empty name (the
// system's ANSI code page), 65005 for the UTF-32 family ("UTF-32..."), -1 for
// a name that is not known. Names are compared ignoring the case of A to Z.
int GetEncodingCodePage(const wchar_t* name);

// The code page for a conversion: an unknown name falls back to the system's
// ANSI code page.
inline unsigned ConversionCodePage(const wchar_t* name) {
    int codePage = GetEncodingCodePage(name);
    return codePage < 0 ? 0u : static_cast<unsigned>(codePage);
}

constexpr int kUtf32CodePage = 65005;
constexpr int kUtf16CodePage = 1200;
constexpr int kUtf16BigEndianCodePage = 1201;
