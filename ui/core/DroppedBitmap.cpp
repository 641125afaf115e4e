/*
 * Converts three kinds of dropped data into a bitmap and gives null when a check or a GDI call
 * fails. A packed DIB is locked, FindDibBits works out where its pixels start, and GDI copies them
 * into a new bitmap. A file list is locked just long enough for FirstFileName to copy out a name,
 * which is then loaded from disk. A metafile is sized from its header and played into a memory
 * bitmap.
 */
#include "DroppedBitmap.h"

#include <shlobj.h>

#include <cstring>
#include <limits>

namespace Pelk {
namespace {

// A locked global memory block and its size; unlocked when it goes.
class LockedBlock {
public:
    // A null handle or a failed lock leaves null data and size 0, which both parsers reject, so
    // callers need no test of their own. m_size is computed from m_data, so m_data must stay
    // declared before it.
    explicit LockedBlock(HGLOBAL block)
        : m_block(block), m_data(block ? static_cast<const BYTE*>(::GlobalLock(block)) : nullptr),
          m_size(m_data ? ::GlobalSize(block) : 0) {}
    ~LockedBlock() {
        if (m_data) ::GlobalUnlock(m_block);
    }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;

    const BYTE* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    HGLOBAL m_block;
    const BYTE* m_data;
    size_t m_size;
};

// Copies the value out because an offset in the block need not be aligned for Value. It checks no
// bounds: the caller must already know that offset + sizeof(Value) lies within the data.
template <class Value>
Value ReadAt(const BYTE* data, size_t offset) {
    Value value;
    std::memcpy(&value, data + offset, sizeof(value));
    return value;
}

bool PictureSizeAllowed(long long width, long long height) {
    // The sides are tested before the product, which therefore stays at or below 16384 * 16384 =
    // 2^28 and cannot overflow. The area limit still bites: 16384 x 4096 is exactly 2^26 and
    // passes, while 16384 x 4097 fails.
    return width > 0 && height > 0 && width <= DroppedBitmap::kMaxSide &&
           height <= DroppedBitmap::kMaxSide && width * height <= DroppedBitmap::kMaxPixels;
}

bool IsInfoHeaderSize(DWORD size) {
    switch (size) {
    case sizeof(BITMAPINFOHEADER):
    case 52: // with the three colour masks
    case 56: // and the alpha mask
    case sizeof(BITMAPV4HEADER):
    case sizeof(BITMAPV5HEADER):
        return true;
    default:
        return false;
    }
}

// The colour-space tags of a header naming a profile ('MBED' and 'LINK').
constexpr DWORD kProfileEmbedded = 0x4D424544;
constexpr DWORD kProfileLinked = 0x4C494E4B;

// Converts a metafile frame coordinate to device pixels and clamps it to the int range. On a
// device 1920 pixels and 508 mm wide, 2540 (25.4 mm) gives 2540 * 1920 / 50800 = 96. millimetres
// must not be 0, which FromMetafile ensures before calling.
int ScaleToPixels(LONG hundredthsOfMm, int pixels, int millimetres) {
    const long long scaled = static_cast<long long>(hundredthsOfMm) * pixels / (millimetres * 100LL);
    if (scaled > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (scaled < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(scaled);
}

} // namespace

// Adds up header, masks and colour table in 64-bit arithmetic, then requires the pixel rows to fit
// in what is left of the block. bitsOffset is written only on success.
bool DroppedBitmap::FindDibBits(const BYTE* dib, size_t size, size_t& bitsOffset) {
    if (!dib || size < sizeof(DWORD)) return false;
    // The leading size field tells the header forms apart, so it is read before any structure is
    // chosen.
    const DWORD headerSize = ReadAt<DWORD>(dib, 0);
    long long width = 0;
    long long height = 0;
    unsigned bitCount = 0;
    unsigned long long colours = 0;
    unsigned long long colourBytes = 0;
    unsigned long long maskBytes = 0;

    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        if (size < headerSize) return false;
        const auto core = ReadAt<BITMAPCOREHEADER>(dib, 0);
        if (core.bcPlanes != 1) return false;
        bitCount = core.bcBitCount;
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return false;
        width = core.bcWidth;
        height = core.bcHeight;
        // The core header has no field for the number of colours, so the table is always full: 8
        // bits means 256 entries of 3 bytes, 768 in all.
        colours = bitCount <= 8 ? 1ULL << bitCount : 0;
        colourBytes = colours * sizeof(RGBTRIPLE);
    } else if (IsInfoHeaderSize(headerSize)) {
        if (size < headerSize) return false;
        const auto info = ReadAt<BITMAPINFOHEADER>(dib, 0);
        if (info.biPlanes != 1) return false;
        bitCount = info.biBitCount;
        switch (bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
        }
        // Compressed bits carry their own lengths, which GDI would have to
        // trust; only plain rows are taken.
        if (info.biCompression == BI_BITFIELDS) {
            if (bitCount != 16 && bitCount != 32) return false;
            // The three masks follow the header only in its 40-byte form; the longer forms hold
            // them inside the header, where headerSize already counts them.
            if (headerSize == sizeof(BITMAPINFOHEADER)) maskBytes = 3 * sizeof(DWORD);
        } else if (info.biCompression != BI_RGB) {
            return false;
        }
        width = info.biWidth;
        // A negative height marks rows stored top-down. It is widened before the sign changes,
        // since the lowest LONG has no positive counterpart in 32 bits.
        height = info.biHeight < 0 ? -static_cast<long long>(info.biHeight) : info.biHeight;
        if (bitCount <= 8) {
            const unsigned long long most = 1ULL << bitCount;
            if (info.biClrUsed > most) return false;
            // Zero stands for a full table, so a 4-bit picture with biClrUsed 0 has 16 entries.
            colours = info.biClrUsed ? info.biClrUsed : most;
        } else {
            // Pictures above 8 bits may still carry a table of suggested colours; it takes up
            // space before the pixels and must be counted.
            colours = info.biClrUsed;
        }
        colourBytes = colours * sizeof(RGBQUAD);
        if (headerSize == sizeof(BITMAPV5HEADER)) {
            // A colour profile lies in the block too, where the header says.
            const auto v5 = ReadAt<BITMAPV5HEADER>(dib, 0);
            if (v5.bV5CSType == kProfileEmbedded || v5.bV5CSType == kProfileLinked) {
                // The sum is made in 64 bits because two large DWORDs could wrap around and appear
                // to fit.
                const unsigned long long profileEnd =
                    static_cast<unsigned long long>(v5.bV5ProfileData) + v5.bV5ProfileSize;
                if (profileEnd > size) return false;
            }
        }
    } else {
        return false;
    }

    if (!PictureSizeAllowed(width, height)) return false;
    // DIB rows are padded to 4 bytes. A row 5 pixels wide at 24 bits has 120 bits, and (120 + 31)
    // / 32 * 4 gives 16 bytes.
    const unsigned long long stride = (static_cast<unsigned long long>(width) * bitCount + 31) / 32 * 4;
    const unsigned long long bitsBytes = stride * static_cast<unsigned long long>(height);
    const unsigned long long offset = headerSize + maskBytes + colourBytes;
    // Testing offset first keeps size - offset from wrapping below zero.
    if (offset > size || bitsBytes > size - offset) return false;
    bitsOffset = static_cast<size_t>(offset);
    return true;
}

// Handles both the wide and the ANSI form of the list. After a false result name may hold part of
// a text, so callers must go by the result and not by name.
bool DroppedBitmap::FirstFileName(const BYTE* files, size_t size, std::wstring& name) {
    name.clear();
    if (!files || size < sizeof(DROPFILES)) return false;
    const auto header = ReadAt<DROPFILES>(files, 0);
    const size_t start = header.pFiles;
    // The names must start behind the header and inside the block; this also keeps size - start
    // above zero below.
    if (start < sizeof(DROPFILES) || start >= size) return false;

    if (header.fWide) {
        // Rounds down to whole characters, so an odd last byte is never read as half of one.
        const size_t count = (size - start) / sizeof(wchar_t);
        for (size_t index = 0; index < count; ++index) {
            const auto unit = ReadAt<wchar_t>(files, start + index * sizeof(wchar_t));
            if (unit == L'\0') return !name.empty() && name.size() < MAX_PATH;
            if (name.size() >= MAX_PATH) return false;
            name.push_back(unit);
        }
        return false;
    }
    const auto* first = reinterpret_cast<const char*>(files + start);
    const void* end = std::memchr(first, '\0', size - start);
    if (!end) return false;
    const int bytes = static_cast<int>(static_cast<const char*>(end) - first);
    if (bytes == 0 || bytes >= MAX_PATH) return false;
    wchar_t wide[MAX_PATH];
    // The length is passed without the terminator, so the output has none either and the name is
    // assigned by its count of units.
    const int units = ::MultiByteToWideChar(CP_ACP, 0, first, bytes, wide, MAX_PATH - 1);
    if (units <= 0) return false;
    name.assign(wide, static_cast<size_t>(units));
    return true;
}

// The block stays locked until the function returns, because GDI reads the header, the colour
// table and the pixels straight from it.
HBITMAP DroppedBitmap::FromPackedDib(HGLOBAL dib) {
    LockedBlock block(dib);
    size_t bitsOffset = 0;
    if (!FindDibBits(block.Data(), block.Size(), bitsOffset)) return nullptr;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.Data());
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateDIBitmap(screen, header, CBM_INIT, block.Data() + bitsOffset,
                                      reinterpret_cast<const BITMAPINFO*>(block.Data()),
                                      DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

HBITMAP DroppedBitmap::FromMetafile(HENHMETAFILE metafile, HDC reference) {
    if (!metafile || !reference) return nullptr;
    ENHMETAHEADER header{};
    // The fields read here all lie in the header's oldest form.
    constexpr UINT kOldestHeader = offsetof(ENHMETAHEADER, cbPixelFormat);
    // The call returns the number of bytes it copied, and 0 on failure, so one comparison covers
    // both a failed call and a short header.
    if (::GetEnhMetaFileHeader(metafile, sizeof(header), &header) < kOldestHeader) return nullptr;
    if (header.iType != EMR_HEADER || header.dSignature != ENHMETA_SIGNATURE) return nullptr;
    const long long width = header.rclBounds.right;
    const long long height = header.rclBounds.bottom;
    if (!PictureSizeAllowed(width, height)) return nullptr;
    const int horizontalPixels = ::GetDeviceCaps(reference, HORZRES);
    const int verticalPixels = ::GetDeviceCaps(reference, VERTRES);
    const int horizontalMm = ::GetDeviceCaps(reference, HORZSIZE);
    const int verticalMm = ::GetDeviceCaps(reference, VERTSIZE);
    // These are the divisors in ScaleToPixels, and a device may report 0 for its physical size.
    if (horizontalMm <= 0 || verticalMm <= 0) return nullptr;
    const RECT frame{ScaleToPixels(header.rclFrame.left, horizontalPixels, horizontalMm),
                     ScaleToPixels(header.rclFrame.top, verticalPixels, verticalMm),
                     ScaleToPixels(header.rclFrame.right, horizontalPixels, horizontalMm),
                     ScaleToPixels(header.rclFrame.bottom, verticalPixels, verticalMm)};

    // Made from reference and not from the memory DC, which starts out with a monochrome bitmap
    // selected and would yield a monochrome one.
    HBITMAP bitmap = ::CreateCompatibleBitmap(reference, static_cast<int>(width), static_cast<int>(height));
    HDC memory = bitmap ? ::CreateCompatibleDC(reference) : nullptr;
    // memory is null when either creation failed, so a bitmap that was made has to be released
    // here.
    if (!memory) {
        if (bitmap) ::DeleteObject(bitmap);
        return nullptr;
    }
    // The bitmap must be selected out again before the DC goes, so that the caller receives one
    // that is free to select elsewhere.
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::PlayEnhMetaFile(memory, metafile, &frame);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
    return bitmap;
}

HBITMAP DroppedBitmap::FromFileList(HGLOBAL files) {
    std::wstring path;
    {
        LockedBlock block(files);
        if (!FirstFileName(block.Data(), block.Size(), path)) return nullptr;
    }
    return static_cast<HBITMAP>(::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                             LR_LOADFROMFILE | LR_DEFAULTSIZE));
}

} // namespace Pelk
