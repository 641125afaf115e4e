#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace Pelk {

// Turns what another program dropped on a window (a packed DIB, an enhanced
// metafile or a file list) into a bitmap the caller owns. That data is
// outside input: every size, offset and header is checked before anything
// reads it, and whatever does not check out gives null.
class DroppedBitmap {
public:
    // The largest picture made from a drop, per side and in all.
    static constexpr long long kMaxSide = 16384;
    static constexpr long long kMaxPixels = 1LL << 26;

    // CF_DIB: header, colour table (or masks) and bits in one block.
    static HBITMAP FromPackedDib(HGLOBAL dib);
    // CF_ENHMETAFILE: played over its frame, in pixels of reference.
    static HBITMAP FromMetafile(HENHMETAFILE metafile, HDC reference);
    // CF_HDROP: the first file, when it is a bitmap file.
    static HBITMAP FromFileList(HGLOBAL files);

    // Where the bits of a packed DIB of size bytes begin; false when the
    // header is not one GDI reads or the table or bits would not fit.
    static bool FindDibBits(const BYTE* dib, size_t size, size_t& bitsOffset);
    // The first name of a DROPFILES block; false when there is none or it
    // is not terminated inside the block or is longer than MAX_PATH - 1.
    static bool FirstFileName(const BYTE* files, size_t size, std::wstring& name);
};

} // namespace Pelk
