#pragma once

#include <cwchar>

// The character classes that the scanner, the parser and the building
// operations of an XML text share.
namespace XmlCharacters {

inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
inline bool IsQuote(wchar_t c) { return c == L'"' || c == L'\''; }

// Where a tag name ends in a start or end tag.
inline bool EndsTagName(wchar_t c) { return c == 0 || IsBlank(c) || c == L'/' || c == L'>'; }

// The length of a zero-terminated text; 0 for none.
inline int Length(const wchar_t* text) { return text ? static_cast<int>(std::wcslen(text)) : 0; }

} // namespace XmlCharacters
