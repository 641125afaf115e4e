#include "XmlDocument.h"

#include <cwchar>
#include <vector>

#include "TagScanner.h"
#include "XmlEntities.h"
#include "XmlFile.h"
#include "XmlNode.h"

namespace {

constexpr wchar_t kLineBreak[] = L"\r\n";

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
bool endsTagName(wchar_t c) { return c == 0 || isBlank(c) || c == L'/' || c == L'>'; }

int textLength(const wchar_t* text) { return text ? static_cast<int>(std::wcslen(text)) : 0; }

void appendNumber(CString& out, int number) {
    wchar_t digits[12];
    int count = 0;
    unsigned value = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    if (number < 0) out.AppendChar(L'-');
    while (count) out.AppendChar(digits[--count]);
}

CString numberText(int number) {
    CString text;
    appendNumber(text, number);
    return text;
}

// Where a value or a new attribute goes in a start tag: replace `removed`
// units at `offset` by `insert`.
struct TagEdit {
    int offset = 0;
    int removed = 0;
    CString insert;
};

// The edit that sets an attribute in the start tag at tagStart (its "<")
// whose ">" is at tagEnd; the value is already escaped.
TagEdit attributeEdit(const wchar_t* text, int tagStart, int tagEnd, const wchar_t* name, const CString& value) {
    TagScanner scanner(text, tagStart + 1);
    scanner.end = tagEnd;
    CString quoted = L"\"" + value + L"\"";
    TagEdit edit;
    if (!scanner.FindAttribute(name)) {
        edit.offset = scanner.next;
        edit.insert = L" " + CString(name) + L"=" + quoted;
    } else if (scanner.valueless) {
        edit.offset = scanner.tokenEnd;
        edit.insert = L"=" + quoted;
    } else if (scanner.quoted) {
        edit.offset = scanner.tokenStart - 1;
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

void applyEdit(CString& text, const TagEdit& edit) {
    CString tail = text.Mid(edit.offset + edit.removed);
    text = text.Left(edit.offset) + edit.insert + tail;
}

bool validBracket(const wchar_t* name, int& i) {
    int j = i + 1;
    auto namePart = [&](const wchar_t* stops) {
        int first = j;
        while (name[j] && !std::wcschr(stops, name[j])) ++j;
        return j > first;
    };
    if (name[j] == L'@') {
        ++j;
        if (!namePart(L"=[] \t")) return false;
        if (name[j] == L'=') {
            ++j;
            while (name[j] && name[j] != L']') ++j;
        }
    } else if (!namePart(L"=[] \t")) {
        return false;
    }
    if (name[j] != L']') return false;
    i = j + 1;
    return true;
}

// A search name is a tag name, maybe followed by further steps or bracketed
// conditions; of those only the first tag name is compared.
bool validSearchName(const wchar_t* name) {
    if (name[0] == L'/') return false;
    for (int i = 0; name[i];) {
        wchar_t c = name[i];
        if (c == L'[') {
            if (!validBracket(name, i)) return false;
            continue;
        }
        if (c == L' ' || c == L'=' || c == L']') return false;
        ++i;
    }
    return true;
}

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
    static constexpr wchar_t kWord[] = L"charset";
    constexpr int kWordLength = 7;
    for (int i = 0; i + kWordLength <= length; ++i) {
        if (!equalsIgnoringCase(value + i, kWordLength, kWord)) continue;
        int j = i + kWordLength;
        while (j < length && isBlank(value[j])) ++j;
        if (j >= length || value[j] != L'=') continue;
        ++j;
        while (j < length && isBlank(value[j])) ++j;
        int first = j;
        while (j < length && !isBlank(value[j]) && value[j] != L';' && value[j] != L',' && value[j] != L'"' &&
               value[j] != L'\'')
            ++j;
        return CString(value + first, j - first);
    }
    return CString();
}

// An attribute of a tag, read by a scanner placed at `from` (behind the "<",
// or the "<?" of a processing instruction) that stops at the tag's ">".
bool findTagAttribute(const wchar_t* text, int from, int tagEnd, unsigned flags, const wchar_t* name,
                      TagScanner& scanner) {
    scanner = TagScanner(text, from, flags);
    scanner.end = tagEnd;
    return scanner.FindAttribute(name);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and text

XmlDocument::XmlDocument() { SetText(nullptr); }

XmlDocument::XmlDocument(const wchar_t* text) { SetText(text); }

XmlDocument::~XmlDocument() = default;

bool XmlDocument::SetText(const wchar_t* text) {
    if (text) {
        text_ = text;
    } else {
        text_.Empty();
        records_.Release();
    }
    textCapacity_ = text_.GetLength();
    result_.Empty();
    return Parse();
}

const ElementRecord* XmlDocument::GetRecord(uint32_t index) const {
    return index < nextFree_ && index < records_.Capacity() ? &record(index) : nullptr;
}

void XmlDocument::resetPosition() {
    parent_ = current_ = child_ = 0;
    kind_ = 0;
}

uint32_t XmlDocument::takeRecord() {
    if (nextFree_ >= records_.Capacity()) records_.Grow();
    return nextFree_++;
}

void XmlDocument::linkLastChild(uint32_t parent, uint32_t index) {
    ElementRecord& element = record(index);
    ElementRecord& holder = record(parent);
    element.parent = parent;
    element.next = 0;
    if (!holder.firstChild) {
        holder.firstChild = index;
        element.previous = index;
        element.Set(ElementRecord::kFirstChild);
        return;
    }
    ElementRecord& first = record(holder.firstChild);
    uint32_t last = first.previous;
    record(last).next = index;
    element.previous = last;
    first.previous = index;
}

void XmlDocument::linkAfter(uint32_t before, uint32_t index) {
    ElementRecord& element = record(index);
    ElementRecord& previous = record(before);
    element.parent = previous.parent;
    element.previous = before;
    element.next = previous.next;
    if (previous.next)
        record(previous.next).previous = index;
    else
        record(record(previous.parent).firstChild).previous = index;
    previous.next = index;
}

CString XmlDocument::tagName(uint32_t index) const {
    const wchar_t* name = text_.GetString() + record(index).start + 1;
    int length = 0;
    while (!endsTagName(name[length])) ++length;
    return CString(name, length);
}

// ---------------------------------------------------------------------------
// Parsing

struct XmlDocument::OpenElement {
    int nameStart;
    int nameLength;
    uint32_t index;
};

class XmlDocument::Parser {
public:
    explicit Parser(XmlDocument& document) : doc_(document), text_(document.text_.GetString()) {
        open_.reserve(7);
    }

    void Run() {
        TagScanner scanner(text_);
        XmlNode node;
        for (;;) {
            switch (scanner.NextNode(node)) {
            case XmlNode::StartTag:
                startTag(node);
                break;
            case XmlNode::EndTag:
                endTag(node);
                break;
            case XmlNode::Malformed:
                markIllFormed();
                if (doc_.result_.GetLength() < kMaxResultLength) doc_.result_ += node.result;
                break;
            case XmlNode::EndOfText:
                closeUnended(0, doc_.text_.GetLength());
                return;
            default:
                break;
            }
        }
    }

private:
    bool logging() const { return doc_.result_.GetLength() < kMaxResultLength; }

    void markIllFormed() {
        doc_.record(0).Set(ElementRecord::kDocumentIllFormed);
        doc_.record(currentParent_).Set(ElementRecord::kContentIllFormed);
    }

    // A tag that its record cannot hold leaves no record: the document is
    // reported as not well formed instead of carrying a cut length.
    void refuse(const wchar_t* code, const XmlNode& node) {
        markIllFormed();
        AppendResult(doc_.result_, code, 0, nullptr, node.start);
    }

    void startTag(const XmlNode& node) {
        if (static_cast<uint32_t>(node.length) > ElementRecord::kMaxStartTagLength)
            return refuse(L"tag_too_long", node);
        if (open_.size() > ElementRecord::kMaxLevel) return refuse(L"nesting_too_deep", node);

        uint32_t index = doc_.takeRecord();
        ElementRecord& element = doc_.record(index);
        element.start = static_cast<uint32_t>(node.start);
        element.length = static_cast<uint32_t>(node.length);
        element.SetTagLengths(static_cast<uint32_t>(node.length), 0);
        element.levelFlags = static_cast<uint32_t>(open_.size());
        element.firstChild = 0;
        doc_.linkLastChild(currentParent_, index);
        if (!node.empty) {
            open_.push_back({node.nameStart, node.nameLength, index});
            currentParent_ = index;
        }
    }

    // The end tag's name against an open element's name: equal, or the
    // open name goes on with "=", "[" or "]".
    bool closes(const XmlNode& node, const OpenElement& open) const {
        if (node.nameLength > open.nameLength) return false;
        if (std::wmemcmp(text_ + node.nameStart, text_ + open.nameStart, static_cast<size_t>(node.nameLength)) != 0)
            return false;
        if (node.nameLength == open.nameLength) return true;
        wchar_t rest = text_[open.nameStart + node.nameLength];
        return rest == L'=' || rest == L'[' || rest == L']';
    }

    void endTag(const XmlNode& node) {
        if (static_cast<uint32_t>(node.length) > ElementRecord::kMaxEndTagLength)
            return refuse(L"tag_too_long", node);
        size_t depth = open_.size();
        while (depth > 0 && !closes(node, open_[depth - 1])) --depth;
        if (depth == 0) {
            markIllFormed();
            if (logging())
                AppendResult(doc_.result_, L"lone_end_tag", 0, CString(text_ + node.nameStart, node.nameLength),
                             node.start);
            return;
        }
        size_t matched = depth - 1;
        closeUnended(matched + 1, node.start + 2);
        ElementRecord& element = doc_.record(open_[matched].index);
        element.length = static_cast<uint32_t>(node.start + node.length) - element.start;
        element.SetTagLengths(element.StartTagLength(), static_cast<uint32_t>(node.length));
        open_.pop_back();
        currentParent_ = element.parent;
    }

    // Closes the open elements from `keep` inward as having no end tag; the
    // outermost goes first so that every child is moved up only once.
    void closeUnended(size_t keep, int offset2) {
        for (size_t i = keep; i < open_.size(); ++i) {
            uint32_t index = open_[i].index;
            ElementRecord& element = doc_.record(index);
            element.Set(ElementRecord::kNoEndTag);
            element.length = element.StartTagLength();
            element.SetTagLengths(element.StartTagLength(), 0);
            moveChildrenUp(index);
            if (element.Has(ElementRecord::kContentIllFormed)) {
                element.Clear(ElementRecord::kContentIllFormed);
                doc_.record(element.parent).Set(ElementRecord::kContentIllFormed);
            }
            doc_.record(0).Set(ElementRecord::kDocumentIllFormed);
            if (logging())
                AppendResult(doc_.result_, L"unended_start_tag", 0,
                             CString(text_ + open_[i].nameStart, open_[i].nameLength), static_cast<int>(element.start),
                             offset2);
        }
        if (keep < open_.size()) {
            currentParent_ = keep ? open_[keep - 1].index : 0;
            open_.resize(keep);
        }
    }

    // The children of an element without end tag become its following
    // siblings.
    void moveChildrenUp(uint32_t index) {
        ElementRecord& element = doc_.record(index);
        uint32_t first = element.firstChild;
        if (!first) return;
        uint32_t last = doc_.record(first).previous;
        for (uint32_t child = first; child; child = doc_.record(child).next) {
            ElementRecord& moved = doc_.record(child);
            moved.parent = element.parent;
            moved.SetLevel(element.Level());
        }
        doc_.record(first).Clear(ElementRecord::kFirstChild);
        uint32_t after = element.next;
        element.next = first;
        element.firstChild = 0;
        doc_.record(first).previous = index;
        doc_.record(last).next = after;
        if (after)
            doc_.record(after).previous = last;
        else
            doc_.record(doc_.record(element.parent).firstChild).previous = last;
    }

    XmlDocument& doc_;
    const wchar_t* text_;
    std::vector<OpenElement> open_;
    uint32_t currentParent_ = 0;
};

bool XmlDocument::Parse() {
    resetPosition();
    nextFree_ = 1;
    int length = text_.GetLength();
    records_.Reserve(static_cast<uint32_t>(length / 64 + 8));
    record(0) = ElementRecord{};
    if (length == 0) return false;

    Parser(*this).Run();

    ElementRecord& holder = record(0);
    holder.length = static_cast<uint32_t>(length);
    if (!holder.firstChild)
        AppendResult(result_, L"no_root_element", 0);
    else if (record(holder.firstChild).next)
        AppendResult(result_, L"root_has_sibling", 0);
    resetPosition();
    return IsWellFormed();
}

bool XmlDocument::IsWellFormed() const {
    if (records_.Capacity() == 0) return false;
    const ElementRecord& holder = record(0);
    return !holder.Has(ElementRecord::kDocumentIllFormed) && holder.firstChild && !record(holder.firstChild).next;
}

// ---------------------------------------------------------------------------
// Navigation

bool XmlDocument::FindElement(const wchar_t* name) {
    if (!name || records_.Capacity() == 0 || !validSearchName(name)) return false;
    uint32_t index = current_ ? record(current_).next : record(parent_).firstChild;
    for (; index; index = record(index).next) {
        if (!*name) break;
        TagScanner scanner(text_, static_cast<int>(record(index).start) + 1);
        scanner.ScanName();
        if (scanner.Match(name)) break;
    }
    if (!index) return false;
    parent_ = record(index).parent;
    current_ = index;
    child_ = 0;
    kind_ = 1;
    return true;
}

bool XmlDocument::EnterElement() {
    if (!current_) return false;
    parent_ = current_;
    current_ = child_;
    child_ = 0;
    kind_ = current_ ? 1 : 0;
    return true;
}

bool XmlDocument::LeaveElement() {
    if (!parent_) return false;
    child_ = current_;
    current_ = parent_;
    parent_ = record(current_).parent;
    kind_ = 1;
    return true;
}

CString XmlDocument::GetAttribute(const wchar_t* name) const { return GetAttributeAt(current_, name); }

CString XmlDocument::GetAttributeAt(uint32_t index, const wchar_t* name) const {
    if (index == 0 || index >= nextFree_ || kind_ != 1 || !name) return CString();
    const ElementRecord& element = record(index);
    TagScanner scanner(text_);
    int tagEnd = static_cast<int>(element.start + element.StartTagLength()) - 1;
    if (!findTagAttribute(text_, static_cast<int>(element.start) + 1, tagEnd, 0, name, scanner)) return CString();
    return UnescapeText(text_.GetString() + scanner.tokenStart, scanner.TokenLength());
}

// ---------------------------------------------------------------------------
// Escaping

CString XmlDocument::EscapeText(const wchar_t* text, bool attribute) {
    int length = textLength(text);
    CString out;
    out.Preallocate(length + length / 10 + 7);
    int plain = 0; // start of the run not yet copied
    for (int i = 0; i < length; ++i) {
        const wchar_t* entity;
        switch (text[i]) {
        case L'<': entity = L"&lt;"; break;
        case L'&': entity = L"&amp;"; break;
        case L'>': entity = L"&gt;"; break;
        case L'\'': entity = attribute ? L"&apos;" : nullptr; break;
        case L'"': entity = attribute ? L"&quot;" : nullptr; break;
        default: entity = nullptr; break;
        }
        if (!entity) continue;
        out.Append(text + plain, i - plain);
        out.Append(entity);
        plain = i + 1;
    }
    out.Append(text + plain, length - plain);
    return out;
}

namespace {

// The value of a reference name ("#65", "#x41", "amp"), 0 when it has none.
unsigned referenceValue(const char* name, int length, bool writtenInLowerCase) {
    if (length == 0) return 0;
    if (name[0] != '#') return LookupXmlEntity(name, length, writtenInLowerCase);
    bool hex = length > 1 && name[1] == 'x';
    unsigned value = 0;
    for (int i = hex ? 2 : 1; i < length; ++i) {
        char c = name[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            break;
        value = value * (hex ? 16 : 10) + digit;
    }
    return value;
}

} // namespace

CString XmlDocument::UnescapeText(const wchar_t* text, int length) {
    if (!text || length <= 0) return CString();
    constexpr int kMaxExamined = 9;
    CString out;
    wchar_t* buffer = out.GetBuffer(length);
    int count = 0;
    for (int i = 0; i < length;) {
        wchar_t c = text[i];
        if (c != L'&') {
            buffer[count++] = c;
            ++i;
            continue;
        }
        char name[kMaxExamined];
        int nameLength = -1;
        bool lowerCase = true;
        for (int k = 0; k < kMaxExamined && i + 1 + k < length; ++k) {
            wchar_t d = text[i + 1 + k];
            if (d >= 0x80) break;
            if (d == L';') {
                nameLength = k;
                break;
            }
            if (d >= L'A' && d <= L'Z') {
                d = static_cast<wchar_t>(d + 32);
                lowerCase = false;
            }
            name[k] = static_cast<char>(d);
        }
        unsigned value = nameLength > 0 ? referenceValue(name, nameLength, lowerCase) : 0;
        if (value == 0) {
            buffer[count++] = L'&';
            ++i;
            continue;
        }
        if (value <= 0xFFFF) {
            buffer[count++] = static_cast<wchar_t>(value);
        } else {
            buffer[count++] = static_cast<wchar_t>(0xD800 | (((value - 0x10000) >> 10) & 0x3FF));
            buffer[count++] = static_cast<wchar_t>(0xDC00 | (value & 0x3FF));
        }
        i += nameLength + 2;
    }
    out.ReleaseBuffer(count);
    return out;
}

// ---------------------------------------------------------------------------
// Result records

void XmlDocument::AppendResult(CString& record, const wchar_t* code, int options, const wchar_t* text, int number,
                               int number2) {
    if (record.GetLength() >= kMaxResultLength) return;

    const wchar_t* textName = (options & ResultType)       ? L"type"
                              : (options & ResultEncoding) ? L"encoding"
                              : (options & ResultMsg)      ? L"msg"
                                                           : L"tagname";
    bool numbered = (options & (ResultN | ResultCount | ResultLength)) != 0;
    const wchar_t* numberName = (options & ResultN)       ? L"n"
                                : (options & ResultCount) ? L"count"
                                : (options & ResultLength) ? L"length"
                                                           : L"offset";
    bool hasNumber = numbered || number != -1;

    if (!(options & ResultUpdate)) {
        record.AppendChar(L'<');
        record.Append(code);
        auto attribute = [&](const wchar_t* name, const CString& value) {
            record.AppendChar(L' ');
            record.Append(name);
            record.Append(L"=\"");
            record.Append(value);
            record.AppendChar(L'"');
        };
        if (text) attribute(textName, EscapeText(text, true));
        if (hasNumber) attribute(numberName, numberText(number));
        if (number2 != -1) attribute(L"offset2", numberText(number2));
        record.Append(L"/>");
        return;
    }

    // Change the first record of this code.
    TagScanner scanner(record);
    XmlNode node;
    for (int kind; (kind = scanner.NextNode(node)) != XmlNode::EndOfText;) {
        if (kind != XmlNode::StartTag) continue;
        if (node.nameLength != textLength(code) ||
            std::wmemcmp(record.GetString() + node.nameStart, code, static_cast<size_t>(node.nameLength)) != 0)
            continue;
        int tagEnd = node.start + node.length - 1;
        auto set = [&](const wchar_t* name, const CString& value) {
            TagEdit edit = attributeEdit(record, node.start, tagEnd, name, value);
            applyEdit(record, edit);
            tagEnd += edit.insert.GetLength() - edit.removed;
        };
        if (text) set(textName, EscapeText(text, true));
        if (hasNumber) set(numberName, numberText(number));
        if (number2 != -1) set(L"offset2", numberText(number2));
        return;
    }
}

// ---------------------------------------------------------------------------
// Building

void XmlDocument::replaceText(int offset, int removed, const wchar_t* insert, int length) {
    int old = text_.GetLength();
    int newLength = old - removed + length;
    if (newLength > textCapacity_) textCapacity_ = newLength + newLength / 2 + 128;
    wchar_t* buffer = text_.GetBuffer(textCapacity_);
    std::wmemmove(buffer + offset + length, buffer + offset + removed, static_cast<size_t>(old - offset - removed));
    std::wmemcpy(buffer + offset, insert, static_cast<size_t>(length));
    text_.ReleaseBuffer(newLength);
}

void XmlDocument::moveSubtree(uint32_t root, int delta) {
    // Depth first without recursion: documents may nest deeply.
    uint32_t index = root;
    for (;;) {
        ElementRecord& element = record(index);
        element.start += static_cast<uint32_t>(delta);
        if (element.firstChild) {
            index = element.firstChild;
            continue;
        }
        while (index != root && !record(index).next) index = record(index).parent;
        if (index == root) return;
        index = record(index).next;
    }
}

// After an edit of delta units at offset, in (fromContains) or behind the
// element `from`: later elements move, enclosing ones grow.
void XmlDocument::shiftRecords(uint32_t from, int offset, int delta, bool fromContains) {
    if (delta == 0) return;
    uint32_t index = from;
    if (fromContains) {
        ElementRecord& element = record(index);
        element.length += static_cast<uint32_t>(delta);
        for (uint32_t child = element.firstChild; child; child = record(child).next)
            if (static_cast<int>(record(child).start) >= offset) moveSubtree(child, delta);
        if (index == 0) return;
    }
    for (;;) {
        for (uint32_t sibling = record(index).next; sibling; sibling = record(sibling).next)
            moveSubtree(sibling, delta);
        index = record(index).parent;
        record(index).length += static_cast<uint32_t>(delta);
        if (index == 0) return;
    }
}

bool XmlDocument::AddElement(const wchar_t* name, int options) {
    int nameLength = textLength(name);
    if (nameLength == 0) return false;
    bool lineBreaks = (options & AddNoLineBreak) == 0;
    uint32_t tagLength = static_cast<uint32_t>(nameLength) + 3;
    if (tagLength > ElementRecord::kMaxStartTagLength) return false;

    uint32_t parent = parent_;
    uint32_t before = kind_ == 1 ? current_ : 0;
    uint32_t level = parent ? record(parent).Level() + 1 : 0;
    if (level > ElementRecord::kMaxLevel) return false;

    CString element = L"<" + CString(name) + L"/>";
    if (lineBreaks) element += kLineBreak;

    const ElementRecord& host = record(parent);
    uint32_t hostStartTag = host.StartTagLength();
    bool emptyElement = parent && host.EndTagLength() == 0 && host.length == hostStartTag && hostStartTag >= 4 &&
                        text_[static_cast<int>(host.start + hostStartTag) - 2] == L'/';
    bool emptyContent = parent && host.EndTagLength() > 0 && host.length == hostStartTag + host.EndTagLength();

    int offset;
    int removed = 0;
    int elementStart;
    CString insert;
    CString parentName;
    if (emptyElement) {
        // "<p/>" opens up into "<p>", the child, "</p>".
        parentName = tagName(parent);
        if (static_cast<uint32_t>(parentName.GetLength()) + 3 > ElementRecord::kMaxEndTagLength) return false;
        offset = static_cast<int>(host.start + hostStartTag) - 2;
        removed = 1;
        insert = L">";
        if (lineBreaks) insert += kLineBreak;
        elementStart = offset + insert.GetLength();
        insert += element + L"</" + parentName;
    } else if (emptyContent) {
        offset = static_cast<int>(host.start + hostStartTag);
        insert = lineBreaks ? kLineBreak + element : element;
        elementStart = offset + (lineBreaks ? 2 : 0);
    } else {
        if (before)
            offset = static_cast<int>(record(before).End());
        else
            offset = parent ? static_cast<int>(host.End() - host.EndTagLength()) : text_.GetLength();
        if (lineBreaks) {
            // Behind the line break that ended the previous element.
            int skip = offset;
            while (isBlank(text_[skip])) ++skip;
            if (skip >= text_.GetLength() || text_[skip] == L'<') offset = skip;
        }
        insert = element;
        elementStart = offset;
    }

    if (static_cast<int64_t>(text_.GetLength()) + insert.GetLength() > 0x7FFFFFF0) return false;
    uint32_t index = takeRecord();
    replaceText(offset, removed, insert, insert.GetLength());
    int delta = insert.GetLength() - removed;
    if (emptyElement)
        record(parent).SetTagLengths(hostStartTag - 1, static_cast<uint32_t>(parentName.GetLength()) + 3);
    if (before && !emptyElement && !emptyContent)
        shiftRecords(before, offset, delta, false);
    else
        shiftRecords(parent, offset, delta, true);

    ElementRecord& added = record(index);
    added = ElementRecord{};
    added.start = static_cast<uint32_t>(elementStart);
    added.length = tagLength;
    added.SetTagLengths(tagLength, 0);
    added.levelFlags = level;
    if (before)
        linkAfter(before, index);
    else
        linkLastChild(parent, index);

    current_ = index;
    child_ = 0;
    kind_ = 1;
    return true;
}

bool XmlDocument::SetAttribute(uint32_t index, const wchar_t* name, const wchar_t* value) {
    if (index == 0 || index >= nextFree_ || kind_ != 1 || textLength(name) == 0) return false;
    ElementRecord& element = record(index);
    int tagEnd = static_cast<int>(element.start + element.StartTagLength()) - 1;
    TagEdit edit = attributeEdit(text_, static_cast<int>(element.start), tagEnd, name,
                                 EscapeText(value ? value : L"", true));
    int delta = edit.insert.GetLength() - edit.removed;
    if (static_cast<int64_t>(element.StartTagLength()) + delta > ElementRecord::kMaxStartTagLength) return false;
    if (static_cast<int64_t>(text_.GetLength()) + delta > 0x7FFFFFF0) return false;

    replaceText(edit.offset, edit.removed, edit.insert, edit.insert.GetLength());
    element.SetTagLengths(element.StartTagLength() + static_cast<uint32_t>(delta), element.EndTagLength());
    shiftRecords(index, edit.offset, delta, true);
    return true;
}

// ---------------------------------------------------------------------------
// Text files

bool XmlDocument::LoadTextFile(const wchar_t* path, CString& text, CString* result, unsigned* flags) {
    text.Empty();
    XmlFile file(flags ? *flags : 0);
    bool loaded = file.OpenForReading(path) && file.ReadText(text);
    file.Close();
    if (result) *result = file.Result();
    if (loaded && flags) *flags = file.DocumentFlags();
    return loaded;
}

bool XmlDocument::SaveTextFile(const wchar_t* path, const CString& text, CString* result, unsigned* flags) {
    XmlFile file(flags ? *flags : 0);
    bool saved = file.OpenForWriting(path) && file.WriteText(text);
    file.Close();
    if (result) *result = file.Result();
    if (flags) *flags = file.DocumentFlags();
    return saved;
}

bool XmlDocument::Load(const wchar_t* path) {
    bool loaded = LoadTextFile(path, text_, &result_, &flags_);
    textCapacity_ = text_.GetLength();
    bool wellFormed = Parse();
    return loaded && wellFormed;
}

bool XmlDocument::Save(const wchar_t* path) { return SaveTextFile(path, text_, &result_, &flags_); }

CString XmlDocument::GetDeclaredEncoding(const wchar_t* text) {
    if (!text) return CString();
    TagScanner scanner(text, 0, TagScanner::kIgnoreCase);
    XmlNode node;
    bool html = false;
    for (;;) {
        switch (scanner.NextNode(node)) {
        case XmlNode::ProcessingInstruction: {
            if (node.start != 0) break;
            TagScanner target(text, 2, TagScanner::kIgnoreCase);
            target.ScanName();
            if (!target.Match(L"xml")) break;
            TagScanner attribute(text);
            if (!findTagAttribute(text, 2, node.start + node.length - 1, TagScanner::kIgnoreCase, L"encoding",
                                  attribute))
                return CString();
            return attribute.Token();
        }
        case XmlNode::StartTag: {
            TagScanner name(text, node.start + 1, TagScanner::kIgnoreCase);
            name.ScanName();
            if (!html) {
                if (!name.Match(L"html")) return CString();
                html = true;
                break;
            }
            if (!name.Match(L"meta")) break;
            int tagEnd = node.start + node.length - 1;
            TagScanner attribute(text);
            if (!findTagAttribute(text, node.start + 1, tagEnd, TagScanner::kIgnoreCase, L"http-equiv", attribute) ||
                !equalsIgnoringCase(text + attribute.tokenStart, attribute.TokenLength(), L"Content-Type"))
                break;
            if (!findTagAttribute(text, node.start + 1, tagEnd, TagScanner::kIgnoreCase, L"content", attribute))
                break;
            return charsetOf(text + attribute.tokenStart, attribute.TokenLength());
        }
        case XmlNode::EndTag: {
            if (!html) break;
            TagScanner name(text, node.nameStart, TagScanner::kIgnoreCase);
            name.ScanName();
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

bool XmlDocument::DetectUtf8(const char* bytes, int length) {
    if (!bytes) return true;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    for (int i = 0; i < length && data[i];) {
        unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int further = !(lead & 0x20) ? 1 : !(lead & 0x10) ? 2 : !(lead & 0x08) ? 3 : -1;
        if (further < 0) return false;
        for (int k = 1; k <= further; ++k)
            if (i + k >= length || !(data[i + k] & 0x80)) return false;
        i += 1 + further;
    }
    return true;
}
