/*
 * Walks a zip archive by entry index through ZipReader, extracting each readable entry under its
 * own name and closing the archive on each path after opening.
 */
#include "ExtractZip.h"

#include "ZipReader.h"

bool ExtractZip(const wchar_t* archivePath, const wchar_t* targetFolder) {
    ZipHandle* archive = ZipReader::Open(archivePath);
    if (!archive) return false;
    // Without a target the entries would land in whatever the current folder is.
    if (ZipReader::SetTargetFolder(archive, targetFolder) != ZipReader::Ok) {
        ZipReader::Close(archive);
        return false;
    }
    ZipEntry entry = {};
    // Index -1 asks for the number of entries, delivered in entry.index.
    ZipReader::GetEntry(archive, -1, &entry);
    const int count = entry.index;
    for (int index = 0; index < count; ++index) {
        if (ZipReader::GetEntry(archive, index, &entry) == ZipReader::Ok)
            ZipReader::ExtractEntry(archive, index, entry.name);
    }
    ZipReader::Close(archive);
    return true;
}
