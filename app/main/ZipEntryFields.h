#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// How the fields of an archive's central directory become an entry record:
// the name, the attributes and the times. Nothing here reads the archive.
namespace ZipEntryFields {

// Strips every part of a stored name that could reach outside the target
// folder: a drive prefix, a leading separator, anything up to a ".." folder
// and a leading ".." folder. Each removal can expose another ("C:\..\x"), so
// it repeats until a pass changes nothing.
std::wstring SanitisedName(std::wstring name);

// The attributes to create the file with, from the host byte of "version
// made by" and the external attributes: MS-DOS bits for the hosts that write
// them, Unix mode bits (directory, owner write) for the others.
DWORD Attributes(uint16_t versionMadeBy, uint32_t externalAttributes);

// A DOS date and time, taken as local time, in UTC. False for a date the
// calendar does not have; the time is then zero.
bool DosTimeToUtc(uint32_t dosDateTime, FILETIME& utc);

// Replaces the record's times by those of an extended-timestamp ("UT") block
// of the extra field, when there is one. A block's flags may name more times
// than it holds, and its length may run past the field: a time is read only
// when it lies wholly inside its block and the field.
void ApplyExtendedTimestamps(const uint8_t* extra, size_t size, FILETIME& writeTime, FILETIME& accessTime,
                             FILETIME& creationTime);

} // namespace ZipEntryFields
