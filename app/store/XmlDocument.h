#pragma once

#include <cstdint>

#include "CString.h"
#include "ElementRecord.h"
#include "ElementRecordStore.h"

// The program's XML document: its whole text as one UTF-16 string, indexed by
// element records. Readers walk it forward with FindElement, EnterElement and
// LeaveElement and read attributes straight from the text; writers add empty
// elements and set attributes, editing the text in place.
class XmlDocument {
public:
    // Document flags: the byte-order mark a file had or is to get. The two
    // direction bits live only inside a file operation.
    enum Flag : unsigned {
        BomUtf16Le = 0x01,
        BomUtf8 = 0x04,
        FileRead = 0x10,
        FileWrite = 0x20,
        BomUtf16Be = 0x80,
        BomFlags = BomUtf16Le | BomUtf8 | BomUtf16Be,
    };

    // Options of AppendResult: the attribute names of the text and the number.
    enum ResultOption : int {
        ResultCount = 0x01,    // number as "count"
        ResultType = 0x02,     // text as "type"
        ResultN = 0x04,        // number as "n"
        ResultEncoding = 0x08, // text as "encoding"
        ResultLength = 0x10,   // number as "length"
        ResultUpdate = 0x20,   // change the first record of that code instead of adding one
        ResultMsg = 0x40,      // text as "msg"
    };
    static constexpr int kMaxResultLength = 1000;

    // Options of AddElement.
    enum AddOption : int {
        AddNoLineBreak = 0x02,
    };

    XmlDocument();
    explicit XmlDocument(const wchar_t* text);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // --- Text files -----------------------------------------------------
    // Reads a whole file into UTF-16 text in the encoding that its byte-order
    // mark, its declaration or UTF-8 detection names. result receives the
    // file's records; flags go in as document flags and come back with the
    // file's byte-order mark (not on failure). The text is emptied first.
    static bool LoadTextFile(const wchar_t* path, CString& text, CString* result = nullptr,
                             unsigned* flags = nullptr);
    // Writes the text to a new or truncated file in the encoding of the
    // flags' byte-order mark, else of the text's declaration, else UTF-8.
    static bool SaveTextFile(const wchar_t* path, const CString& text, CString* result = nullptr,
                             unsigned* flags = nullptr);
    // The encoding that the text's XML declaration (or an HTML document's
    // Content-Type meta element) names; empty when it names none.
    static CString GetDeclaredEncoding(const wchar_t* text);
    // Whether the bytes (up to a zero byte) are well-built UTF-8 sequences.
    static bool DetectUtf8(const char* bytes, int length);

    // Loads the file and parses it: true only for a well-formed document.
    bool Load(const wchar_t* path);
    bool Save(const wchar_t* path);

    // --- Parsing and navigation -----------------------------------------
    // Replaces the text (null: empty, releasing the records), empties the
    // result record and parses.
    bool SetText(const wchar_t* text);
    bool Parse();
    bool IsWellFormed() const;

    // Moves forward to the next sibling with that tag name (any name when
    // empty): behind the current element, or from the parent's first child.
    bool FindElement(const wchar_t* name);
    bool EnterElement();
    bool LeaveElement();
    // The unescaped attribute value; empty when it is missing.
    CString GetAttribute(const wchar_t* name) const;
    CString GetAttributeAt(uint32_t index, const wchar_t* name) const;

    static CString EscapeText(const wchar_t* text, bool attribute);
    static CString UnescapeText(const wchar_t* text, int length);
    // Adds one record "<code .../>" to a result record text; see ResultOption.
    static void AppendResult(CString& record, const wchar_t* code, int options, const wchar_t* text = nullptr,
                             int number = -1, int number2 = -1);

    // --- Building -------------------------------------------------------
    // Appends "<name/>" behind the current element (or as the parent's last
    // child) and makes it the current element.
    bool AddElement(const wchar_t* name, int options = 0);
    bool SetAttribute(uint32_t index, const wchar_t* name, const wchar_t* value);

    // --- State ----------------------------------------------------------
    const CString& GetText() const { return text_; }
    const CString& GetResult() const { return result_; }
    unsigned GetFlags() const { return flags_; }
    void SetFlags(unsigned flags) { flags_ = flags; }
    uint32_t GetParent() const { return parent_; }
    uint32_t GetCurrent() const { return current_; }
    uint32_t GetChild() const { return child_; }
    // The record of an element (index 0: the document holder); null past the
    // last record.
    const ElementRecord* GetRecord(uint32_t index) const;
    uint32_t GetRecordCount() const { return nextFree_; }

private:
    class Parser;

    ElementRecord& record(uint32_t index) { return records_[index]; }
    const ElementRecord& record(uint32_t index) const { return records_[index]; }
    uint32_t takeRecord();
    void resetPosition();
    void linkLastChild(uint32_t parent, uint32_t index);
    void linkAfter(uint32_t before, uint32_t index);
    CString tagName(uint32_t index) const;

    void replaceText(int offset, int removed, const wchar_t* insert, int length);
    void shiftRecords(uint32_t from, int offset, int delta, bool fromContains);
    void moveSubtree(uint32_t root, int delta);

    CString text_;
    CString result_;
    unsigned flags_ = 0;
    ElementRecordStore records_;
    uint32_t nextFree_ = 1;
    uint32_t parent_ = 0;
    uint32_t current_ = 0;
    uint32_t child_ = 0;
    int kind_ = 0; // 1 while the position is an element
    int textCapacity_ = 0;
};
