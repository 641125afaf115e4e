#pragma once

#include "CString.h"

// Numbers in the catalogue and layout files are read as the C library reads
// them: leading blanks and a sign allowed, reading stops at the first
// character that does not fit, no digits give 0.
int ReadDecimalAttribute(const CString& text);
// Base 16 with an optional "0x" prefix.
long ReadHexAttribute(const CString& text);
