// The file seam on Linux: paths are taken as UTF-8, error codes are errno.
#include "SystemFile.h"

#include <cerrno>
#include <cstring>
#include <string>

FILE* SystemFile::Open(const wchar_t* path, bool write) {
    if (!path) {
        // Set by hand because no system call has run, so that LastError has a reason to report.
        errno = EINVAL;
        return nullptr;
    }
    std::string narrow;
    for (const wchar_t* c = path; *c; ++c) narrow += static_cast<char>(*c);
    errno = 0;
    return std::fopen(narrow.c_str(), write ? "wb" : "rb");
}

// Measures by seeking to the end, then rewinds so that reading starts at the first byte.
bool SystemFile::Length(FILE* file, int64_t& length) {
    if (fseeko(file, 0, SEEK_END) != 0) return false;
    length = ftello(file);
    if (length < 0) return false;
    return fseeko(file, 0, SEEK_SET) == 0;
}

// A zero errno is reported as 5, so the result is never 0.
unsigned SystemFile::LastError() { return errno ? static_cast<unsigned>(errno) : 5u; }

CString SystemFile::ErrorMessage(unsigned code) {
    CString message;
    // Stops at 100 characters.
    for (const char* c = std::strerror(static_cast<int>(code)); *c && message.GetLength() < 100; ++c)
        message.AppendChar(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return message;
}
