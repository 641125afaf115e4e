/*
 * Draws a row of frames by asking a callback for the colour of every pixel, and encodes the
 * picture as PNG into a byte vector or a file. Both public functions build the bitmap with
 * drawStrip, look up the encoder with pngEncoder and pass its class id to Bitmap::Save. GDI+ must
 * already be running, since nothing here starts it.
 */
#include "SkinStripWriter.h"

#include <windows.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <fstream>
#include <memory>

namespace SkinStripWriter {

namespace {

bool pngEncoder(CLSID* clsid) {
    UINT count = 0, size = 0;
    // size is in bytes and larger than count entries, because the strings that the entries point
    // to lie in the same buffer.
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<unsigned char> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(codecs[i].MimeType) == L"image/png") {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

std::unique_ptr<Gdiplus::Bitmap> drawStrip(int frames, int frameWidth, int frameHeight,
                                           const PixelSource& pixel) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(frames * frameWidth, frameHeight, PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, frames * frameWidth, frameHeight);
    Gdiplus::BitmapData data;
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return nullptr;
    for (int y = 0; y < frameHeight; ++y) {
        // Stride counts bytes, so the row start is found on a byte pointer and only then read as
        // 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(data.Scan0) + y * data.Stride);
        // x runs over the whole strip: with frameWidth 10, x = 23 asks for column 3 of frame 2.
        for (int x = 0; x < frames * frameWidth; ++x) row[x] = pixel(x / frameWidth, x % frameWidth, y);
    }
    bitmap->UnlockBits(&data);
    return bitmap;
}

} // namespace

std::vector<unsigned char> EncodePng(int frames, int frameWidth, int frameHeight, const PixelSource& pixel) {
    CLSID png;
    auto bitmap = drawStrip(frames, frameWidth, frameHeight, pixel);
    if (!bitmap || !pngEncoder(&png)) return {};
    IStream* stream = SHCreateMemStream(nullptr, 0);
    if (!stream) return {};
    std::vector<unsigned char> bytes;
    if (bitmap->Save(stream, &png, nullptr) == Gdiplus::Ok) {
        STATSTG stat = {};
        stream->Stat(&stat, STATFLAG_NONAME);
        bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
        LARGE_INTEGER start = {};
        // Saving moved the stream position, and Read starts from it, so go back to the first byte.
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
        bytes.resize(read);
    }
    stream->Release();
    return bytes;
}

bool WritePng(const std::wstring& path, int frames, int frameWidth, int frameHeight, const PixelSource& pixel) {
    CLSID png;
    auto bitmap = drawStrip(frames, frameWidth, frameHeight, pixel);
    return bitmap && pngEncoder(&png) && bitmap->Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

} // namespace SkinStripWriter
