/*
 * Moves whole files between disk and a byte string, in binary mode so that line endings stay as
 * they are.
 */
#include "FileBytes.h"

#include <cstdio>

namespace FileBytes {

bool Write(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose writes out what is still buffered, so a failure may show only here; it runs even
    // after a short write.
    return std::fclose(file) == 0 && written;
}

std::string Read(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

} // namespace FileBytes
