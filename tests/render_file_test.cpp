// Bitmaps and DCs: the ARGB DIB sections, copies, BMP files and file icons.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "MRender.h"
#include "RenderSurface.h"
#include "TestEnvironment.h"

using Pelk::MRender;

namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty vector, which
// the size checks in the tests then report.
std::vector<unsigned char> readFile(const std::wstring& path) {
    std::ifstream file(TestEnvironment::ToHostPath(path), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

// Copies the bytes instead of casting the pointer, because BMP header fields sit at offsets such
// as 2 and 10 that are not aligned for their type. A read past the end gives 0 and touches no
// memory outside the vector.
template <typename T>
T readAt(const std::vector<unsigned char>& bytes, size_t offset) {
    T value{};
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST(RenderBitmapTest, ARGB32BitmapIsABottomUpDibSection) {
    HDC screen = GetDC(nullptr);
    unsigned char* bits = nullptr;
    HBITMAP bitmap = MRender::CreateARGB32Bitmap(screen, 7, 5, &bits);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(bitmap);
    ASSERT_TRUE(bits);
    DIBSECTION section = {};
    // GetObjectW fills a whole DIBSECTION for DIB sections alone; for another bitmap it returns
    // the smaller size of a BITMAP, so this check proves the kind of bitmap.
    ASSERT_EQ(GetObjectW(bitmap, sizeof(section), &section), int(sizeof(section)));
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(section.dsBmih.biWidth, 7);
    EXPECT_EQ(section.dsBmih.biHeight, 5); // positive: rows bottom-up
    EXPECT_EQ(section.dsBmih.biCompression, DWORD(BI_RGB));

    // The first row in memory is the bottom row on screen.
    reinterpret_cast<uint32_t*>(bits)[0] = 0xFF123456;
    HDC dc = MRender::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // With 5 rows, memory row 0 is y = 4. GetPixel answers in COLORREF order, so the expected
    // value is built with RGB().
    EXPECT_EQ(GetPixel(dc, 0, 4), RGB(0x12, 0x34, 0x56));
    // The bitmap has to leave the DC before DeleteObject, which fails on a bitmap that is still
    // selected.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST(RenderBitmapTest, BitBltCopiesAndAppliesRasterOperations) {
    RenderSurface source(20, 20, 0xFF00FF00);
    source.SetPixel(3, 4, 0xFFFF0000);
    RenderSurface target(20, 20, 0xFFFFFFFF);
    // The source offset (1, 2) lands on (10, 10), so the red pixel at (3, 4) moves by 9 and 8 to
    // (12, 12). The copy covers 10 to 14 on both axes, which leaves 9 and 15 white.
    EXPECT_TRUE(MRender::BitBlt(target.Dc(), 10, 10, 5, 5, source.Dc(), 1, 2));
    EXPECT_EQ(RenderSurface::Rgb(target.Pixel(12, 12)), 0xFF0000u); // source (3, 4)
    EXPECT_EQ(RenderSurface::Rgb(target.Pixel(10, 10)), 0x00FF00u);
    EXPECT_EQ(target.Pixel(9, 10), 0xFFFFFFFFu);
    EXPECT_EQ(target.Pixel(15, 15), 0xFFFFFFFFu);

    // NOTSRCCOPY inverts the source, so green 00FF00 arrives as FF00FF. That tells a passed-on
    // raster operation from a plain copy.
    EXPECT_TRUE(MRender::BitBlt(target.Dc(), 0, 0, 5, 5, source.Dc(), 0, 0, NOTSRCCOPY));
    EXPECT_EQ(RenderSurface::Rgb(target.Pixel(2, 2)), 0xFF00FFu);

    HBITMAP compatible = MRender::CreateCompatibleBitmap(target.Dc(), 8, 6);
    ASSERT_TRUE(compatible);
    BITMAP described = {};
    GetObjectW(compatible, sizeof(described), &described);
    EXPECT_EQ(described.bmWidth, 8);
    EXPECT_EQ(described.bmHeight, 6);
    DeleteObject(compatible);
}

class BitmapFileTest : public testing::Test {
protected:
    // File names are appended directly, so the folder path has to end in a separator.
    std::wstring folder_ = TestEnvironment::MakeTempFolder(L"bitmap-file");
};

TEST_F(BitmapFileTest, SavesAnUncompressed24BitFileBottomUp) {
    RenderSurface surface(10, 10, 0xFF0000FF);
    surface.SetPixel(0, 0, 0xFFFF0000); // top-left red
    surface.SetPixel(9, 9, 0xFF00FF00); // bottom-right green
    // A bitmap can be selected into one DC at a time, and GetDIBits wants it in none, so the
    // surface gives it up while it is saved and takes it back afterwards.
    surface.Deselect();
    const std::wstring path = folder_ + L"frame.bmp";
    ASSERT_EQ(MRender::SaveBitmapToFile(surface.Bitmap(), path.c_str()), 1);
    surface.Reselect();

    std::vector<unsigned char> file = readFile(path);
    // Ten pixels take 30 bytes, and BMP rows are padded to a multiple of four, hence 32.
    ASSERT_EQ(file.size(), 374u); // 54 + 32 bytes per row × 10 rows
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(readAt<uint32_t>(file, 2), 374u);
    EXPECT_EQ(readAt<uint32_t>(file, 6), 0u);
    EXPECT_EQ(readAt<uint32_t>(file, 10), 54u);
    EXPECT_EQ(readAt<uint32_t>(file, 14), 40u);
    EXPECT_EQ(readAt<int32_t>(file, 18), 10);
    // A positive height marks the rows as stored bottom-up, which the pixel checks below confirm.
    EXPECT_EQ(readAt<int32_t>(file, 22), 10);
    EXPECT_EQ(readAt<uint16_t>(file, 26), 1);
    EXPECT_EQ(readAt<uint16_t>(file, 28), 24);
    EXPECT_EQ(readAt<uint32_t>(file, 30), 0u);
    EXPECT_EQ(readAt<uint32_t>(file, 34), 0u);

    auto pixel = [&](int x, int fileRow) { // blue, green, red
        // Skips the 54 header bytes, then whole padded rows, then 3 bytes per pixel: the last
        // pixel of file row 0 is at 54 + 27 = 81.
        size_t at = 54 + fileRow * 32 + x * 3;
        return std::vector<int>{file[at], file[at + 1], file[at + 2]};
    };
    EXPECT_EQ(pixel(0, 9), (std::vector<int>{0, 0, 255}));   // the top row is stored last
    EXPECT_EQ(pixel(9, 0), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(pixel(5, 5), (std::vector<int>{255, 0, 0}));

    // Saving again replaces the file.
    RenderSurface small(2, 2, 0xFFFFFFFF);
    small.Deselect();
    ASSERT_EQ(MRender::SaveBitmapToFile(small.Bitmap(), path.c_str()), 1);
    // Two pixels take 6 bytes, padded to 8, so the file is 70 bytes. Leftovers of the earlier 374
    // bytes would show as a larger size.
    EXPECT_EQ(readFile(path).size(), 54u + 8u * 2u);
}

TEST_F(BitmapFileTest, ReportsFilesItCouldNotWrite) {
    RenderSurface surface(4, 4);
    surface.Deselect();
    // The parent folders do not exist, and the save reports 0 without creating them.
    EXPECT_EQ(MRender::SaveBitmapToFile(surface.Bitmap(), (folder_ + L"no\\such\\folder\\x.bmp").c_str()), 0);
    EXPECT_EQ(MRender::SaveBitmapToFile(nullptr, (folder_ + L"none.bmp").c_str()), 0);
    // A null bitmap must not leave even an empty file behind.
    EXPECT_EQ(GetFileAttributesW((folder_ + L"none.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(RenderIconTest, LoadsTheIconTheShellShowsForAFile) {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    HICON icon = MRender::LoadIconFromFile((std::wstring(windows) + L"\\notepad.exe").c_str());
    ASSERT_TRUE(icon);
    ICONINFO info = {};
    // GetIconInfo succeeds for a real icon handle and hands over copies of its bitmaps, which the
    // caller has to delete separately from the icon.
    EXPECT_TRUE(GetIconInfo(icon, &info));
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyIcon(icon);

    // A missing file gives null, not a general-purpose icon.
    EXPECT_EQ(MRender::LoadIconFromFile((TestEnvironment::MakeTempFolder(L"icon") + L"missing.exe").c_str()), nullptr);
}

} // namespace
