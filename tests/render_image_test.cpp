// Skin images: loading from files and resources, and nine-grid drawing of
// state-strip frames, checked pixel by pixel in a DIB section.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MRender.h"
#include "RenderSurface.h"
#include "SkinStripWriter.h"
#include "TestEnvironment.h"

using Pelk::MRender;

namespace {

// The nine pieces of a frame, numbered row by row: 0 1 2 / 3 4 5 / 6 7 8.
int regionOf(int x, int y, int width, int height, int left, int top, int right, int bottom) {
    int column = x < left ? 0 : (x >= width - right ? 2 : 1);
    int row = y < top ? 0 : (y >= height - bottom ? 2 : 1);
    return row * 3 + column;
}

// Opaque, and different for every frame and region.
uint32_t regionColor(int frame, int region) {
    // Red tells the frame and green the piece. Both stay within a byte: frame 3 gives 190 and
    // piece 8 gives 220.
    return 0xFF000000u | (uint32_t(40 + frame * 50) << 16) | (uint32_t(20 + region * 25) << 8) | 0x60u;
}

// Tests fill this by position, so the order left, top, right, bottom matters.
struct Margins {
    int left, top, right, bottom;
};

constexpr int kFrames = 4;
constexpr int kFrameSize = 20;

// The margins are painted into the strip as colour borders, so a test has to pass the same margins
// to the drawing call and to expectNineGrid. A failed write or load gives null, and the returned
// pointer owns the image.
std::unique_ptr<Gdiplus::Image> loadStrip(const std::wstring& path, Margins m) {
    bool written = SkinStripWriter::WritePng(path, kFrames, kFrameSize, kFrameSize, [m](int frame, int x, int y) {
        return regionColor(frame, regionOf(x, y, kFrameSize, kFrameSize, m.left, m.top, m.right, m.bottom));
    });
    if (!written) return nullptr;
    return std::unique_ptr<Gdiplus::Image>(MRender::LoadImageFromFile(path.c_str()));
}

class RenderImageTest : public testing::Test {
protected:
    std::wstring folder_ = TestEnvironment::MakeTempFolder(L"render-image");
};

// How far from its ends along a stretched axis a piece may blur into its
// neighbours: Wine's GDI+ filters across piece borders, whatever the wrap mode.
int blurReach(int dstLength, int srcLength) { return dstLength / srcLength + 2; }

bool nearStretchedEnd(int position, int start, int end, int reach) {
    // For a piece from 15 to 85 with reach 9 this is true for 15 to 23 and 76 to 84.
    return position < start + reach || position >= end - reach;
}

// Every pixel of dst lies in exactly one piece and must show the frame's
// colour of that piece: corners pixel for pixel at their own size, stretched
// pieces away from their stretched ends.
void expectNineGrid(const RenderSurface& surface, const CRect& dst, int frame, int srcSize, Margins m) {
    const int middleLeft = dst.left + m.left, middleRight = dst.right - m.right;
    const int middleTop = dst.top + m.top, middleBottom = dst.bottom - m.bottom;
    const int reachX = blurReach(middleRight - middleLeft, srcSize - m.left - m.right);
    const int reachY = blurReach(middleBottom - middleTop, srcSize - m.top - m.bottom);
    int mismatches = 0, checked = 0;
    for (int y = dst.top; y < dst.bottom; ++y) {
        for (int x = dst.left; x < dst.right; ++x) {
            bool middleColumn = x >= middleLeft && x < middleRight;
            bool middleRow = y >= middleTop && y < middleBottom;
            // Pixels are skipped along a stretched axis alone. A top edge piece is trimmed at its
            // left and right ends but checked over its full height, and corners are checked
            // completely.
            if (middleColumn && nearStretchedEnd(x, middleLeft, middleRight, reachX)) continue;
            if (middleRow && nearStretchedEnd(y, middleTop, middleBottom, reachY)) continue;
            ++checked;
            int region = regionOf(x - dst.left, y - dst.top, dst.Width(), dst.Height(), m.left, m.top,
                                  m.right, m.bottom);
            // The count goes up just for wrong pixels, because && stops at a match. The first five
            // are described and the rest are only counted, which keeps the output readable.
            if (surface.Pixel(x, y) != regionColor(frame, region) && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") region " << region << ": " << std::hex
                              << surface.Pixel(x, y) << " instead of " << regionColor(frame, region);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Guards against a reach so large that nearly everything is skipped and the test passes
    // without looking. An 80 x 44 target with margins of 5 checks 62 * 34 = 2108 pixels, well
    // above the required 1173.
    EXPECT_GT(checked, dst.Width() * dst.Height() / 3);
}

void expectUntouchedOutside(const RenderSurface& surface, const CRect& dst) {
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            // PtInRect leaves out the right and bottom edges, which matches the loops in
            // expectNineGrid, so each pixel belongs to one of the two checks.
            if (dst.PtInRect(POINT{x, y})) continue;
            ASSERT_EQ(surface.Pixel(x, y), 0u) << x << ", " << y;
        }
    }
}

TEST_F(RenderImageTest, LoadsPngFilesAndRefusesWhatIsNoImage) {
    auto image = loadStrip(folder_ + L"strip.png", {5, 5, 5, 5});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), UINT(kFrames * kFrameSize));
    EXPECT_EQ(image->GetHeight(), UINT(kFrameSize));

    EXPECT_EQ(MRender::LoadImageFromFile((folder_ + L"missing.png").c_str()), nullptr);
    HANDLE text = CreateFileW((folder_ + L"note.png").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // The name ends in .png but the content is text, so the content must decide. The loader has to
    // answer null, not an image object in an error state.
    WriteFile(text, "not a picture", 13, &written, nullptr);
    CloseHandle(text);
    EXPECT_EQ(MRender::LoadImageFromFile((folder_ + L"note.png").c_str()), nullptr);
    EXPECT_EQ(MRender::LoadImageFromFile(L""), nullptr);
}

TEST_F(RenderImageTest, NineGridPicksTheStripFrameAndKeepsItsCorners) {
    const Margins corner5{5, 5, 5, 5};
    auto image = loadStrip(folder_ + L"strip.png", corner5);
    ASSERT_TRUE(image);
    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE(frame);
        RenderSurface surface(100, 60);
        Gdiplus::Graphics graphics(surface.Dc());
        const CRect dst(10, 8, 90, 52); // stretched 4 × wide, 2.2 × high
        // Frames lie side by side, so frame 2 starts at source x = 40. The single margin of 5
        // applies to all four sides.
        MRender::DrawImageFrame(graphics, image.get(), dst, frame * kFrameSize, 0, kFrameSize, kFrameSize, 5);
        // GDI+ may hold drawing back, so it has to be flushed before the surface's pixels are read
        // directly.
        graphics.Flush();
        expectNineGrid(surface, dst, frame, kFrameSize, corner5);
        expectUntouchedOutside(surface, dst);
    }
}

TEST_F(RenderImageTest, NineGridWithFourMarginsSizesEachColumnAndRow) {
    // Four different margins reveal any two that are swapped. They leave a middle of 12 x 13 in
    // the source, stretched to 102 x 51.
    const Margins margins{2, 3, 6, 4};
    auto image = loadStrip(folder_ + L"margins.png", margins);
    ASSERT_TRUE(image);
    RenderSurface surface(120, 70);
    Gdiplus::Graphics graphics(surface.Dc());
    const CRect dst(5, 6, 115, 64);
    MRender::DrawImageFrameMID(graphics, image.get(), dst, 1 * kFrameSize, 0, kFrameSize, kFrameSize,
                               margins.left, margins.top, margins.right, margins.bottom);
    graphics.Flush();
    expectNineGrid(surface, dst, 1, kFrameSize, margins);
    expectUntouchedOutside(surface, dst);
}

TEST_F(RenderImageTest, NineGridWithoutImageDrawsNothing) {
    RenderSurface surface(30, 30);
    Gdiplus::Graphics graphics(surface.Dc());
    // A null image must be accepted and leave the surface at its initial zero pixels.
    MRender::DrawImageFrame(graphics, nullptr, CRect(0, 0, 30, 30), 0, 0, 10, 10, 3);
    graphics.Flush();
    EXPECT_EQ(surface.Pixel(15, 15), 0u);
    EXPECT_EQ(surface.Pixel(0, 0), 0u);
}

// A copy of this test program with one PNG resource added, loaded as data.
class ResourceModule {
public:
    // Each failed step returns early and leaves the module handle null, so a test has to check
    // Handle() before using it.
    ResourceModule(const std::wstring& folder, UINT id, const std::vector<unsigned char>& png) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        path_ = folder + L"resources.exe";
        if (!CopyFileW(self, path_.c_str(), FALSE)) return;
        // FALSE keeps the resources the copy already has and adds to them.
        HANDLE update = BeginUpdateResourceW(path_.c_str(), FALSE);
        if (!update) return;
        // Lookups must use the same type name and number. The cast is needed because the function
        // takes a non-const pointer, though it only reads the data.
        UpdateResourceW(update, L"PNG", MAKEINTRESOURCEW(id), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                        const_cast<unsigned char*>(png.data()), static_cast<DWORD>(png.size()));
        // The new resource is written to the file here, and FALSE means the changes are not
        // discarded. The module has to be loaded after this, or it would lack the PNG.
        if (!EndUpdateResourceW(update, FALSE)) return;
        module_ = LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~ResourceModule() {
        if (module_) FreeLibrary(module_);
    }
    // The handle stays owned by this object and is valid while it lives, so the object has to
    // outlive whatever reads from the module.
    HMODULE Handle() const { return module_; }

private:
    std::wstring path_;
    HMODULE module_ = nullptr;
};

TEST_F(RenderImageTest, LoadsPngResourcesByTheLowSixteenBitsOfTheId) {
    auto solid = [](int, int, int) { return 0xFF3366CCu; };
    // Two frames of 6 x 5 make one picture of 12 x 5, the size checked below.
    ResourceModule resources(folder_, 77, SkinStripWriter::EncodePng(2, 6, 5, solid));
    ASSERT_TRUE(resources.Handle());

    // Both numbers have 77 in their low 16 bits; the higher bits of the second must be ignored.
    for (UINT id : {77u, 77u | 0x30000u}) {
        std::unique_ptr<Gdiplus::Image> image(MRender::LoadImageFromIDResource(id, L"PNG", resources.Handle()));
        ASSERT_TRUE(image) << id;
        EXPECT_EQ(image->GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(image->GetWidth(), 12u);
        EXPECT_EQ(image->GetHeight(), 5u);
        // The bytes stay readable for as long as the image lives.
        RenderSurface surface(12, 5);
        Gdiplus::Graphics graphics(surface.Dc());
        graphics.DrawImage(image.get(), 0, 0, 12, 5);
        graphics.Flush();
        EXPECT_EQ(surface.Pixel(6, 2), 0xFF3366CCu);
    }
    // A wrong number and a wrong type each give null, so both parts of the lookup count.
    EXPECT_EQ(MRender::LoadImageFromIDResource(78, L"PNG", resources.Handle()), nullptr);
    EXPECT_EQ(MRender::LoadImageFromIDResource(77, L"JPG", resources.Handle()), nullptr);
}

} // namespace
