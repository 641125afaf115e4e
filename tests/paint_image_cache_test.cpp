// A window's image cache and its fonts: skin strips by file and resource,
// the library's own resources, the shipped private font and text drawn with it.
#include <gtest/gtest.h>

#include <atomic>

#include "ImportPatch.h"
#include "LabelControl.h"
#include "Manager.h"
#include "PaintTestWindow.h"
#include "ScopedControlClass.h"
#include "TestSkins.h"

using Pelk::ImgResInfo;

// The strip is four blocks of 25 by 30 pixels, 100 wide in all, so four frames give a record 25
// wide. The name alone picks the record: asking again with another frame count returns the same
// pointer and leaves its width as first computed.
TEST(PaintImageCache, OneRecordPerNameWithTheFirstFrameCount) {
    Pelk::PaintManager manager;
    const std::wstring file = TestSkins::WriteStrip(L"cache", 25, 30, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    ASSERT_FALSE(file.empty());
    ImgResInfo* first = manager.AddImgResInfo(file.c_str(), 4);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(25, first->width);
    EXPECT_EQ(30, first->height);
    // Two frames would make the width 50 if this call measured the strip again.
    EXPECT_EQ(first, manager.AddImgResInfo(file.c_str(), 2));
    EXPECT_EQ(25, first->width);

    // Names are compared with case, while Windows opens the same file for either spelling, so this
    // call loads the strip a second time into its own record.
    std::wstring otherCase = file;
    otherCase.back() = L'G'; // ".pnG": the same file, another name
    ImgResInfo* second = manager.AddImgResInfo(otherCase.c_str(), 3);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(33, second->width); // 100 / 3

    // A count of 0 does no harm on a name already cached: the existing record comes back before
    // the count matters.
    ImgResInfo* oneFrame = manager.AddImgResInfo(otherCase.c_str(), 0);
    EXPECT_EQ(second, oneFrame);
    // Without this the next call would find the record made with four frames, and the zero count
    // would never be used to compute a width.
    manager.ClearImgResInfo();
    ImgResInfo* zeroFrames = manager.AddImgResInfo(file.c_str(), 0); // taken as one frame
    ASSERT_NE(nullptr, zeroFrames);
    EXPECT_EQ(100, zeroFrames->width);
    TestSkins::Remove(file);
}

// A failed load must leave nothing behind under the name, or the second request would keep
// returning null after the file is back.
TEST(PaintImageCache, MissingFileIsTriedAgainLater) {
    Pelk::PaintManager manager;
    const std::wstring file = TestSkins::WriteStrip(L"late", 10, 10, {0x123456});
    ASSERT_FALSE(file.empty());
    // The cache takes names relative to the skin folder, but MoveFileW needs the full path.
    const std::wstring path = std::wstring(Pelk::GetSkinPath().GetString()) + file;
    const std::wstring aside = path + L".aside";
    ASSERT_TRUE(MoveFileW(path.c_str(), aside.c_str()));
    EXPECT_EQ(nullptr, manager.AddImgResInfo(file.c_str(), 1));
    ASSERT_TRUE(MoveFileW(aside.c_str(), path.c_str()));
    ImgResInfo* record = manager.AddImgResInfo(file.c_str(), 1);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(file, std::wstring(record->name.GetString()));
    EXPECT_EQ(0u, record->resourceId);
    TestSkins::Remove(file);
}

TEST(PaintImageCache, LibraryResourcesHoldTheScrollBarStrips) {
    Pelk::PaintManager manager;
    ImgResInfo* horizontal = manager.AddImgResInfo(101, L"PNG", 4, 0);
    ImgResInfo* vertical = manager.AddImgResInfo(102, L"PNG", 4, 0);
    ASSERT_NE(nullptr, horizontal);
    ASSERT_NE(nullptr, vertical);
    // This is the width of the whole image, not of one frame as in the record's width field.
    EXPECT_EQ(22u, horizontal->image->GetWidth());
    EXPECT_EQ(20, horizontal->height);
    EXPECT_EQ(7, vertical->width); // 28 / 4
    EXPECT_EQ(239, vertical->height);
    EXPECT_EQ(101u, horizontal->resourceId);
    EXPECT_EQ(horizontal, manager.AddImgResInfo(101, L"PNG", 1, 0));
    // The test program has no such resource: the same id from the
    // application is a separate entry, and a missing one.
    EXPECT_EQ(nullptr, manager.AddImgResInfo(101, L"PNG", 4, 1));
}

TEST(PaintFonts, UnknownFaceIsNotStoredAndLibraryFontLoads) {
    Pelk::PaintManager manager;
    EXPECT_EQ(nullptr, manager.FindTempFont(L"No Such Face Anywhere"));
    // Asked twice because a first miss that stored an empty entry would only show on the second
    // lookup.
    EXPECT_EQ(nullptr, manager.FindTempFont(L"No Such Face Anywhere"));
    Gdiplus::FontFamily* builtIn = manager.AddTempFont(L"builtin", 106u);
    ASSERT_NE(nullptr, builtIn);
    wchar_t family[LF_FACESIZE] = {};
    builtIn->GetFamilyName(family);
    EXPECT_NE(nullptr, wcsstr(family, L"Open Sans")) << family;
    // The font is found under the name the caller gave it, not under the family name read from the
    // font data.
    EXPECT_EQ(builtIn, manager.FindTempFont(L"builtin"));
    EXPECT_EQ(nullptr, manager.AddTempFont(L"missing", 999u));
}

namespace {

std::atomic<int> g_collectionsDeleted{0};
using DeleteCollection = Gdiplus::GpStatus(WINGDIPAPI*)(Gdiplus::GpFontCollection**);
// Must be set before anything deletes a collection through the patched import, since
// CountingDelete calls it without a null check.
DeleteCollection g_deleteCollection = nullptr;

// Counts the call and passes it on, so the collection is really freed and the library sees the
// true status.
Gdiplus::GpStatus WINGDIPAPI CountingDelete(Gdiplus::GpFontCollection** collection) {
    ++g_collectionsDeleted;
    return g_deleteCollection(collection);
}

} // namespace

TEST(PaintFonts, PrivateCollectionLivesUntilTheFontsAreCleared) {
    // Declared before the manager, so it is destroyed after it and the manager's own cleanup still
    // runs with the patch object alive.
    ImportPatch deletes(L"Pelk.dll", "gdiplus.dll", "GdipDeletePrivateFontCollection",
                        reinterpret_cast<void*>(&CountingDelete));
    ASSERT_TRUE(deletes.IsActive());
    g_deleteCollection = reinterpret_cast<DeleteCollection>(deletes.Original());
    g_collectionsDeleted = 0;
    Pelk::PaintManager manager;
    Gdiplus::FontFamily* family = manager.AddTempFont(L"private", 106u);
    ASSERT_NE(nullptr, family);
    // The family's data belongs to its collection: it must still be there.
    EXPECT_EQ(0, g_collectionsDeleted.load());
    Gdiplus::Font font(family, 14, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    EXPECT_EQ(Gdiplus::Ok, font.GetLastStatus());
    manager.ClearTempFont();
    EXPECT_EQ(1, g_collectionsDeleted.load());
}

// The lookup name and the family name differ here, so the face is matched by the name it was
// registered under.
TEST(PaintFonts, WindowFindsTheShippedFontUnderTheLibraryFace) {
    PaintTestWindow window(50, 50);
    Gdiplus::FontFamily* family = window.Manager().FindTempFont(L"SourceHanSansCN-Regular");
    ASSERT_NE(nullptr, family) << "font\\SourceHanSansCN-Regular.otf beside the program";
    wchar_t name[LF_FACESIZE] = {};
    family->GetFamilyName(name);
    EXPECT_STREQ(L"Noto Sans CJK SC", name);
}

TEST(PaintFonts, TextIsDrawnWithTheShippedFont) {
    ScopedControlClass<LabelControl, Pelk::ConstructorForm::TitleVisible> text(L"MText");
    PaintTestWindow window(240, 60);
    auto* label = static_cast<LabelControl*>(
        window.Create(L"MText", 1, CRect(0, 0, 240, 60), L"Kestrel \x952E\x76D8"));
    ASSERT_NE(nullptr, label);
    label->SetFontWidth(28);
    label->SetAlignment(1);
    std::vector<DWORD> pixels;
    window.CaptureClient(pixels);
    // The ink counts below cannot tell which font drew the text, so this is checked first.
    ASSERT_TRUE(label->HadFont());
    // Dark ink on white in the left half (Latin) and in the right part (the
    // two Chinese characters), none at the edges.
    auto inkIn = [&](int left, int right) {
        int ink = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = left; x < right; ++x) {
                // Pixels are stored row by row, 240 to a row: x 5 in row 2 is index 485.
                const DWORD p = pixels[y * 240 + x];
                // All three channels must be below 100, so the paler grey of smoothed glyph edges,
                // such as 0x808080, is not counted.
                if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100) ++ink;
            }
        }
        return ink;
    };
    EXPECT_GT(inkIn(40, 130), 50);
    EXPECT_GT(inkIn(140, 210), 50);
    // Ink in the outer 15 columns on either side would mean the text ran to the edge or was not
    // centred.
    EXPECT_EQ(0, inkIn(0, 15));
    EXPECT_EQ(0, inkIn(225, 240));
}
