#pragma once

#include "CString.h"
#include "XmlNode.h"

// Reads the markup of a zero-terminated UTF-16 text from a given index:
// whole nodes, or the tokens of one tag. It never reads past the terminating
// zero: a zero unit inside the text ends it.
class TagScanner {
public:
    // Names are compared ignoring the case of A to Z (the scan for a declared
    // encoding); otherwise letter case counts.
    static constexpr unsigned kIgnoreCase = 0x1000;

    TagScanner(const wchar_t* text, int index = 0, unsigned flags = 0)
        : text(text), flags(flags), next(index), tokenStart(index), tokenEnd(index) {}

    // Finds the node that starts at the next index and moves behind it.
    int NextNode(XmlNode& node);

    // Passes blanks, tabs, line feeds and carriage returns; the token becomes
    // empty at the next index. True when a character other than the
    // terminating zero follows.
    bool SkipWhitespace();

    // The token becomes the name that follows (after whitespace): up to the
    // first delimiter, or the delimiter itself when it comes first.
    void ScanName();

    // Whether the token is the name, or the start of it up to a blank, "=",
    // "/", "[" or "]" (the name may go on with a step or a condition).
    bool Match(const wchar_t* name) const;

    // With the scanner just behind the "<" of a start tag (or the "<?" of a
    // processing instruction): true when the tag has the attribute, the token
    // then delimiting its value (a value-less attribute: its own name).
    // Otherwise false, with the next index behind the last attribute, where a
    // new one is to be inserted.
    bool FindAttribute(const wchar_t* name);
    // FindAttribute over the tag from `from` (behind its "<") to its ">" at tagEnd.
    bool FindAttributeIn(int from, int tagEnd, const wchar_t* name) {
        next = tokenStart = tokenEnd = from;
        end = tagEnd;
        return FindAttribute(name);
    }

    int TokenLength() const { return tokenEnd - tokenStart; }
    CString Token() const { return CString(text + tokenStart, tokenEnd - tokenStart); }

    const wchar_t* text;
    unsigned flags;
    int end = 0x7FFFFFFF;    // FindAttribute, SkipWhitespace and ScanName stop here
    int next;
    int tokenStart;
    int tokenEnd;            // behind the token's last unit
    bool quoted = false;     // the token was in quotation marks or apostrophes
    bool valueless = false;  // FindAttribute found an attribute without "="

private:
    int scanStartTag(XmlNode& node);
    int scanEndTag(XmlNode& node);
    int scanDelimited(XmlNode& node, int kind, int from, wchar_t first, wchar_t second,
                      const wchar_t* construct);
    int scanDocumentType(XmlNode& node);
    int malformed(XmlNode& node, const wchar_t* code, int from);
    int unterminated(XmlNode& node, const wchar_t* construct);
    int finish(XmlNode& node, int kind, int end);
    bool sameLetter(wchar_t a, wchar_t b, bool& exact) const;
    wchar_t at(int index) const { return index < end ? text[index] : 0; }
};
