// libFuzzer target for the XML document: the bytes are read as a text file
// (byte-order mark, declared encoding, UTF-8 detection, conversion), parsed,
// walked, edited and written back; the same bytes are also parsed as raw
// UTF-16 text. Built natively by fuzz/run.sh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "XmlDocument.h"
#include "XmlFile.h"

namespace {

const wchar_t* const kNames[] = {L"", L"a", L"b", L"item", L"x", L"a/b", L"a[1]", L"a[@x=1]", L"key", L"encoding"};

void readAttributes(const XmlDocument& document) {
    for (const wchar_t* name : kNames) document.GetAttribute(name);
}

// Visits every element through the readers' own moves.
void walk(XmlDocument& document, int depth) {
    while (document.FindElement(L"")) {
        readAttributes(document);
        if (depth < 40 && document.EnterElement()) {
            walk(document, depth + 1);
            document.LeaveElement();
        }
    }
}

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// Records must describe the edited text as a fresh parse does, compared in
// document order (elements added in the middle carry later indexes).
void checkRecordsMatchText(const XmlDocument& edited) {
    XmlDocument fresh(edited.GetText());
    check(fresh.IsWellFormed(), "an edited well-formed document stays well formed");
    check(fresh.GetRecordCount() == edited.GetRecordCount(), "same number of elements");
    uint32_t a = 0, b = 0;
    for (uint32_t visited = 0; visited < fresh.GetRecordCount(); ++visited) {
        const ElementRecord& x = *fresh.GetRecord(a);
        const ElementRecord& y = *edited.GetRecord(b);
        check(x.start == y.start && x.length == y.length, "same element extent");
        check(x.StartTagLength() == y.StartTagLength() && x.EndTagLength() == y.EndTagLength(), "same tag lengths");
        check(x.Level() == y.Level(), "same level");
        check((x.firstChild == 0) == (y.firstChild == 0), "same children");
        check(fresh.GetRecord(x.previous)->start == edited.GetRecord(y.previous)->start, "same previous sibling");
        if (x.firstChild) {
            a = x.firstChild;
            b = y.firstChild;
            continue;
        }
        while (a && !fresh.GetRecord(a)->next) {
            check(b && !edited.GetRecord(b)->next, "same last sibling");
            a = fresh.GetRecord(a)->parent;
            b = edited.GetRecord(b)->parent;
        }
        if (!a) break;
        a = fresh.GetRecord(a)->next;
        b = edited.GetRecord(b)->next;
    }
}

void edit(XmlDocument& document, const uint8_t* data, size_t size) {
    bool wellFormed = document.IsWellFormed();
    // Only the tree of a well-formed document follows document order, which
    // is what a fresh parse of the edited text yields.
    if (!document.FindElement(L"")) return;
    document.SetAttribute(document.GetCurrent(), L"x", L"v\"<&>'");
    document.SetAttribute(document.GetCurrent(), L"flag", L"1");
    if (document.EnterElement()) {
        document.FindElement(size > 0 && (data[size - 1] & 1) ? L"" : L"b");
        document.AddElement(L"n1");
        document.SetAttribute(document.GetCurrent(), L"k", L"a b");
        document.EnterElement();
        document.AddElement(L"n2", size > 1 && (data[size - 2] & 1) ? XmlDocument::AddNoLineBreak : 0);
        document.LeaveElement();
        document.LeaveElement();
    }
    if (wellFormed) checkRecordsMatchText(document);
}

void exercise(XmlDocument& document, const uint8_t* data, size_t size) {
    walk(document, 0);
    edit(document, data, size);
    walk(document, 0);
    const CString& text = document.GetText();
    XmlDocument::UnescapeText(text, text.GetLength());
    XmlDocument::EscapeText(text, true);
    XmlDocument::GetDeclaredEncoding(text);
}

void readAsFile(const uint8_t* data, size_t size) {
    if (size == 0) return; // fmemopen refuses an empty buffer
    std::vector<uint8_t> copy(data, data + size);
    FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
    if (!stream) return;
    XmlFile file(size > 2 ? data[size - 1] : 0);
    CString text;
    bool read = file.OpenForReading(stream) && file.ReadText(text);
    file.Close();
    if (!read) return;

    XmlDocument document(text);
    exercise(document, data, size);

    // Write it back in the encoding the text asks for, then read that again.
    char* written = nullptr;
    size_t writtenSize = 0;
    FILE* out = open_memstream(&written, &writtenSize);
    if (!out) return;
    XmlFile writer(file.DocumentFlags());
    writer.OpenForWriting(out) && writer.WriteText(document.GetText());
    writer.Close();
    if (writtenSize > 0) {
        FILE* again = fmemopen(written, writtenSize, "rb");
        if (again) {
            XmlFile reader(0);
            CString reread;
            reader.OpenForReading(again) && reader.ReadText(reread);
            reader.Close();
        }
    }
    std::free(written);
}

void parseAsUtf16(const uint8_t* data, size_t size) {
    std::vector<wchar_t> units;
    for (size_t i = 0; i + 1 < size; i += 2) {
        wchar_t unit = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
    }
    units.push_back(0);
    XmlDocument document(units.data());
    exercise(document, data, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XmlDocument::DetectUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    readAsFile(data, size);
    parseAsUtf16(data, size);
    return 0;
}
