/*
 * Reads or writes a whole text file and converts between its encoding and UTF-16. For reading, the
 * open step takes the length and the first bytes and settles encoding, unit size and start
 * position; ReadText relies on these to choose one of three readers. For writing, WriteText first
 * puts out the byte-order mark, settles the encoding if it is still unknown and then chooses a
 * writer. Both directions share the flags, the encoding and the unit size, so a file must be
 * opened before its text is read or written. Steps and errors are added to one result string.
 */
#include "XmlFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "EncodingNames.h"
#include "SystemFile.h"
#include "TextConverter.h"
#include "XmlDocument.h"

namespace {

struct ByteOrderMark {
    unsigned char bytes[3];
    // How many of the three bytes count; the two-byte marks fill the last with 0, which is neither
    // compared nor written.
    int length;
    const wchar_t* encoding;
    unsigned flag;
};

// Tested in this order; the first complete match wins.
constexpr ByteOrderMark kMarks[] = {
    {{0xEF, 0xBB, 0xBF}, 3, L"UTF-8", XmlDocument::BomUtf8},
    {{0xFF, 0xFE, 0}, 2, L"UTF-16LE", XmlDocument::BomUtf16Le},
    {{0xFE, 0xFF, 0}, 2, L"UTF-16BE", XmlDocument::BomUtf16Be},
};

// The little-endian UTF-32 mark. It is no row of the table: the writer's
// UTF-32 has no document flag, and the mark is tested before "FF FE" because
// a UTF-16 text never starts with a zero unit.
constexpr unsigned char kUtf32Mark[] = {0xFF, 0xFE, 0x00, 0x00};
constexpr wchar_t kUtf32Encoding[] = L"UTF-32LE";

constexpr int kHeadLength = 1024;
constexpr unsigned kNoUnicodeTranslation = 1113; // ERROR_NO_UNICODE_TRANSLATION

// 0x3C00 becomes 0x003C: the shift is done in int, and the cast drops the bits above 16.
uint16_t swapBytes(uint16_t unit) { return static_cast<uint16_t>((unit << 8) | (unit >> 8)); }

// Moves the units that are not zero to the front, in place, and returns how many were removed, not
// how many are left. Callers must subtract that from their count, because old units remain behind
// the kept ones: {a, 0, b} becomes {a, b, b} and returns 1.
template <typename Unit>
int removeZeros(Unit* units, int count) {
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (units[i] != 0) units[kept++] = units[i];
    return count - kept;
}

} // namespace

// Closes a file that Close was not called for; a failure here is not logged.
XmlFile::~XmlFile() {
    if (file_) std::fclose(file_);
}

unsigned XmlFile::DocumentFlags() const { return flags_ & ~(XmlDocument::FileRead | XmlDocument::FileWrite); }

// Uses the system's last error, so call it directly after the step that failed, before another
// call can replace the code.
bool XmlFile::reportError() { return reportError(SystemFile::LastError()); }

// The result is false in every case, so that callers can log and fail in one return statement.
bool XmlFile::reportError(unsigned code) {
    CString message = SystemFile::ErrorMessage(code);
    XmlDocument::AppendResult(result_, L"file_error", XmlDocument::ResultMsg | XmlDocument::ResultN, message,
                              static_cast<int>(code));
    return false;
}

void XmlFile::Close() {
    if (!file_) return;
    FILE* file = file_;
    // Cleared before the close, so that neither a second call nor the destructor closes the same
    // stream again.
    file_ = nullptr;
    if (std::fclose(file) != 0) reportError();
}

bool XmlFile::OpenForReading(const wchar_t* path) {
    FILE* stream = SystemFile::Open(path, false);
    if (!stream) return reportError();
    return OpenForReading(stream);
}

bool XmlFile::OpenForReading(FILE* stream) {
    // The stream is owned from here on, also when a later step fails: the destructor then closes
    // it.
    file_ = stream;
    flags_ |= XmlDocument::FileRead;
    if (!SystemFile::Length(file_, fileLength_)) return reportError();
    // This limit also keeps the later casts of byte and unit counts to int, and of the position to
    // long, within range.
    if (fileLength_ > kMaxFileSize) return reportError(kFileTooLargeError);

    char head[kHeadLength];
    int headLength = static_cast<int>(std::min<int64_t>(fileLength_, kHeadLength));
    if (headLength > 0 && std::fread(head, 1, static_cast<size_t>(headLength), file_) != static_cast<size_t>(headLength))
        return reportError();
    findEncoding(head, headLength);
    return true;
}

// Tries the marks first, then the encoding the text declares, then a leading "<". If none of them
// answers, the encoding stays empty, which tells readBytes to run the UTF-8 detection.
void XmlFile::findEncoding(const char* head, int length) {
    // The caller's flags may carry a mark from earlier; only the mark found in this file may
    // remain.
    flags_ &= ~XmlDocument::BomFlags;
    if (length >= 4 && std::memcmp(head, kUtf32Mark, 4) == 0) {
        encoding_ = kUtf32Encoding;
        unitSize_ = 4;
        position_ = 4;
        XmlDocument::AppendResult(result_, L"bom", 0);
        return;
    }
    for (const ByteOrderMark& mark : kMarks) {
        if (length < mark.length || std::memcmp(head, mark.bytes, static_cast<size_t>(mark.length)) != 0) continue;
        flags_ |= mark.flag;
        encoding_ = mark.encoding;
        unitSize_ = mark.length == 2 ? 2 : 1;
        position_ = mark.length;
        XmlDocument::AppendResult(result_, L"bom", 0);
        return;
    }

    // The head is decoded as UTF-8 only to look for a declaration, before the real encoding is
    // known. The first Convert, without a buffer, returns the size needed and the second fills the
    // buffer.
    TextConverter decoder(L"UTF-8", head, length);
    int count = decoder.Convert(nullptr, L"UTF-16");
    CString start;
    decoder.targetCapacity = count;
    start.ReleaseBuffer(decoder.Convert(start.GetBuffer(count), L"UTF-16"));
    encoding_ = XmlDocument::GetDeclaredEncoding(start);
    // XML without a mark or declaration is UTF-8 by default, so a leading "<" is enough here.
    if (encoding_.IsEmpty() && length > 0 && head[0] == '<') encoding_ = L"UTF-8";
}

bool XmlFile::ReadText(CString& text) {
    text.Empty();
    int64_t byteCount = fileLength_ - position_;
    // An empty file, or one with nothing behind its mark, is a success with an empty text.
    if (byteCount <= 0) {
        XmlDocument::AppendResult(result_, L"read", XmlDocument::ResultEncoding | XmlDocument::ResultLength,
                                  encoding_, 0);
        return true;
    }
    if (std::fseek(file_, static_cast<long>(position_), SEEK_SET) != 0) return reportError();
    if (flags_ & (XmlDocument::BomUtf16Le | XmlDocument::BomUtf16Be)) return readUtf16(text, byteCount);
    if (unitSize_ == 4) return readUtf32(text, byteCount);
    return readBytes(text, byteCount);
}

bool XmlFile::readUtf32(CString& text, int64_t byteCount) {
    // Bytes at the end that do not fill a unit are left out: 10 bytes give 2 units.
    int units = static_cast<int>(byteCount / 4);
    std::vector<uint32_t> values(static_cast<size_t>(units));
    int read = static_cast<int>(std::fread(values.data(), 4, values.size(), file_));
    // A short read is an error only if the stream reports one; otherwise the units that arrived
    // are used.
    if (read < units && std::ferror(file_)) return reportError();
    XmlDocument::AppendResult(result_, L"read", XmlDocument::ResultEncoding | XmlDocument::ResultLength, encoding_,
                              read);
    int removed = removeZeros(values.data(), read);
    if (removed) XmlDocument::AppendResult(result_, L"nulls_removed", XmlDocument::ResultCount, nullptr, removed);
    return convertToText(text, reinterpret_cast<const char*>(values.data()), 4 * (read - removed));
}

// Converts in two passes, one to count and one to fill. It needs encoding_ to be settled by the
// caller, as far as it can be.
bool XmlFile::convertToText(CString& text, const char* bytes, int length) {
    TextConverter converter(encoding_, bytes, length);
    int count = converter.Convert(nullptr, L"UTF-16");
    // Bytes that the encoding turns into nothing (one the platform cannot
    // decode, such as a declared "utf-32") would load as an empty success.
    if (count <= 0 && length > 0) return reportError(kNoUnicodeTranslation);
    // Leaves about one percent of room over the counted size: 1000 units ask for 1011.
    converter.targetCapacity = count + count / 100 + 1;
    int produced = converter.Convert(text.GetBuffer(converter.targetCapacity), L"UTF-16");
    text.ReleaseBuffer(produced);
    XmlDocument::AppendResult(result_, L"converted_to", XmlDocument::ResultEncoding | XmlDocument::ResultLength,
                              L"UTF-16", produced);
    return true;
}

bool XmlFile::readUtf16(CString& text, int64_t byteCount) {
    int units = static_cast<int>(byteCount / 2);
    // Room for the whole file and one percent more: 10,000 bytes reserve 5,050 units.
    int reserve = static_cast<int>(fileLength_ / 2 + fileLength_ / 200);
    wchar_t* buffer = text.GetBuffer(std::max(units, reserve));
    int read;
    if constexpr (sizeof(wchar_t) == sizeof(uint16_t)) {
        read = static_cast<int>(std::fread(buffer, 2, static_cast<size_t>(units), file_));
    } else {
        // Where wchar_t is wider than 16 bits, the units cannot be read straight into the string
        // and are widened one by one.
        std::vector<uint16_t> raw(static_cast<size_t>(units));
        read = static_cast<int>(std::fread(raw.data(), 2, raw.size(), file_));
        for (int i = 0; i < read; ++i) buffer[i] = raw[static_cast<size_t>(i)];
    }
    if (read < units && std::ferror(file_)) {
        text.Empty();
        return reportError();
    }
    XmlDocument::AppendResult(result_, L"read", XmlDocument::ResultEncoding | XmlDocument::ResultLength, encoding_,
                              read);
    // Can run before the bytes are swapped, since a zero unit is zero in either byte order. The
    // swap then has only the kept units to handle.
    int removed = removeZeros(buffer, read);
    if (removed) XmlDocument::AppendResult(result_, L"nulls_removed", XmlDocument::ResultCount, nullptr, removed);
    int length = read - removed;
    if (flags_ & XmlDocument::BomUtf16Be) {
        for (int i = 0; i < length; ++i) buffer[i] = static_cast<wchar_t>(swapBytes(static_cast<uint16_t>(buffer[i])));
        XmlDocument::AppendResult(result_, L"endian_swap", 0);
    }
    text.ReleaseBuffer(length);
    return true;
}

bool XmlFile::readBytes(CString& text, int64_t byteCount) {
    std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(byteCount)]);
    int read = static_cast<int>(std::fread(bytes.get(), 1, static_cast<size_t>(byteCount), file_));
    if (read < byteCount && std::ferror(file_)) return reportError();
    XmlDocument::AppendResult(result_, L"read", XmlDocument::ResultEncoding | XmlDocument::ResultLength, encoding_,
                              read);
    // Has to come before the detection below, which stops at the first zero byte and would leave
    // the rest unchecked.
    int removed = removeZeros(bytes.get(), read);
    if (removed) XmlDocument::AppendResult(result_, L"nulls_removed", XmlDocument::ResultCount, nullptr, removed);
    int length = read - removed;

    // Reached without a mark, a declaration or a leading "<". If the bytes are not UTF-8 either,
    // the encoding goes to the converter empty.
    if (encoding_.IsEmpty()) {
        if (XmlDocument::DetectUtf8(bytes.get(), length)) {
            encoding_ = L"UTF-8";
            XmlDocument::AppendResult(result_, L"read", XmlDocument::ResultUpdate | XmlDocument::ResultEncoding,
                                      encoding_);
        }
        XmlDocument::AppendResult(result_, L"utf8_detection", 0);
    }

    return convertToText(text, bytes.get(), length);
}

bool XmlFile::OpenForWriting(const wchar_t* path) {
    FILE* stream = SystemFile::Open(path, true);
    if (!stream) {
        flags_ |= XmlDocument::FileWrite;
        return reportError();
    }
    return OpenForWriting(stream);
}

bool XmlFile::OpenForWriting(FILE* stream) {
    file_ = stream;
    flags_ |= XmlDocument::FileWrite;
    return true;
}

// Writes the mark that the document flags ask for and takes encoding and unit size from it.
// Without such a flag it writes nothing and still succeeds, leaving the encoding empty for
// WriteText to settle.
bool XmlFile::writeMark() {
    for (const ByteOrderMark& mark : kMarks) {
        if (!(flags_ & mark.flag)) continue;
        encoding_ = mark.encoding;
        unitSize_ = mark.length == 2 ? 2 : 1;
        XmlDocument::AppendResult(result_, L"bom", 0);
        if (std::fwrite(mark.bytes, 1, static_cast<size_t>(mark.length), file_) != static_cast<size_t>(mark.length))
            return reportError();
        return true;
    }
    return true;
}

// For UTF-16 it sets the flag and lets writeMark do the rest, which also sets the unit size to 2
// and so leads WriteText to writeUtf16. For UTF-32 the unit size stays 1, and the text goes
// through writeConverted.
bool XmlFile::writeUnicodeMark() {
    int codePage = GetEncodingCodePage(encoding_);
    if (codePage == kUtf32CodePage) {
        XmlDocument::AppendResult(result_, L"bom", 0);
        if (std::fwrite(kUtf32Mark, 1, sizeof kUtf32Mark, file_) != sizeof kUtf32Mark) return reportError();
        return true;
    }
    if (codePage == kUtf16CodePage)
        flags_ |= XmlDocument::BomUtf16Le;
    else if (codePage == kUtf16BigEndianCodePage)
        flags_ |= XmlDocument::BomUtf16Be;
    else
        return true;
    return writeMark();
}

bool XmlFile::WriteText(const CString& text) {
    if (!writeMark()) return false;
    // Still empty means that no mark was written. The text's own declaration then decides, with
    // UTF-8 as the fallback.
    if (encoding_.IsEmpty() && !text.IsEmpty()) {
        encoding_ = XmlDocument::GetDeclaredEncoding(text);
        if (encoding_.IsEmpty()) encoding_ = L"UTF-8";
        // A UTF-16 or UTF-32 file without a mark could not be read back: give
        // it one.
        if (!writeUnicodeMark()) return false;
    }
    // Tested after the mark, so an empty text with a mark flag gives a file that holds just the
    // mark.
    if (text.IsEmpty()) {
        XmlDocument::AppendResult(result_, L"write", XmlDocument::ResultEncoding | XmlDocument::ResultLength,
                                  encoding_, 0);
        return true;
    }
    return unitSize_ == 2 ? writeUtf16(text) : writeConverted(text);
}

bool XmlFile::writeUtf16(const CString& text) {
    int length = text.GetLength();
    bool swap = (flags_ & XmlDocument::BomUtf16Be) != 0;
    size_t written;
    if (sizeof(wchar_t) == sizeof(uint16_t) && !swap) {
        written = std::fwrite(text.GetString(), 2, static_cast<size_t>(length), file_);
    } else {
        // The text is const, so swapped or narrowed units are built in a copy.
        std::vector<uint16_t> units(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i) {
            auto unit = static_cast<uint16_t>(text[i]);
            units[static_cast<size_t>(i)] = swap ? swapBytes(unit) : unit;
        }
        if (swap) XmlDocument::AppendResult(result_, L"endian_swap", 0);
        written = std::fwrite(units.data(), 2, units.size(), file_);
    }
    if (written != static_cast<size_t>(length)) return reportError();
    XmlDocument::AppendResult(result_, L"write", XmlDocument::ResultEncoding | XmlDocument::ResultLength, encoding_,
                              length);
    return true;
}

bool XmlFile::writeConverted(const CString& text) {
    TextConverter converter(text.GetString(), text.GetLength());
    int count = converter.Convert(nullptr, encoding_);
    // A text that converts to nothing would leave an empty file behind a
    // successful save.
    if (count <= 0) return reportError(kNoUnicodeTranslation);
    int unitBytes = TextConverter::UnitSize(encoding_);
    // The count is in units of the target encoding, hence the factor: 10 units of 4 bytes take 44
    // bytes with the spare unit.
    std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(count + 1) * static_cast<size_t>(unitBytes)]);
    converter.targetCapacity = count + 1;
    int produced = converter.Convert(bytes.get(), encoding_);
    XmlDocument::AppendResult(result_, L"converted_from", XmlDocument::ResultEncoding | XmlDocument::ResultLength,
                              L"UTF-16", text.GetLength());
    // Lost characters are only logged; the file is still written and the save succeeds.
    if (converter.defaultUsed) XmlDocument::AppendResult(result_, L"conversion_loss", 0);
    size_t written = std::fwrite(bytes.get(), static_cast<size_t>(unitBytes), static_cast<size_t>(produced), file_);
    if (written != static_cast<size_t>(produced)) return reportError();
    XmlDocument::AppendResult(result_, L"write", XmlDocument::ResultEncoding | XmlDocument::ResultLength, encoding_,
                              produced);
    return true;
}
