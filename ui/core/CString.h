#pragma once

#include <cstdarg>

#include "PelkApi.h"

namespace Pelk {

// Reference-counted wide (UTF-16) string with copy-on-write, the text type of
// the library's whole interface. Copies share one buffer; the first change to a
// shared buffer gives the changing copy a buffer of its own. Every member is
// compiled into Pelk.dll, so a buffer is always allocated and freed by the
// library, whichever module holds the string.
// Threads: one object is used by one thread at a time; copies shared between
// threads are safe, since the reference count is changed atomically.
class PELK_API CString {
public:
    CString() noexcept;
    CString(const CString& other) noexcept;
    CString(CString&& other) noexcept;
    CString(const wchar_t* text);
    CString(const wchar_t* text, int length);
    explicit CString(wchar_t ch, int repeat = 1);
    ~CString();

    CString& operator=(const CString& other) noexcept;
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const wchar_t* text);
    CString& operator=(wchar_t ch);

    int GetLength() const noexcept;
    bool IsEmpty() const noexcept;
    void Empty() noexcept;
    const wchar_t* GetString() const noexcept;
    operator const wchar_t*() const noexcept { return GetString(); }

    wchar_t GetAt(int index) const;
    void SetAt(int index, wchar_t ch);
    wchar_t operator[](int index) const { return GetAt(index); }

    // Direct access to a buffer of at least minLength characters (plus the
    // terminator); ReleaseBuffer sets the length (-1: up to the first zero).
    wchar_t* GetBuffer(int minLength);
    wchar_t* GetBuffer();
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void Preallocate(int length);

    void Append(const wchar_t* text);
    void Append(const wchar_t* text, int length);
    void Append(const CString& text);
    void AppendChar(wchar_t ch);
    CString& operator+=(const CString& text);
    CString& operator+=(const wchar_t* text);
    CString& operator+=(wchar_t ch);

    // printf-style formatting with the Windows conventions (%s is a wide text).
    void Format(const wchar_t* format, ...);
    void AppendFormat(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    void AppendFormatV(const wchar_t* format, va_list args);

    int Compare(const wchar_t* text) const noexcept;
    int CompareNoCase(const wchar_t* text) const noexcept;

    int Find(wchar_t ch, int start = 0) const noexcept;
    int Find(const wchar_t* text, int start = 0) const noexcept;
    int FindOneOf(const wchar_t* chars) const noexcept;
    int ReverseFind(wchar_t ch) const noexcept;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString Tokenize(const wchar_t* delimiters, int& start) const;

    CString& MakeLower();
    CString& MakeUpper();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(wchar_t ch);
    CString& Trim(const wchar_t* chars);
    CString& TrimLeft();
    CString& TrimLeft(wchar_t ch);
    CString& TrimLeft(const wchar_t* chars);
    CString& TrimRight();
    CString& TrimRight(wchar_t ch);
    CString& TrimRight(const wchar_t* chars);

    int Replace(wchar_t oldChar, wchar_t newChar);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t ch);
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Delete(int index, int count = 1);

    struct Header; // the buffer's bookkeeping, private to CString.cpp

private:
    Header* header() const noexcept;
    void release() noexcept;
    void assign(const wchar_t* text, int length);
    // Makes the buffer unshared with room for capacity characters, keeping the
    // first keep characters.
    wchar_t* prepareWrite(int capacity, int keep);
    void setLength(int length) noexcept;
    void trimLeftWhere(bool (*drop)(wchar_t, const void*), const void* context);
    void trimRightWhere(bool (*drop)(wchar_t, const void*), const void* context);

    wchar_t* data_;
};

PELK_API CString operator+(const CString& left, const CString& right);
PELK_API CString operator+(const CString& left, const wchar_t* right);
PELK_API CString operator+(const wchar_t* left, const CString& right);
PELK_API CString operator+(const CString& left, wchar_t right);
PELK_API CString operator+(wchar_t left, const CString& right);

inline bool operator==(const CString& a, const CString& b) noexcept { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, const wchar_t* b) noexcept { return a.Compare(b) == 0; }
inline bool operator==(const wchar_t* a, const CString& b) noexcept { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) noexcept { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, const wchar_t* b) noexcept { return a.Compare(b) != 0; }
inline bool operator!=(const wchar_t* a, const CString& b) noexcept { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) noexcept { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) noexcept { return a.Compare(b) > 0; }

} // namespace Pelk

using Pelk::CString;
