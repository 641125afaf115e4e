/*
 * Opens byte streams, measures them and turns failures into codes and text; Open clears the
 * thread's last error so that LastError, called right after a failure, does not see an older one.
 */
#include "SystemFile.h"

#include <windows.h>

FILE* SystemFile::Open(const wchar_t* path, bool write) {
    // The C runtime answers a null path with its invalid-parameter handler,
    // which ends the program.
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return _wfopen(path, write ? L"wb" : L"rb");
}

bool SystemFile::Length(FILE* file, int64_t& length) {
    if (_fseeki64(file, 0, SEEK_END) != 0) return false;
    length = _ftelli64(file);
    if (length < 0) return false;
    return _fseeki64(file, 0, SEEK_SET) == 0;
}

unsigned SystemFile::LastError() {
    DWORD code = GetLastError();
    // The C runtime keeps its own copy of the system code; if that is zero too, a general failure
    // is given, so the result is never 0.
    if (code == ERROR_SUCCESS) code = _doserrno;
    return code == ERROR_SUCCESS ? ERROR_GEN_FAILURE : code;
}

CString SystemFile::ErrorMessage(unsigned code) {
    constexpr int kMaxMessage = 100;
    wchar_t* buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call allocate the text and store its address in
    // buffer, hence the cast; LocalFree below releases it.
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
        code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    CString message;
    if (length > 0 && buffer) {
        int end = 0;
        while (end < static_cast<int>(length) && end < kMaxMessage && buffer[end] != L'\r' && buffer[end] != L'\n')
            ++end;
        message = CString(buffer, end);
    }
    if (buffer) LocalFree(buffer);
    return message;
}
