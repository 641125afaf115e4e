/*
 * Computes an attribute change as one replacement from the token positions TagScanner leaves, then
 * splices it in; the offsets hold only for the text that was scanned.
 */
#include "TagEdit.h"

#include "TagScanner.h"

TagEdit TagEdit::SetAttribute(const wchar_t* text, int tagStart, int tagEnd, const wchar_t* name,
                              const CString& value) {
    TagScanner scanner(text);
    CString quoted = L"\"" + value + L"\"";
    TagEdit edit;
    if (!scanner.FindAttributeIn(tagStart + 1, tagEnd, name)) {
        edit.offset = scanner.next;
        edit.insert = L" " + CString(name) + L"=" + quoted;
    } else if (scanner.valueless) {
        edit.offset = scanner.tokenEnd;
        edit.insert = L"=" + quoted;
    } else if (scanner.quoted) {
        // The token lies inside the quotes, so both are taken in: for <a b="1"> the token is 6 to
        // 7, offset 5 and removed 3.
        edit.offset = scanner.tokenStart - 1;
        // An unclosed value ends at tagEnd and has no closing quote to remove.
        int end = scanner.tokenEnd < tagEnd ? scanner.tokenEnd + 1 : scanner.tokenEnd;
        edit.removed = end - edit.offset;
        edit.insert = quoted;
    } else {
        edit.offset = scanner.tokenStart;
        edit.removed = scanner.TokenLength();
        edit.insert = quoted;
    }
    return edit;
}

void TagEdit::ApplyTo(CString& text) const {
    CString tail = text.Mid(offset + removed);
    text = text.Left(offset) + insert + tail;
}
