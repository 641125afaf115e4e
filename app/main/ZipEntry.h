#pragma once

#include <windows.h>

// One entry of an open archive as ZipReader describes it: a name that stays
// inside the target folder, the attributes to create the file with and its
// times in UTC. For index -1 only `index` is set: it holds the entry count.
struct ZipEntry {
    int index;
    wchar_t name[MAX_PATH];
    DWORD attributes;
    FILETIME accessTime;
    FILETIME creationTime;
    FILETIME writeTime;
    int compressedSize;
    int uncompressedSize;
};
