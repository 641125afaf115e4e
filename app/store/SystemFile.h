#pragma once

#include <cstdint>
#include <cstdio>

#include "CString.h"

// The few file-system calls of the text-file reader and writer: opening by a
// wide path, the length of an open file and the system's error codes.
class SystemFile {
public:
    // Byte mode: "rb" to read, "wb" to create or truncate.
    static FILE* Open(const wchar_t* path, bool write);
    // The length in bytes, the position left at the start; false on failure.
    static bool Length(FILE* file, int64_t& length);
    // The system's error code of the call that just failed.
    static unsigned LastError();
    // The system's message for an error code: language neutral, its first
    // line, at most 100 characters.
    static CString ErrorMessage(unsigned code);
};
