#pragma once

#include <cstdint>
#include <cstdio>

#include "CString.h"

// The open file of one read or write of a whole text file: finds the file's
// encoding (byte-order mark, declaration, UTF-8 detection), converts between
// it and UTF-16 and logs each step as result records. Not kept by a document.
class XmlFile {
public:
    // Files are read whole into memory: larger ones are refused.
    static constexpr int64_t kMaxFileSize = int64_t{64} << 20;
    static constexpr unsigned kFileTooLargeError = 223; // ERROR_FILE_TOO_LARGE

    explicit XmlFile(unsigned documentFlags) : flags_(documentFlags) {}
    ~XmlFile();
    XmlFile(const XmlFile&) = delete;
    XmlFile& operator=(const XmlFile&) = delete;

    // Opens the file and finds its encoding from its first bytes.
    bool OpenForReading(const wchar_t* path);
    // The same over a stream opened in byte mode, which the file then owns.
    bool OpenForReading(FILE* stream);
    bool ReadText(CString& text);

    bool OpenForWriting(const wchar_t* path);
    bool OpenForWriting(FILE* stream);
    bool WriteText(const CString& text);

    // Closes the file; a failed close is logged but changes no result.
    void Close();

    // The document flags with the byte-order mark of the file.
    unsigned DocumentFlags() const;
    const CString& Result() const { return result_; }
    const CString& Encoding() const { return encoding_; }

private:
    bool reportError();
    bool reportError(unsigned code);
    void findEncoding(const char* head, int length);
    bool readUtf16(CString& text, int64_t byteCount);
    bool readBytes(CString& text, int64_t byteCount);
    bool readUtf32(CString& text, int64_t byteCount);
    bool convertToText(CString& text, const char* bytes, int length);
    bool writeMark();
    bool writeUnicodeMark();
    bool writeUtf16(const CString& text);
    bool writeConverted(const CString& text);

    FILE* file_ = nullptr;
    unsigned flags_;
    CString encoding_;
    int unitSize_ = 1;           // 2 or 4 behind a mark of UTF-16 or UTF-32
    int64_t fileLength_ = 0;
    int64_t position_ = 0;   // behind the byte-order mark
    CString result_;
};
