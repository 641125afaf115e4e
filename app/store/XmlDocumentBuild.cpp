// XmlDocument: building. Every edit changes the text in place and brings
// the element records into step with it.
#include "XmlDocument.h"

#include <cwchar>

#include "TagEdit.h"
#include "XmlCharacters.h"

namespace {

// AddElement counts these two characters as a literal 2 where it fills an element with empty
// content, so a break of another length needs a change there too.
constexpr wchar_t kLineBreak[] = L"\r\n";

using XmlCharacters::IsBlank;

// A name as XML has it, so that the scanner reads it back as one name and
// other readers take the file: markup or a blank in it would end the name
// early and put the records out of step with the text. Of ASCII, XML names
// hold letters, digits, "_", ":", "-" and ".", and start with neither a
// digit, "-" nor "."; characters beyond ASCII are left to the writer.
bool isNameCharacter(wchar_t c) {
    if (c >= 0x80) return true;
    // The test for 0 is needed because wcschr also finds the terminating zero of its list.
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           (c != 0 && std::wcschr(L"_:-.", c));
}

bool isPlainName(const wchar_t* name, int length) {
    // Also covers a null name, whose length is 0, before name[0] is read.
    if (length == 0) return false;
    if ((name[0] >= L'0' && name[0] <= L'9') || name[0] == L'-' || name[0] == L'.') return false;
    for (int i = 0; i < length; ++i)
        if (!isNameCharacter(name[i])) return false;
    return true;
}

} // namespace

void XmlDocument::replaceText(int offset, int removed, const wchar_t* insert, int length) {
    int old = text_.GetLength();
    int newLength = old - removed + length;
    // Grows by half and 128 more, so that a series of small edits seldom needs a new buffer: 1000
    // characters reserve 1628.
    if (newLength > textCapacity_) textCapacity_ = newLength + newLength / 2 + 128;
    wchar_t* buffer = text_.GetBuffer(textCapacity_);
    // The tail has to move before the insertion is copied, or a longer insertion would overwrite
    // it. The two ranges may overlap, hence wmemmove. The records are still out of step until the
    // caller runs shiftRecords.
    std::wmemmove(buffer + offset + length, buffer + offset + removed, static_cast<size_t>(old - offset - removed));
    std::wmemcpy(buffer + offset, insert, static_cast<size_t>(length));
    text_.ReleaseBuffer(newLength);
}

void XmlDocument::moveSubtree(uint32_t root, int delta) {
    // Depth first without recursion: documents may nest deeply.
    uint32_t index = root;
    for (;;) {
        ElementRecord& element = record(index);
        // A negative delta works through unsigned wraparound: start 10 with delta -3 becomes 7.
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
        // Children in front of the edit keep their place; those at or behind it move with their
        // whole subtrees.
        for (uint32_t child = element.firstChild; child; child = record(child).next)
            if (static_cast<int>(record(child).start) >= offset) moveSubtree(child, delta);
        if (index == 0) return;
    }
    for (;;) {
        // Climbs to the document record: at each level the later siblings move, while the
        // enclosing element keeps its start and only grows.
        for (uint32_t sibling = record(index).next; sibling; sibling = record(sibling).next)
            moveSubtree(sibling, delta);
        index = record(index).parent;
        record(index).length += static_cast<uint32_t>(delta);
        if (index == 0) return;
    }
}

bool XmlDocument::AddElement(const wchar_t* name, int options) {
    int nameLength = XmlCharacters::Length(name);
    if (!isPlainName(name, nameLength)) return false;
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
    // An unended "<p>" has no end tag either, so the slash in front of the closing bracket tells
    // the two apart. "<p/>" with 4 characters is the shortest possible case.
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
        // Replaces just the slash; the old closing bracket then ends the new end tag. Adding b
        // without line breaks to "<p/>" at 10 puts "><b/></p" at 12: the child starts at 13, delta
        // is 7 and the parent grows from 4 to 11 characters.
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
            while (IsBlank(text_[skip])) ++skip;
            if (skip >= text_.GetLength() || text_[skip] == L'<') offset = skip;
        }
        insert = element;
        elementStart = offset;
    }

    if (static_cast<int64_t>(text_.GetLength()) + insert.GetLength() > 0x7FFFFFF0) return false;
    // The refusals all lie above this line, so a call that returns false has changed neither text
    // nor records.
    uint32_t index = takeRecord();
    replaceText(offset, removed, insert, insert.GetLength());
    int delta = insert.GetLength() - removed;
    if (emptyElement)
        record(parent).SetTagLengths(hostStartTag - 1, static_cast<uint32_t>(parentName.GetLength()) + 3);
    // The new record is linked only after this step; linked earlier, it could be moved although
    // its start is already final. An edit inside a formerly empty parent counts from the parent,
    // the others from the preceding sibling if there is one.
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

    // As the new element becomes current, the next AddElement goes behind it and repeated calls
    // keep their order.
    current_ = index;
    child_ = 0;
    kind_ = 1;
    return true;
}

bool XmlDocument::SetAttribute(uint32_t index, const wchar_t* name, const wchar_t* value) {
    if (index == 0 || index >= nextFree_ || kind_ != 1 || !isPlainName(name, XmlCharacters::Length(name))) return false;
    ElementRecord& element = record(index);
    int tagEnd = static_cast<int>(element.start + element.StartTagLength()) - 1;
    TagEdit edit = TagEdit::SetAttribute(text_, static_cast<int>(element.start), tagEnd, name,
                                         EscapeText(value ? value : L"", true));
    int delta = edit.insert.GetLength() - edit.removed;
    // Checked before the text is touched. The signed 64-bit sum keeps a negative delta, from a
    // shorter value, correct.
    if (static_cast<int64_t>(element.StartTagLength()) + delta > ElementRecord::kMaxStartTagLength) return false;
    if (static_cast<int64_t>(text_.GetLength()) + delta > 0x7FFFFFF0) return false;

    replaceText(edit.offset, edit.removed, edit.insert, edit.insert.GetLength());
    element.SetTagLengths(element.StartTagLength() + static_cast<uint32_t>(delta), element.EndTagLength());
    // The element grows by delta and its children, which lie behind the start tag, all move.
    shiftRecords(index, edit.offset, delta, true);
    return true;
}

