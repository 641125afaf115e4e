#pragma once

// The code point of a character entity name (HTML 4.01 and "apos"), 0 when
// there is none. The name is given in lower case; writtenInLowerCase tells
// whether it was written so, which picks "eacute" over "Eacute" for the
// names that exist in both letter cases.
unsigned LookupXmlEntity(const char* lowerCaseName, int length, bool writtenInLowerCase);
