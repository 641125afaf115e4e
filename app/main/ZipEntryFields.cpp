#include "ZipEntryFields.h"

#include <algorithm>

namespace ZipEntryFields {

namespace {

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

// Where the text after the last "<separator>..<separator>" starts; 0 when
// the name has none.
size_t AfterLastClimb(const std::wstring& name) {
    for (size_t end = name.size(); end >= 4; --end) {
        const wchar_t* climb = name.data() + end - 4;
        if (IsSeparator(climb[0]) && climb[1] == L'.' && climb[2] == L'.' && IsSeparator(climb[3])) return end;
    }
    return 0;
}

bool StartsWithClimb(const std::wstring& name) {
    return name.size() >= 2 && name[0] == L'.' && name[1] == L'.' && (name.size() == 2 || IsSeparator(name[2]));
}

// The hosts of "version made by" whose archivers put MS-DOS attribute bits
// in the low byte of the external attributes (0 is MS-DOS itself).
bool WritesDosAttributes(unsigned host) { return host == 0 || host == 7 || host == 11 || host == 14; }

constexpr uint16_t ExtendedTimestampId = 0x5455; // "UT"

uint16_t ReadUInt16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

int32_t ReadInt32(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

FILETIME UnixTimeToFileTime(int64_t seconds) {
    uint64_t ticks = static_cast<uint64_t>(seconds * 10000000 + 116444736000000000LL);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// One "UT" block: a flags byte, then a 4-byte Unix time for each of its
// bits 0 (write), 1 (access) and 2 (creation) that is set, in that order.
void ApplyTimestampBlock(const uint8_t* block, size_t size, FILETIME* const times[3]) {
    if (size < 1) return;
    uint8_t flags = block[0];
    size_t at = 1;
    for (int bit = 0; bit < 3; ++bit) {
        if (!(flags & (1 << bit))) continue;
        if (at + 4 > size) return;
        *times[bit] = UnixTimeToFileTime(ReadInt32(block + at));
        at += 4;
    }
}

} // namespace

std::wstring SanitisedName(std::wstring name) {
    for (;;) {
        const std::wstring before = name;
        if (name.size() >= 2 && name[1] == L':') name.erase(0, 2);
        if (!name.empty() && IsSeparator(name[0])) name.erase(0, 1);
        name.erase(0, AfterLastClimb(name));
        if (StartsWithClimb(name)) name.erase(0, std::min<size_t>(3, name.size()));
        if (name == before) return name;
    }
}

DWORD Attributes(uint16_t versionMadeBy, uint32_t externalAttributes) {
    bool directory, readOnly, hidden = false, system = false, archive;
    if (WritesDosAttributes(versionMadeBy >> 8)) {
        uint32_t dos = externalAttributes & 0xFF;
        directory = dos & FILE_ATTRIBUTE_DIRECTORY;
        readOnly = dos & FILE_ATTRIBUTE_READONLY;
        hidden = dos & FILE_ATTRIBUTE_HIDDEN;
        system = dos & FILE_ATTRIBUTE_SYSTEM;
        archive = dos & FILE_ATTRIBUTE_ARCHIVE;
    } else {
        // The upper half holds the Unix mode: S_IFDIR is bit 30, the owner's
        // write permission bit 23.
        directory = externalAttributes & (1u << 30);
        readOnly = !(externalAttributes & (1u << 23));
        archive = true;
    }
    return (directory ? FILE_ATTRIBUTE_DIRECTORY : 0) | (archive ? FILE_ATTRIBUTE_ARCHIVE : 0) |
           (hidden ? FILE_ATTRIBUTE_HIDDEN : 0) | (readOnly ? FILE_ATTRIBUTE_READONLY : 0) |
           (system ? FILE_ATTRIBUTE_SYSTEM : 0);
}

bool DosTimeToUtc(uint32_t dosDateTime, FILETIME& utc) {
    uint32_t date = dosDateTime >> 16, time = dosDateTime & 0xFFFF;
    SYSTEMTIME local = {};
    local.wYear = static_cast<WORD>(1980 + (date >> 9));
    local.wMonth = static_cast<WORD>((date >> 5) & 0x0F);
    local.wDay = static_cast<WORD>(date & 0x1F);
    local.wHour = static_cast<WORD>(time >> 11);
    local.wMinute = static_cast<WORD>((time >> 5) & 0x3F);
    local.wSecond = static_cast<WORD>(2 * (time & 0x1F));
    // The zone's rule for that date, not today's offset: a summer time
    // stored in winter still comes out right.
    SYSTEMTIME universal = {};
    if (TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) && SystemTimeToFileTime(&universal, &utc))
        return true;
    utc = FILETIME{};
    return false;
}

void ApplyExtendedTimestamps(const uint8_t* extra, size_t size, FILETIME& writeTime, FILETIME& accessTime,
                             FILETIME& creationTime) {
    FILETIME* const times[3] = {&writeTime, &accessTime, &creationTime};
    for (size_t at = 0; at + 4 <= size;) {
        uint16_t id = ReadUInt16(extra + at);
        size_t length = ReadUInt16(extra + at + 2);
        size_t start = at + 4;
        if (id == ExtendedTimestampId) ApplyTimestampBlock(extra + start, std::min(length, size - start), times);
        at = start + length;
    }
}

} // namespace ZipEntryFields
