/*
 * Splits markup into consecutive nodes and, inside one tag, into names and values, moving the
 * index next forward. NextNode looks at the characters behind "<" and hands over to a scan method
 * for the construct; each path ends in finish, which sets the node's length and puts next behind
 * it, so repeated calls cover the text without gaps. Broken markup does not stop the scan: it
 * becomes a Malformed node with a record in its result. The token methods read through at(), which
 * gives zero from end onwards, while the node methods read text directly up to its zero.
 */
#include "TagScanner.h"

#include "XmlCharacters.h"
#include "XmlDocument.h"

namespace {

using XmlCharacters::EndsTagName;
using XmlCharacters::IsBlank;
using XmlCharacters::IsQuote;

// A start tag: "<" and then a letter, "_", ":" or anything above "`"
// (lower-case letters and every character beyond ASCII).
bool startsTagName(wchar_t c) { return (c >= L'A' && c <= L'Z') || c == L'_' || c == L':' || c > L'`'; }

bool endsScannedName(wchar_t c) {
    switch (c) {
    case 0: case L' ': case L'\t': case L'\n': case L'\r': case L'<': case L'>': case L'=':
    case L'\\': case L'/': case L'?': case L'!': case L'"': case L'\'': case L';':
        return true;
    default:
        return false;
    }
}

// Attribute names and values outside quotes.
bool endsAttributeName(wchar_t c) {
    return c == 0 || IsBlank(c) || c == L'=' || c == L'>' || c == L'/' || c == L'?';
}
// Unlike a name, an unquoted value may hold "=", "/" and "?", so href=a/b?c=d has one value,
// a/b?c=d.
bool endsAttributeValue(wchar_t c) { return c == 0 || IsBlank(c) || c == L'>'; }

} // namespace

bool TagScanner::SkipWhitespace() {
    while (IsBlank(at(next))) ++next;
    tokenStart = tokenEnd = next;
    return at(next) != 0;
}

void TagScanner::ScanName() {
    SkipWhitespace();
    int last = next;
    if (at(last) != 0) {
        // A delimiter becomes a token of one unit, so repeated calls always move on: a=b gives a,
        // = and b. At the end of the text the token is empty.
        if (endsScannedName(at(last))) {
            ++last;
        } else {
            while (!endsScannedName(at(last))) ++last;
        }
    }
    tokenStart = next;
    tokenEnd = next = last;
    quoted = false;
}

bool TagScanner::sameLetter(wchar_t a, wchar_t b, bool& exact) const {
    if (a == b) {
        // Letter case counts for the rest of a name once a character beyond
        // ASCII has matched in it.
        if (a > 127) exact = true;
        return true;
    }
    if (exact) return false;
    if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a + 32);
    if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b + 32);
    return a == b;
}

bool TagScanner::Match(const wchar_t* name) const {
    if (!name) return false;
    int length = tokenEnd - tokenStart;
    const wchar_t* token = text + tokenStart;
    bool exact = (flags & kIgnoreCase) == 0;
    for (int i = 0; i < length; ++i) {
        // A name shorter than the token fails here, before anything behind its zero is read.
        if (name[i] == 0) return false;
        if (exact ? token[i] != name[i] : !sameLetter(token[i], name[i], exact)) return false;
    }
    // The token id thus matches id, id/x and id[1], but not idx.
    wchar_t rest = name[length];
    return rest == 0 || rest == L' ' || rest == L'=' || rest == L'/' || rest == L'[' || rest == L']';
}

int TagScanner::finish(XmlNode& node, int kind, int end) {
    node.kind = kind;
    node.length = end - node.start;
    next = end;
    return kind;
}

int TagScanner::unterminated(XmlNode& node, const wchar_t* construct) {
    XmlDocument::AppendResult(node.result, L"unterminated_tag_syntax", XmlDocument::ResultType,
                              construct, node.start);
    // The callers leave next on the terminating zero, so the node takes all the text that is left
    // and the following NextNode gives EndOfText.
    int end = next;
    while (text[end] != 0) ++end;
    return finish(node, XmlNode::Malformed, end);
}

// A malformed node reaches to the next ">" outside quotes, or to just before
// the next "<", so that scanning picks up again at the following markup.
int TagScanner::malformed(XmlNode& node, const wchar_t* code, int from) {
    XmlDocument::AppendResult(node.result, code, 0, nullptr, node.start);
    wchar_t quote = 0;
    // The index from must lie behind the node's own "<"; otherwise the node would be empty and the
    // scan would never advance.
    for (int i = from;; ++i) {
        wchar_t c = text[i];
        if (c == 0) {
            next = i;
            return unterminated(node, L"tag");
        }
        // Tested before the quote state, so that a stray quotation mark cannot swallow the markup
        // that follows.
        if (c == L'<') return finish(node, XmlNode::Malformed, i);
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == L'>') {
            return finish(node, XmlNode::Malformed, i + 1);
        } else if (IsQuote(c)) {
            quote = c;
        }
    }
}

int TagScanner::NextNode(XmlNode& node) {
    if (!node.result.IsEmpty()) node.result.Empty();
    node.empty = false;
    node.nameStart = node.nameLength = 0;
    node.start = next;
    const wchar_t* p = text;
    int i = next;
    if (p[i] == 0) return finish(node, XmlNode::EndOfText, i);

    if (p[i] != L'<') {
        int j = i;
        while (IsBlank(p[j])) ++j;
        // Blanks count as Whitespace only when they fill the whole stretch up to "<" or the end;
        // otherwise they stay at the front of the Text node.
        if (p[j] == L'<' || p[j] == 0) return finish(node, XmlNode::Whitespace, j);
        while (p[j] != L'<' && p[j] != 0) ++j;
        return finish(node, XmlNode::Text, j);
    }

    wchar_t c = p[i + 1];
    if (startsTagName(c)) return scanStartTag(node);
    switch (c) {
    case L'/':
        return scanEndTag(node);
    case L'?':
        node.nameStart = i + 2;
        return scanDelimited(node, XmlNode::ProcessingInstruction, i + 2, L'?', 0,
                             L"processing_instruction");
    case L'!':
        switch (p[i + 2]) {
        case L'-':
            if (p[i + 3] == L'-')
                return scanDelimited(node, XmlNode::Comment, i + 4, L'-', L'-', L"comment");
            return malformed(node, L"comment_tag_syntax", i + 1);
        case L'[':
            if (p[i + 3] == L'C')
                return scanDelimited(node, XmlNode::CDataSection, i + 3, L']', L']', L"cdata_section");
            return malformed(node, L"cdata_section_syntax", i + 1);
        case L'D':
            return scanDocumentType(node);
        default:
            return malformed(node, L"exclamation_tag_syntax", i + 1);
        }
    default:
        return malformed(node, L"first_tag_syntax", i + 1);
    }
}

int TagScanner::scanStartTag(XmlNode& node) {
    const wchar_t* p = text;
    int j = node.start + 1;
    while (!EndsTagName(p[j])) ++j;
    node.nameStart = node.start + 1;
    node.nameLength = j - node.nameStart;
    int nameEnd = j;

    // A quotation mark or apostrophe opens a value only after "=".
    bool afterEquals = false;
    for (;; ++j) {
        wchar_t c = p[j];
        if (c == L'>') break;
        if (c == 0) {
            next = j;
            return unterminated(node, L"start_tag");
        }
        if (c == L'=') {
            afterEquals = true;
        } else if (afterEquals && IsQuote(c)) {
            // The value is passed over as a whole, so the first ">" in <a b="x>y"> does not end
            // the tag; j stops on the closing quote and the outer loop steps past it.
            ++j;
            while (p[j] != c && p[j] != 0) ++j;
            if (p[j] == 0) {
                next = j;
                return unterminated(node, L"start_tag");
            }
            afterEquals = false;
        } else if (!IsBlank(c)) {
            afterEquals = false;
        }
    }
    // In <a b=1/> the slash belongs to the unquoted value, so the tag does not count as empty; <a
    // b="1"/> and <a b=1 /> do.
    if (p[j - 1] == L'/') {
        int before = j - 2;
        node.empty = j - 1 == nameEnd || IsBlank(p[before]) || IsQuote(p[before]);
    }
    return finish(node, XmlNode::StartTag, j + 1);
}

int TagScanner::scanEndTag(XmlNode& node) {
    const wchar_t* p = text;
    int j = node.start + 2;
    while (!EndsTagName(p[j])) ++j;
    node.nameStart = node.start + 2;
    node.nameLength = j - node.nameStart;
    while (p[j] != L'>') {
        if (p[j] == 0) {
            next = j;
            return unterminated(node, L"end_tag");
        }
        ++j;
    }
    return finish(node, XmlNode::EndTag, j + 1);
}

// Ends at the first ">" that the one or two characters before it complete to
// "?>", "-->" or "]]>".
int TagScanner::scanDelimited(XmlNode& node, int kind, int from, wchar_t first, wchar_t second,
                              const wchar_t* construct) {
    const wchar_t* p = text;
    for (int j = from;; ++j) {
        wchar_t c = p[j];
        if (c == 0) {
            next = j;
            return unterminated(node, construct);
        }
        if (c != L'>') continue;
        // A second of 0 asks for a one-character ending. For <!--a--> the ">" at index 7 follows
        // two hyphens, so the node has length 8; a ">" without them is passed over.
        if (second ? (p[j - 1] == second && p[j - 2] == first) : p[j - 1] == first)
            return finish(node, kind, j + 1);
    }
}

// A document type declaration ends at the first ">" outside the nested
// declarations of its internal subset; comments inside it are passed over.
int TagScanner::scanDocumentType(XmlNode& node) {
    const wchar_t* p = text;
    for (int j = node.start + 2;; ++j) {
        wchar_t c = p[j];
        if (c == 0) {
            next = j;
            return unterminated(node, L"document_type");
        }
        if (c == L'>') return finish(node, XmlNode::DocumentType, j + 1);
        if (c != L'<' || p[j + 1] != L'!') continue;

        wchar_t kind = p[j + 2];
        if (kind == L'-' && p[j + 3] == L'-') {
            // Moves behind "<!--"; the loop stops on the comment's closing ">" and the outer ++j
            // steps past it, so that it does not end the declaration.
            j += 4;
            while (!(p[j] == L'>' && p[j - 1] == L'-' && p[j - 2] == L'-')) {
                if (p[j] == 0) {
                    next = j;
                    return unterminated(node, L"document_type");
                }
                ++j;
            }
        } else if (kind == L'E' || kind == L'A' || kind == L'N') {
            // An entity value may hold a ">", as in <!ENTITY e "a>b">, so the end is looked for
            // outside quotes only.
            wchar_t quote = 0;
            for (j += 2; quote || p[j] != L'>'; ++j) {
                if (p[j] == 0) {
                    next = j;
                    return unterminated(node, L"document_type");
                }
                if (quote) {
                    if (p[j] == quote) quote = 0;
                } else if (IsQuote(p[j])) {
                    quote = p[j];
                }
            }
        } else {
            // Starting over behind the node's own "<" ends it just before the first nested "<",
            // even if that declaration was well formed, and the next call resumes there.
            return malformed(node, L"doctype_tag_syntax", node.start + 1);
        }
    }
}

// Reads token by token and returns only once it is known what follows a matching name, since that
// tells a value from a value-less attribute. In a b="1" c, a search for b stops with the token on
// 1; c reaches the end and gives its own name; d gives false with next behind c.
bool TagScanner::FindAttribute(const wchar_t* name) {
    int lastEnd = next;          // behind the last token of the tag so far
    bool tagName = true;         // the first token is the tag's own name
    bool afterEquals = false;
    bool matched = false;        // the name token just read is the one wanted
    int nameStart = 0, nameEnd = 0;
    valueless = false;

    auto foundValueless = [&]() {
        tokenStart = nameStart;
        tokenEnd = nameEnd;
        quoted = false;
        valueless = true;
        next = lastEnd;
        return true;
    };

    for (;;) {
        SkipWhitespace();
        int i = next;
        wchar_t c = at(i);
        // After "=" a slash or question mark begins an unquoted value, as in href=/x, and does not
        // end the tag.
        if (c == 0 || (!afterEquals && (c == L'>' || c == L'/' || c == L'?')) ||
            (afterEquals && c == L'>')) {
            if (matched && afterEquals) {
                // "name=" with nothing behind it: an empty value.
                tokenStart = tokenEnd = i;
                quoted = false;
                next = lastEnd;
                return true;
            }
            if (matched) return foundValueless();
            // Behind the last token rather than at i: in <a b="1" /> a new attribute goes in right
            // behind the value, before the blank and the slash.
            next = lastEnd;
            return false;
        }

        if (IsQuote(c)) {
            int j = i + 1;
            while (at(j) != c && at(j) != 0) ++j;
            tokenStart = i + 1;
            tokenEnd = j;
            quoted = true;
            next = lastEnd = at(j) ? j + 1 : j;
            if (matched) {
                if (afterEquals) return true;
                return foundValueless();
            }
            afterEquals = false;
            tagName = false;
            continue;
        }

        int j = i;
        // Tested before "=", so that b==x has the value =x. Each branch takes at least one unit,
        // so the loop moves on.
        if (afterEquals) {
            while (!endsAttributeValue(at(j))) ++j;
        } else if (c == L'=') {
            j = i + 1;
        } else {
            while (!endsAttributeName(at(j))) ++j;
        }
        tokenStart = i;
        tokenEnd = next = lastEnd = j;
        quoted = false;

        // A value is never compared with name: in x=b b=1 a search for b passes over the first b.
        if (afterEquals) {
            if (matched) return true;
            afterEquals = false;
        } else if (c == L'=') {
            afterEquals = true;
        } else if (tagName) {
            tagName = false;
        } else {
            if (matched) {
                lastEnd = nameEnd; // the next name is not part of this attribute
                return foundValueless();
            }
            if (Match(name)) {
                matched = true;
                nameStart = i;
                nameEnd = j;
            }
        }
    }
}
