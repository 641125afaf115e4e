#pragma once

#include "CString.h"

// One change of a start tag's text: `removed` units at `offset` replaced by
// `insert`. Setting an attribute in a document and in a result record both
// come down to one of these.
struct TagEdit {
    // The edit that sets the attribute in the start tag whose "<" is at
    // tagStart and whose ">" is at tagEnd: its value replaced, or the
    // attribute added behind the last one. The value is already escaped.
    static TagEdit SetAttribute(const wchar_t* text, int tagStart, int tagEnd, const wchar_t* name,
                                const CString& value);

    void ApplyTo(CString& text) const;

    int offset = 0;
    int removed = 0;
    CString insert;
};
