// XmlDocument: the encoding a text names for itself and UTF-8 detection.
#include "XmlDocument.h"

#include "TagScanner.h"
#include "XmlCharacters.h"
#include "XmlNode.h"

namespace {

using XmlCharacters::IsBlank;

// The text is counted, the word ends with a zero unit. A word that ends early fails inside the
// loop before anything behind its end is read, and the last test refuses a longer word, so only a
// match of the full length counts. Only the letters A to Z are folded.
bool equalsIgnoringCase(const wchar_t* text, int length, const wchar_t* word) {
    for (int i = 0; i < length; ++i) {
        wchar_t a = text[i], b = word[i];
        if (b == 0) return false;
        if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a + 32);
        if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b + 32);
        if (a != b) return false;
    }
    return word[length] == 0;
}

// The charset named in a Content-Type value such as "text/html; charset=gb2312".
CString charsetOf(const wchar_t* value, int length) {
    // In "text/html; charset=gb2312" the word matches at offset 11, the "=" stands at 18 and the
    // name starts at 19, which gives "gb2312".
    static constexpr wchar_t kWord[] = L"charset";
    constexpr int kWordLength = 7;
    for (int i = 0; i + kWordLength <= length; ++i) {
        if (!equalsIgnoringCase(value + i, kWordLength, kWord)) continue;
        int j = i + kWordLength;
        while (j < length && IsBlank(value[j])) ++j;
        // A "charset" without "=" behind it is not the parameter, so the search goes on with the
        // next offset.
        if (j >= length || value[j] != L'=') continue;
        ++j;
        while (j < length && IsBlank(value[j])) ++j;
        int first = j;
        while (j < length && !IsBlank(value[j]) && value[j] != L';' && value[j] != L',' && value[j] != L'"' &&
               value[j] != L'\'')
            ++j;
        return CString(value + first, j - first);
    }
    return CString();
}

} // namespace

// Walks the nodes from the start of the text until one settles the answer: an XML declaration, or
// the Content-Type meta tag in the head of an HTML page. An empty string means that no encoding is
// named, also for a null text.
CString XmlDocument::GetDeclaredEncoding(const wchar_t* text) {
    if (!text) return CString();
    TagScanner scanner(text, 0, TagScanner::kIgnoreCase);
    XmlNode node;
    bool html = false;
    for (;;) {
        switch (scanner.NextNode(node)) {
        case XmlNode::ProcessingInstruction: {
            // An XML declaration counts only at offset 0; a single blank before it turns it into
            // an ordinary instruction. The break leaves the switch, not the loop, so the scan goes
            // on.
            if (node.start != 0) break;
            TagScanner target(text, 2, TagScanner::kIgnoreCase);
            target.ScanName();
            if (!target.Match(L"xml")) break;
            TagScanner attribute(text, 0, TagScanner::kIgnoreCase);
            // A declaration without an encoding ends the search too: no meta tag is looked at
            // after it.
            if (!attribute.FindAttributeIn(2, node.start + node.length - 1, L"encoding")) return CString();
            return attribute.Token();
        }
        case XmlNode::StartTag: {
            TagScanner name(text, node.start + 1, TagScanner::kIgnoreCase);
            name.ScanName();
            if (!html) {
                // The first start tag decides. If it is not html, the rest of the document is
                // never scanned.
                if (!name.Match(L"html")) return CString();
                html = true;
                break;
            }
            if (!name.Match(L"meta")) break;
            int tagEnd = node.start + node.length - 1;
            TagScanner attribute(text, 0, TagScanner::kIgnoreCase);
            // Both attribute searches begin at the tag's start, so http-equiv and content may
            // stand in either order.
            if (!attribute.FindAttributeIn(node.start + 1, tagEnd, L"http-equiv") ||
                !equalsIgnoringCase(text + attribute.tokenStart, attribute.TokenLength(), L"Content-Type"))
                break;
            if (!attribute.FindAttributeIn(node.start + 1, tagEnd, L"content")) break;
            return charsetOf(text + attribute.tokenStart, attribute.TokenLength());
        }
        case XmlNode::EndTag: {
            if (!html) break;
            TagScanner name(text, node.nameStart, TagScanner::kIgnoreCase);
            name.ScanName();
            // The end of the head is the end of the search, so the body of a page is not scanned
            // for meta tags.
            if (name.Match(L"head")) return CString();
            break;
        }
        case XmlNode::Malformed:
        case XmlNode::EndOfText:
            return CString();
        default:
            break;
        }
    }
}

// Pure ASCII, an empty text and null all count as UTF-8. The test ends at the first zero byte, so
// callers remove zeros beforehand if the bytes behind them matter. C3 A9 passes as a pair; E9 20
// fails, because E9 asks for two further bytes and 20 lacks the top bit.
bool XmlDocument::DetectUtf8(const char* bytes, int length) {
    if (!bytes) return true;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    for (int i = 0; i < length && data[i];) {
        unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Ranges of the lead byte, not its bit pattern: 0x80 to 0xBF, which
        // UTF-8 has only as further bytes, lead a pair here like 0xC0 to 0xDF.
        int further = lead <= 0xDF ? 1 : lead <= 0xEF ? 2 : lead <= 0xF7 ? 3 : -1;
        if (further < 0) return false;
        // A sequence cut off by the end of the data fails as well.
        for (int k = 1; k <= further; ++k)
            if (i + k >= length || !(data[i + k] & 0x80)) return false;
        i += 1 + further;
    }
    return true;
}

