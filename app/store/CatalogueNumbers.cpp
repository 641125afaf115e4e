/*
 * Turns attribute text into numbers through wcstol, in base 10 or 16.
 */
#include "CatalogueNumbers.h"

#include <cwchar>

int ReadDecimalAttribute(const CString& text) {
    return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
}

long ReadHexAttribute(const CString& text) {
    return std::wcstol(text.GetString(), nullptr, 16);
}
