/*
 * Keeps an XML text as one UTF-16 string and indexes it with element records, on which navigation,
 * attribute reading, result records and file transfer rest. Parse lets the nested Parser turn
 * scanner nodes into records linked by index; record 0 stands for the document, and a link of 0
 * otherwise means none. A faulty tag does not stop the parse: it marks the document as not well
 * formed and is noted in result_. Navigation moves parent_, current_ and child_ over the records,
 * and values are cut from the text at recorded offsets, so text and records must change together.
 */
#include "XmlDocument.h"

#include <cwchar>
#include <vector>

#include "OpenElementStack.h"
#include "TagEdit.h"
#include "TagScanner.h"
#include "XmlCharacters.h"
#include "XmlEntities.h"
#include "XmlFile.h"
#include "XmlNode.h"

namespace {

using XmlCharacters::EndsTagName;

void appendNumber(CString& out, int number) {
    wchar_t digits[12];
    int count = 0;
    // Negating in unsigned arithmetic keeps the smallest int defined: its magnitude 2147483648
    // does not fit an int, yet its ten digits and those of every other int fit the buffer.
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

// Checks one bracketed condition at name[i] and moves i behind it only on success. A plain word as
// in [2], an attribute as in [@id] and an attribute with a value as in [@id=a b] pass; the value
// may be empty or hold blanks. [a=b] is refused.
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

} // namespace

// ---------------------------------------------------------------------------
// Construction and text

XmlDocument::XmlDocument() { SetText(nullptr); }

XmlDocument::XmlDocument(const wchar_t* text) { SetText(text); }

XmlDocument::~XmlDocument() = default;

// A null text also releases the record store. The result is emptied before Parse because Parse
// only appends to it; flags_ stays as it was.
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

// Indexes are handed out in rising order and none is given back until Parse starts over at 1. The
// record may still hold values of an earlier parse, so the caller has to fill it completely.
uint32_t XmlDocument::takeRecord() {
    if (nextFree_ >= records_.Capacity()) records_.Grow();
    return nextFree_++;
}

// The first child's previous names the last child, while the last child's next is 0. With children
// 1, 2 and 3, record 1 has previous 3, so appending 4 needs no walk: 3 gets next 4, 4 gets
// previous 3, and record 1 gets previous 4.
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

// Expects `before` to be linked already. If it was the last child, the first child's previous must
// now name the new element, or a later linkLastChild would append at the wrong place.
// previous.next is overwritten last because the lines above still read it.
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
    while (!EndsTagName(name[length])) ++length;
    return CString(name, length);
}

// ---------------------------------------------------------------------------
// Parsing

class XmlDocument::Parser {
public:
    explicit Parser(XmlDocument& document)
        : doc_(document), text_(document.text_.GetString()), open_(text_) {}

    // open_ holds the elements whose end tag is still awaited, and currentParent_ is the innermost
    // of them, or 0 at document level; both have to change together. What is still open when the
    // text ends is closed as unended.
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
        // The level stored below is the number of open elements, so a root gets 0 and the deepest
        // accepted element gets kMaxLevel.
        if (open_.Size() > ElementRecord::kMaxLevel) return refuse(L"nesting_too_deep", node);

        uint32_t index = doc_.takeRecord();
        ElementRecord& element = doc_.record(index);
        element.start = static_cast<uint32_t>(node.start);
        element.length = static_cast<uint32_t>(node.length);
        element.SetTagLengths(static_cast<uint32_t>(node.length), 0);
        element.levelFlags = static_cast<uint32_t>(open_.Size());
        // A reused record would otherwise bring its old children along; linkLastChild does not
        // reset this field.
        element.firstChild = 0;
        doc_.linkLastChild(currentParent_, index);
        if (!node.empty) {
            open_.Push(node.nameStart, node.nameLength, index);
            currentParent_ = index;
        }
    }

    // Elements opened inside the matched one and still open lack an end tag and are closed first.
    // In "<a><b></a>" the end tag matches entry 0, so b is closed as unended with second offset 8,
    // where the name in the end tag starts. An end tag without a match changes no links.
    void endTag(const XmlNode& node) {
        if (static_cast<uint32_t>(node.length) > ElementRecord::kMaxEndTagLength)
            return refuse(L"tag_too_long", node);
        size_t matched = open_.FindClosed(node.nameStart, node.nameLength);
        if (matched == OpenElementStack::kNotFound) {
            markIllFormed();
            if (logging())
                AppendResult(doc_.result_, L"lone_end_tag", 0, CString(text_ + node.nameStart, node.nameLength),
                             node.start);
            return;
        }
        closeUnended(matched + 1, node.start + 2);
        ElementRecord& element = doc_.record(open_[matched].index);
        // From here the length covers start tag, content and end tag: in "<a>x</a>" the end tag
        // starts at 4 and has 4 characters, which gives 8.
        element.length = static_cast<uint32_t>(node.start + node.length) - element.start;
        element.SetTagLengths(element.StartTagLength(), static_cast<uint32_t>(node.length));
        open_.Truncate(matched);
        currentParent_ = element.parent;
    }

    // Closes the open elements from `keep` inward as having no end tag; the
    // outermost goes first so that every child is moved up only once.
    void closeUnended(size_t keep, int offset2) {
        for (size_t i = keep; i < open_.Size(); ++i) {
            uint32_t index = open_[i].index;
            ElementRecord& element = doc_.record(index);
            element.Set(ElementRecord::kNoEndTag);
            element.length = element.StartTagLength();
            element.SetTagLengths(element.StartTagLength(), 0);
            moveChildrenUp(index);
            // The element is left without content, so the mark passes to the parent that took over
            // its children. As outer elements go first, element.parent has already been moved up
            // itself.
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
        if (keep < open_.Size()) {
            currentParent_ = keep ? open_[keep - 1].index : 0;
            open_.Truncate(keep);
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
        // Puts the children in as one run between the element and its old successor. Without a
        // successor the last of them ends the parent's chain, so the parent's first child, which
        // may be this element, must name it as previous.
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
    OpenElementStack open_;
    uint32_t currentParent_ = 0;
};

// Rebuilds the records from text_, so indexes kept from before are void afterwards. An empty text
// leaves a blank record 0 and returns false without a result record.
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
    // A missing or second root sets no flag. IsWellFormed sees both from the links, and so also
    // notices a second root that AddElement puts in later.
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
    // A refused name or a failed search leaves the position alone, so a loop that ends on false
    // still stands at its last match.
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

// Succeeds for an element without children too. If child_ is set, as after LeaveElement, that
// child becomes current again; otherwise nothing is current and FindElement starts at the parent's
// first child.
bool XmlDocument::EnterElement() {
    if (!current_) return false;
    parent_ = current_;
    current_ = child_;
    child_ = 0;
    kind_ = current_ ? 1 : 0;
    return true;
}

// Keeps the element being left in child_, so that an EnterElement right afterwards returns to it.
// Fails at document level, where parent_ is 0.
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
    // The index of the closing bracket: a start tag of 7 characters at offset 10 ends at 16.
    int tagEnd = static_cast<int>(element.start + element.StartTagLength()) - 1;
    if (!scanner.FindAttributeIn(static_cast<int>(element.start) + 1, tagEnd, name)) return CString();
    return UnescapeText(text_.GetString() + scanner.tokenStart, scanner.TokenLength());
}

// ---------------------------------------------------------------------------
// Escaping

CString XmlDocument::EscapeText(const wchar_t* text, bool attribute) {
    int length = XmlCharacters::Length(text);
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
        // Unchanged characters just lengthen the run, which is copied in one piece when an entity
        // interrupts it. For a<b that gives "a", the entity and, after the loop, "b".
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
        // UnescapeText passes at most 8 characters, thus no more than 7 decimal or 6 hex digits,
        // and the value cannot overflow.
        value = value * (hex ? 16 : 10) + digit;
    }
    return value;
}

} // namespace

CString XmlDocument::UnescapeText(const wchar_t* text, int length) {
    if (!text || length <= 0) return CString();
    // Counts the characters behind the ampersand, semicolon included. "#x10FFFF;" and "#1114111;",
    // which name the last Unicode character, take exactly 9; a reference padded beyond that stays
    // as text.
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
        // nameLength is still -1 if no semicolon came within reach. With value 0 only the
        // ampersand is copied and the rest is read as ordinary text, so "AT&T" comes out
        // unchanged.
        unsigned value = nameLength > 0 ? referenceValue(name, nameLength, lowerCase) : 0;
        if (value == 0) {
            buffer[count++] = L'&';
            ++i;
            continue;
        }
        if (value <= 0xFFFF) {
            buffer[count++] = static_cast<wchar_t>(value);
        } else {
            // Splits the value into a surrogate pair. For 0x1F600, taking off 0x10000 leaves
            // 0xF600, whose bits above the lowest ten give 0xD83D; the lowest ten, which the
            // subtraction does not alter, give 0xDE00.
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
    // Tested before writing, so the last record may run past the limit but is not cut. A full text
    // refuses updates as well.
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
    // Without a number option, -1 means that there is no number; with one, even -1 is written.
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
        if (node.nameLength != XmlCharacters::Length(code) ||
            std::wmemcmp(record.GetString() + node.nameStart, code, static_cast<size_t>(node.nameLength)) != 0)
            continue;
        int tagEnd = node.start + node.length - 1;
        auto set = [&](const wchar_t* name, const CString& value) {
            TagEdit edit = TagEdit::SetAttribute(record, node.start, tagEnd, name, value);
            edit.ApplyTo(record);
            // The edit moves the closing bracket, and the next SetAttribute needs its new place: 9
            // characters inserted and none removed move it by 9.
            tagEnd += edit.insert.GetLength() - edit.removed;
        };
        if (text) set(textName, EscapeText(text, true));
        if (hasNumber) set(numberName, numberText(number));
        if (number2 != -1) set(L"offset2", numberText(number2));
        // The search must end here, as the scanner was set up on the text before the edits.
        return;
    }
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
    // Unlike in LoadTextFile, the flags are written back even after a failure.
    if (flags) *flags = file.DocumentFlags();
    return saved;
}

bool XmlDocument::Load(const wchar_t* path) {
    bool loaded = LoadTextFile(path, text_, &result_, &flags_);
    textCapacity_ = text_.GetLength();
    // Runs after a failed load too, so that the records fit what text_ holds now and not the
    // previous document. Its result records are added behind those of the file.
    bool wellFormed = Parse();
    return loaded && wellFormed;
}

bool XmlDocument::Save(const wchar_t* path) { return SaveTextFile(path, text_, &result_, &flags_); }

