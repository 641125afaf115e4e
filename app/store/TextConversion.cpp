/*
 * Both directions call the system twice, first for the size and then to convert; the length -1
 * makes it include the terminating zero.
 */
#include "TextConversion.h"

#include <windows.h>

std::string WideToUtf8(const wchar_t* text) {
    if (!text || !*text) return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string result(static_cast<size_t>(size) + 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    // Cuts off the zero counted in size and the spare one: a text of 3 bytes has size 4 and is
    // converted in a string of 5.
    result.resize(std::char_traits<char>::length(result.c_str()));
    return result;
}

CString Utf8ToWide(const char* text) {
    if (!text) return CString();
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return CString();
    CString result;
    wchar_t* buffer = result.GetBuffer(length);
    MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, length);
    result.ReleaseBuffer();
    return result;
}
