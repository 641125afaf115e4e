/*
 * Keeps wide text in reference-counted blocks, with data_ pointing at the characters and the
 * bookkeeping just in front of them. Copying a string only raises the count; code about to write
 * goes through prepareWrite, which hands back a block held by this string alone, and setLength
 * then records the new end. Insert, Delete and the text form of Replace build a separate result
 * and move it in, so arguments pointing into the old text stay readable meanwhile. A
 * default-constructed or emptied string points at one static block that is neither counted nor
 * written.
 */
#include "CString.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>

namespace Pelk {

// The characters follow the header in one allocation. The empty string of
// every CString is one shared, never-freed header whose count is negative.
struct CString::Header {
    // Number of strings holding the block; only at 1 may the holder write in place.
    std::atomic<long> refs;
    int length;
    // Characters that fit, not counting the slot for the terminator.
    int capacity;
    wchar_t* chars() noexcept { return reinterpret_cast<wchar_t*>(this + 1); }
};

// Steps back from the characters to the header, which works only while data_ points at the start
// of a block and is never null.
CString::Header* CString::header() const noexcept { return reinterpret_cast<Header*>(data_) - 1; }

} // namespace Pelk

namespace {

constexpr long kStaticRefs = -1;

// Mirrors a heap block: the terminator must sit directly after the header, where chars() looks for
// it.
struct alignas(16) EmptyBlock {
    Pelk::CString::Header header;
    wchar_t terminator[2];
};

// Initialised at compile time, so strings built by static constructors in other sources already
// find it ready.
constinit EmptyBlock g_emptyBlock{{kStaticRefs, 0, 0}, {0, 0}};

Pelk::CString::Header* emptyHeader() noexcept { return &g_emptyBlock.header; }

// Returns an empty block with a count of 1 that the caller now owns. The capacity is widened to
// size_t before the terminator's slot is added, so that sum cannot overflow an int.
Pelk::CString::Header* allocateHeader(int capacity) {
    if (capacity < 0) capacity = 0;
    size_t bytes = sizeof(Pelk::CString::Header) + (static_cast<size_t>(capacity) + 1) * sizeof(wchar_t);
    void* memory = std::malloc(bytes);
    // No exception may leave the library, and a string that cannot be
    // allocated leaves no sound way on.
    if (!memory) std::abort();
    auto* header = new (memory) Pelk::CString::Header{};
    header->refs.store(1, std::memory_order_relaxed);
    header->length = 0;
    header->capacity = capacity;
    header->chars()[0] = 0;
    return header;
}

int textLength(const wchar_t* text) noexcept { return text ? static_cast<int>(std::wcslen(text)) : 0; }

int clampCount(int value, int low, int high) noexcept {
    return value < low ? low : (value > high ? high : value);
}

bool isSpace(wchar_t ch, const void*) { return std::iswspace(ch) != 0; }
bool isChar(wchar_t ch, const void* context) { return ch == *static_cast<const wchar_t*>(context); }
// wcschr also matches the terminator of the set, so a zero character is ruled out first. A null
// set matches nothing.
bool isOneOf(wchar_t ch, const void* context) {
    const auto* set = static_cast<const wchar_t*>(context);
    return set && ch != 0 && std::wcschr(set, ch) != nullptr;
}

} // namespace

namespace Pelk {

CString::CString() noexcept : data_(emptyHeader()->chars()) {}

// The source already holds a reference, so the block cannot vanish during the copy and a relaxed
// increment is enough.
CString::CString(const CString& other) noexcept : data_(other.data_) {
    if (header()->refs.load(std::memory_order_relaxed) != kStaticRefs)
        header()->refs.fetch_add(1, std::memory_order_relaxed);
}

CString::CString(CString&& other) noexcept : data_(other.data_) { other.data_ = emptyHeader()->chars(); }

// Delegating to the default constructor gives data_ a valid block first, because assign releases
// whatever data_ points at.
CString::CString(const wchar_t* text) : CString() { assign(text, textLength(text)); }

CString::CString(const wchar_t* text, int length) : CString() {
    assign(text, text ? (length < 0 ? 0 : length) : 0);
}

CString::CString(wchar_t ch, int repeat) : CString() {
    if (repeat <= 0) return;
    wchar_t* chars = prepareWrite(repeat, 0);
    for (int i = 0; i < repeat; ++i) chars[i] = ch;
    setLength(repeat);
}

CString::~CString() { release(); }

CString& CString::operator=(const CString& other) noexcept {
    // Strings already sharing a block need no work, which covers self-assignment too. Otherwise
    // the temporary takes the new reference and, after the swap, drops the old one.
    if (data_ != other.data_) {
        CString copy(other);
        std::swap(data_, copy.data_);
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    // The old block passes to the other string and lives until that one is changed or destroyed.
    if (this != &other) std::swap(data_, other.data_);
    return *this;
}

CString& CString::operator=(const wchar_t* text) {
    assign(text, textLength(text));
    return *this;
}

CString& CString::operator=(wchar_t ch) {
    assign(&ch, 1);
    return *this;
}

// Gives up this string's reference and leaves it on the static empty block, so the object stays
// usable and a second call does nothing.
void CString::release() noexcept {
    Header* h = header();
    if (h->refs.load(std::memory_order_relaxed) == kStaticRefs) return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
    // acquire-release order makes the other holders' earlier accesses complete before the block is
    // freed.
    if (h->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        h->~Header();
        std::free(h);
    }
    data_ = emptyHeader()->chars();
}

void CString::assign(const wchar_t* text, int length) {
    if (length == 0) {
        Empty();
        return;
    }
    // Copied before our buffer is released: the source may lie inside it.
    Header* fresh = allocateHeader(length);
    std::memcpy(fresh->chars(), text, static_cast<size_t>(length) * sizeof(wchar_t));
    fresh->chars()[length] = 0;
    fresh->length = length;
    release();
    data_ = fresh->chars();
}

// The static block's count of -1 also reads as shared here, so it is never handed out for writing.
// Callers pass a capacity no smaller than keep, since a replacement block may be exactly that
// large. If the present block is reused, its length and text stay as they are.
wchar_t* CString::prepareWrite(int capacity, int keep) {
    Header* h = header();
    keep = clampCount(keep, 0, h->length);
    bool shared = h->refs.load(std::memory_order_acquire) != 1;
    if (!shared && h->capacity >= capacity) return data_;
    // An unshared block grows by at least half, which keeps repeated appends from reallocating
    // each time: from capacity 10, a request for 12 gives 15 and one for 20 gives 20. A copy made
    // only to unshare gets just what was asked.
    int grown = shared ? capacity : (capacity > h->capacity + h->capacity / 2 ? capacity : h->capacity + h->capacity / 2);
    Header* fresh = allocateHeader(grown);
    std::memcpy(fresh->chars(), data_, static_cast<size_t>(keep) * sizeof(wchar_t));
    fresh->chars()[keep] = 0;
    fresh->length = keep;
    release();
    data_ = fresh->chars();
    return data_;
}

// Expects an unshared block with room for length, so prepareWrite comes first. The static block is
// left alone because other empty strings read it.
void CString::setLength(int length) noexcept {
    Header* h = header();
    if (h->refs.load(std::memory_order_relaxed) == kStaticRefs) return;
    h->length = length;
    data_[length] = 0;
}

int CString::GetLength() const noexcept { return header()->length; }
bool CString::IsEmpty() const noexcept { return header()->length == 0; }
void CString::Empty() noexcept { release(); }
const wchar_t* CString::GetString() const noexcept { return data_; }

wchar_t CString::GetAt(int index) const {
    return (index >= 0 && index < GetLength()) ? data_[index] : 0;
}

// An index outside the text is ignored, so this can neither extend the string nor replace its
// terminator.
void CString::SetAt(int index, wchar_t ch) {
    if (index < 0 || index >= GetLength()) return;
    prepareWrite(GetLength(), GetLength())[index] = ch;
}

// A request below the current length is raised to it, so the existing text always survives.
wchar_t* CString::GetBuffer(int minLength) {
    int length = GetLength();
    return prepareWrite(minLength > length ? minLength : length, length);
}

wchar_t* CString::GetBuffer() { return GetBuffer(GetLength()); }

wchar_t* CString::GetBufferSetLength(int length) {
    if (length < 0) length = 0;
    // Even for length 0 this yields a block of the string's own. When the text grows, the added
    // characters hold no defined value until the caller writes them.
    wchar_t* chars = GetBuffer(length);
    if (header()->refs.load(std::memory_order_relaxed) != kStaticRefs) setLength(length);
    return chars;
}

// Belongs after GetBuffer, because it changes the header without unsharing the block first.
void CString::ReleaseBuffer(int newLength) {
    Header* h = header();
    if (h->refs.load(std::memory_order_relaxed) == kStaticRefs) return;
    if (newLength < 0) {
        // The scan stops at the capacity in case the caller's text has no terminator within it.
        newLength = 0;
        while (newLength < h->capacity && data_[newLength] != 0) ++newLength;
    }
    setLength(clampCount(newLength, 0, h->capacity));
    if (newLength == 0) Empty();
}

void CString::Preallocate(int length) { GetBuffer(length); }

void CString::Append(const wchar_t* text) { Append(text, textLength(text)); }

void CString::Append(const wchar_t* text, int length) {
    if (!text || length <= 0) return;
    int old = GetLength();
    // Appending a part of ourselves: copy the source first.
    if (text >= data_ && text <= data_ + old) {
        CString source(text, length);
        Append(source.GetString(), length);
        return;
    }
    wchar_t* chars = prepareWrite(old + length, old);
    std::memcpy(chars + old, text, static_cast<size_t>(length) * sizeof(wchar_t));
    setLength(old + length);
}

void CString::Append(const CString& text) {
    // Holds a reference for the duration of the call. Appending a string to itself reaches the
    // overlap branch of the other overload, so "ab" becomes "abab".
    CString source(text);
    Append(source.GetString(), source.GetLength());
}

void CString::AppendChar(wchar_t ch) { Append(&ch, 1); }

CString& CString::operator+=(const CString& text) {
    Append(text);
    return *this;
}

CString& CString::operator+=(const wchar_t* text) {
    Append(text);
    return *this;
}

CString& CString::operator+=(wchar_t ch) {
    AppendChar(ch);
    return *this;
}

void CString::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

// Builds the result apart, so arguments may refer to this string's old text. A null format or a
// failed measurement leaves the result empty, and the string is cleared.
void CString::FormatV(const wchar_t* format, va_list args) {
    CString result;
    result.AppendFormatV(format, args);
    *this = std::move(result);
}

void CString::AppendFormatV(const wchar_t* format, va_list args) {
    if (!format) return;
    va_list measure;
    // Measuring uses up an argument list, so it runs on a copy and the original stays fresh for
    // the real formatting.
    va_copy(measure, args);
    int needed = _vscwprintf(format, measure);
    va_end(measure);
    if (needed <= 0) return;
    // Formatted apart first: an argument may point into this very buffer,
    // which growing it would free.
    CString formatted;
    wchar_t* chars = formatted.prepareWrite(needed, 0);
    _vsnwprintf(chars, static_cast<size_t>(needed) + 1, format, args);
    formatted.setLength(needed);
    // An empty target takes over the finished block instead of copying its characters.
    if (IsEmpty())
        *this = std::move(formatted);
    else
        Append(formatted.GetString(), needed);
}

int CString::Compare(const wchar_t* text) const noexcept { return std::wcscmp(data_, text ? text : L""); }

int CString::CompareNoCase(const wchar_t* text) const noexcept { return _wcsicmp(data_, text ? text : L""); }

int CString::Find(wchar_t ch, int start) const noexcept {
    if (start < 0 || start >= GetLength()) return -1;
    const wchar_t* found = std::wcschr(data_ + start, ch);
    // wcschr can find the terminator, so a search for zero is reported as not found.
    return (found && ch != 0) ? static_cast<int>(found - data_) : -1;
}

int CString::Find(const wchar_t* text, int start) const noexcept {
    // A start equal to the length is allowed, which lets Replace continue its search right after a
    // match at the very end.
    if (!text || start < 0 || start > GetLength()) return -1;
    const wchar_t* found = std::wcsstr(data_ + start, text);
    return found ? static_cast<int>(found - data_) : -1;
}

int CString::FindOneOf(const wchar_t* chars) const noexcept {
    if (!chars) return -1;
    size_t at = std::wcscspn(data_, chars);
    return at < static_cast<size_t>(GetLength()) ? static_cast<int>(at) : -1;
}

int CString::ReverseFind(wchar_t ch) const noexcept {
    const wchar_t* found = std::wcsrchr(data_, ch);
    return (found && ch != 0) ? static_cast<int>(found - data_) : -1;
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// Out-of-range arguments are clamped: on "hello", Mid(3, 10) gives "lo". Asking for the whole text
// returns a copy that shares the block.
CString CString::Mid(int first, int count) const {
    int length = GetLength();
    first = clampCount(first, 0, length);
    count = clampCount(count, 0, length - first);
    if (first == 0 && count == length) return *this;
    return CString(data_ + first, count);
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
    count = clampCount(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

// Call repeatedly with the same start until it becomes -1. Runs of delimiters are skipped, so no
// empty token is returned: "a,,b" split at "," gives "a" with start 2, then "b" with start 5, then
// an empty string with start -1.
CString CString::Tokenize(const wchar_t* delimiters, int& start) const {
    int length = GetLength();
    if (start < 0 || start >= length || !delimiters) {
        start = -1;
        return CString();
    }
    int begin = start + static_cast<int>(std::wcsspn(data_ + start, delimiters));
    if (begin >= length) {
        start = -1;
        return CString();
    }
    int end = begin + static_cast<int>(std::wcscspn(data_ + begin, delimiters));
    start = end + 1;
    return Mid(begin, end - begin);
}

CString& CString::MakeLower() {
    if (!IsEmpty()) CharLowerBuffW(prepareWrite(GetLength(), GetLength()), static_cast<DWORD>(GetLength()));
    return *this;
}

CString& CString::MakeUpper() {
    if (!IsEmpty()) CharUpperBuffW(prepareWrite(GetLength(), GetLength()), static_cast<DWORD>(GetLength()));
    return *this;
}

CString& CString::MakeReverse() {
    int length = GetLength();
    if (length > 1) {
        wchar_t* chars = prepareWrite(length, length);
        for (int i = 0, j = length - 1; i < j; ++i, --j) std::swap(chars[i], chars[j]);
    }
    return *this;
}

// Reassigns only when something is dropped, so text that needs no trimming keeps its block, shared
// or not.
void CString::trimLeftWhere(bool (*drop)(wchar_t, const void*), const void* context) {
    int length = GetLength();
    int skip = 0;
    while (skip < length && drop(data_[skip], context)) ++skip;
    if (skip > 0) *this = Mid(skip);
}

void CString::trimRightWhere(bool (*drop)(wchar_t, const void*), const void* context) {
    int length = GetLength();
    int keep = length;
    while (keep > 0 && drop(data_[keep - 1], context)) --keep;
    if (keep < length) *this = Left(keep);
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const wchar_t* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft() {
    trimLeftWhere(isSpace, nullptr);
    return *this;
}

CString& CString::TrimLeft(wchar_t ch) {
    trimLeftWhere(isChar, &ch);
    return *this;
}

CString& CString::TrimLeft(const wchar_t* chars) {
    trimLeftWhere(isOneOf, chars);
    return *this;
}

CString& CString::TrimRight() {
    trimRightWhere(isSpace, nullptr);
    return *this;
}

CString& CString::TrimRight(wchar_t ch) {
    trimRightWhere(isChar, &ch);
    return *this;
}

CString& CString::TrimRight(const wchar_t* chars) {
    trimRightWhere(isOneOf, chars);
    return *this;
}

int CString::Replace(wchar_t oldChar, wchar_t newChar) {
    int count = 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (data_[i] != oldChar) continue;
        // The first match unshares the block; later calls find it unshared and large enough and
        // return the same pointer. Without a match the block stays shared.
        prepareWrite(GetLength(), GetLength())[i] = newChar;
        ++count;
    }
    return count;
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText) {
    int oldLength = textLength(oldText);
    if (oldLength == 0) return 0;
    CString result;
    int count = 0;
    int from = 0;
    // The search runs over the unchanged original and resumes after each match, so inserted text
    // is never searched again. Replacing "aa" with "b" in "aaa" gives "ba" and a count of 1. A
    // null newText deletes the matches.
    for (int at = Find(oldText, 0); at >= 0; at = Find(oldText, at + oldLength)) {
        result.Append(data_ + from, at - from);
        result.Append(newText);
        from = at + oldLength;
        ++count;
    }
    if (count == 0) return 0;
    result.Append(data_ + from, GetLength() - from);
    *this = std::move(result);
    return count;
}

int CString::Remove(wchar_t ch) {
    int length = GetLength();
    int kept = 0;
    int removed = 0;
    // Counting first lets a string without the character keep its shared block.
    for (int i = 0; i < length; ++i) {
        if (data_[i] == ch) ++removed;
    }
    if (removed == 0) return 0;
    wchar_t* chars = prepareWrite(length, length);
    for (int i = 0; i < length; ++i) {
        // Compacts in place; kept never passes i, so no character is overwritten before it is
        // read.
        if (chars[i] != ch) chars[kept++] = chars[i];
    }
    setLength(kept);
    if (kept == 0) Empty();
    return removed;
}

// The temporary string lives until the inner call returns, so its pointer stays valid throughout.
int CString::Insert(int index, wchar_t ch) { return Insert(index, CString(ch).GetString()); }

// The index is clamped, so a large one appends and a negative one prepends. Returns the new
// length.
int CString::Insert(int index, const wchar_t* text) {
    index = clampCount(index, 0, GetLength());
    CString result(data_, index);
    result.Append(text);
    result.Append(data_ + index, GetLength() - index);
    *this = std::move(result);
    return GetLength();
}

int CString::Delete(int index, int count) {
    int length = GetLength();
    if (index < 0) index = 0;
    if (count <= 0 || index >= length) return length;
    // Limits the count to what follows index, so Delete(1, 10) on "hello" removes four characters
    // and returns 1.
    count = clampCount(count, 0, length - index);
    CString result(data_, index);
    result.Append(data_ + index + count, length - index - count);
    *this = std::move(result);
    return GetLength();
}

CString operator+(const CString& left, const CString& right) {
    // Shares the left block until the append has something to write; with an empty right side it
    // simply stays shared.
    CString result(left);
    result.Append(right);
    return result;
}

CString operator+(const CString& left, const wchar_t* right) {
    CString result(left);
    result.Append(right);
    return result;
}

CString operator+(const wchar_t* left, const CString& right) {
    CString result(left);
    result.Append(right);
    return result;
}

CString operator+(const CString& left, wchar_t right) {
    CString result(left);
    result.AppendChar(right);
    return result;
}

CString operator+(wchar_t left, const CString& right) {
    CString result(left);
    result.Append(right);
    return result;
}

} // namespace Pelk
