/*
 * Finds the code point of an entity name in a table of packed strings. The sum of the name's bytes
 * picks a bucket, whose entries are walked until length and letters match.
 */
#include "XmlEntities.h"

#include <cstring>

#include "XmlEntityTable.inc"

namespace {

constexpr int kEntryHead = 5; // length character and four digits

int entryLength(const char* entry) { return entry[0] - '0'; }

unsigned entryCode(const char* entry) {
    unsigned code = 0;
    for (int i = 1; i < kEntryHead; ++i) code = code * 10 + static_cast<unsigned>(entry[i] - '0');
    return code;
}

bool entryIs(const char* entry, const char* name, int length) {
    return entryLength(entry) == length && std::memcmp(entry + kEntryHead, name, static_cast<size_t>(length)) == 0;
}

} // namespace

unsigned LookupXmlEntity(const char* lowerCaseName, int length, bool writtenInLowerCase) {
    // An entry stores its length as one digit, so a longer name cannot be in the table.
    if (length <= 0 || length > 9) return 0;
    unsigned sum = 0;
    for (int i = 0; i < length; ++i) sum += static_cast<unsigned char>(lowerCaseName[i]);
    for (const char* entry = kEntityBuckets[sum % kEntityBucketCount]; *entry;
         entry += kEntryHead + entryLength(entry)) {
        if (!entryIs(entry, lowerCaseName, length)) continue;
        // Names that exist in both letter cases are neighbours, the capitalised one first; the
        // second is taken only for a name written in lower case.
        const char* twin = entry + kEntryHead + entryLength(entry);
        if (writtenInLowerCase && *twin && entryIs(twin, lowerCaseName, length)) return entryCode(twin);
        return entryCode(entry);
    }
    return 0;
}
