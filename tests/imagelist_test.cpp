// The image list: records by position and id, insertion rules, and drawing
// a strip's frames into a DIB section.
#include <gtest/gtest.h>

#include "MImageList.h"
#include "RenderSurface.h"
#include "SkinStripWriter.h"
#include "TestEnvironment.h"

using Pelk::MImageList;

namespace {

// Frame f of every strip is a solid colour of its own.
uint32_t frameColor(int frame) { return 0xFF000000u | uint32_t(0x30 + frame * 0x30) << 16 | 0x2080u; }

// Writes two PNG files for each test: a strip of four 10 x 8 frames, 40 pixels wide in total, and
// a single 16 x 16 image. Red rises by 0x30 per frame, so frame 0 is 0xFF302080 and frame 1 is
// 0xFF602080, and one pixel tells which frame was drawn.
class ImageListTest : public testing::Test {
protected:
    void SetUp() override {
        auto solidFrames = [](int frame, int, int) { return frameColor(frame); };
        ASSERT_TRUE(SkinStripWriter::WritePng(strip_, 4, 10, 8, solidFrames));
        ASSERT_TRUE(SkinStripWriter::WritePng(single_, 1, 16, 16, solidFrames));
    }

    // Selects the DrawItemIcon overload without a frame. It lies far from the -2 that is tested as
    // a real frame argument.
    static constexpr int kNoFrame = -1000;

    // The colour at the centre of rect after drawing into a fresh surface.
    uint32_t drawn(MImageList& list, int index, int frame = kNoFrame) {
        // The new surface reads 0 everywhere, so a result of 0 means nothing was drawn. The
        // rectangle spans 5..25 by 5..21, which puts its centre at (15, 13).
        RenderSurface surface(40, 40);
        Gdiplus::Graphics graphics(surface.Dc());
        const CRect rect(5, 5, 25, 21);
        if (frame == kNoFrame)
            list.DrawItemIcon(graphics, rect, index);
        else
            list.DrawItemIcon(graphics, rect, index, frame);
        // GDI+ may hold back drawing, so it is flushed before the pixels are read directly.
        graphics.Flush();
        EXPECT_EQ(surface.Pixel(30, 30), 0u) << "drawn outside its rectangle";
        return surface.Pixel(15, 13);
    }

    // Must stay ahead of the two paths, which are built from it in declaration order.
    std::wstring folder_ = TestEnvironment::MakeTempFolder(L"image-list");
    std::wstring strip_ = folder_ + L"strip.png";
    std::wstring single_ = folder_ + L"single.png";
};

TEST_F(ImageListTest, AddedImagesKeepTheirSizesIdsAndPaths) {
    MImageList list;
    EXPECT_EQ(list.AddImage(strip_.c_str(), 7, 4), 0);
    EXPECT_EQ(list.AddImage(single_.c_str(), 9, 1), 1);
    EXPECT_EQ(list.GetImageCount(), 2);

    Pelk::_M_IAMGELIST* strip = list.GetItemImageData(0);
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->image);
    EXPECT_EQ(strip->frameWidth, 10);
    EXPECT_EQ(strip->height, 8);
    EXPECT_EQ(strip->frameCount, 4);
    EXPECT_EQ(strip->id, 7);
    EXPECT_STREQ(strip->path, strip_.c_str());
    EXPECT_EQ(list.GetImageDataByID(9), list.GetItemImageData(1));
    EXPECT_STREQ(list.GetImagePath(1), single_.c_str());
    EXPECT_STREQ(list.GetImagePathByID(7), strip_.c_str());

    // Unknown positions and ids give a null record, but the path lookups give an empty string, so
    // their result can be used without a null check.
    EXPECT_EQ(list.GetItemImageData(2), nullptr);
    EXPECT_EQ(list.GetItemImageData(-1), nullptr);
    EXPECT_EQ(list.GetImageDataByID(8), nullptr);
    EXPECT_STREQ(list.GetImagePath(5), L"");
    EXPECT_STREQ(list.GetImagePathByID(8), L"");
}

// The record keeps its position, id and path even without an image, so later images do not shift.
// A null path is different: it is refused with -1 and adds nothing.
TEST_F(ImageListTest, AFileThatDoesNotLoadStillGetsARecordThatDrawsNothing) {
    MImageList list;
    std::wstring missing = folder_ + L"missing.png";
    EXPECT_EQ(list.AddImage(missing.c_str(), 1, 4), 0);
    EXPECT_EQ(list.GetImageCount(), 1);
    Pelk::_M_IAMGELIST* record = list.GetItemImageData(0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->image, nullptr);
    EXPECT_EQ(record->frameWidth, 0);
    EXPECT_EQ(record->height, 0);
    EXPECT_STREQ(list.GetImagePath(0), missing.c_str());
    EXPECT_EQ(drawn(list, 0), 0u);

    EXPECT_EQ(list.AddImage(nullptr, 2, 1), -1);
    EXPECT_EQ(list.GetImageCount(), 1);
}

// Valid positions run from 0 to count - 1, and -1 appends. The count itself is refused, so with
// three records position 3 fails but succeeds once there are four.
TEST_F(ImageListTest, InsertionTakesAnExistingPositionOrMinusOne) {
    MImageList list;
    EXPECT_EQ(list.InsertImage(0, strip_.c_str(), 1, 4), -1); // an empty list takes only -1
    EXPECT_EQ(list.GetImageCount(), 0);
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(list.InsertImage(-1, strip_.c_str(), id, 4), id - 1);

    EXPECT_EQ(list.InsertImage(3, strip_.c_str(), 9, 4), -1);
    EXPECT_EQ(list.InsertImage(-2, strip_.c_str(), 9, 4), -1);
    EXPECT_EQ(list.InsertImage(0, single_.c_str(), 4, 1), 0);
    EXPECT_EQ(list.GetImageCount(), 4);
    EXPECT_EQ(list.GetItemImageData(0)->id, 4);
    EXPECT_EQ(list.GetItemImageData(1)->id, 1); // the former first moved back
    // The ids were 4, 1, 2, 3; inserting 5 at position 3 makes them 4, 1, 2, 5, 3, which puts id 3
    // at position 4.
    EXPECT_EQ(list.InsertImage(3, single_.c_str(), 5, 1), 3);
    EXPECT_EQ(list.GetItemImageData(4)->id, 3);
}

// Ids need not be unique. A lookup by id returns the record nearest the front, so inserting ahead
// of a duplicate changes what it finds.
TEST_F(ImageListTest, SharedIdsFindTheFrontRecord) {
    MImageList list;
    list.AddImage(strip_.c_str(), 5, 4);
    list.AddImage(single_.c_str(), 5, 1);
    EXPECT_EQ(list.GetImageDataByID(5), list.GetItemImageData(0));
    EXPECT_STREQ(list.GetImagePathByID(5), strip_.c_str());
}

TEST_F(ImageListTest, DrawsTheChosenFrameLimitedToTheStrip) {
    MImageList list;
    list.AddImage(strip_.c_str(), 1, 4);
    // Pairs a requested frame with the one expected on screen. With four frames the range is 0..3,
    // so 7 is drawn as 3 and -2 as 0.
    struct Case {
        int frame, shown;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {-2, 0}};
    for (const Case& c : cases) EXPECT_EQ(drawn(list, 0, c.frame), frameColor(c.shown)) << c.frame;
    EXPECT_EQ(drawn(list, 0), frameColor(0));
    // A bad position, unlike a bad frame, is not limited to the nearest valid one and draws
    // nothing.
    EXPECT_EQ(drawn(list, 1), 0u);
    EXPECT_EQ(drawn(list, -1), 0u);
}

TEST_F(ImageListTest, AFrameCountBelowOneCountsAsOneFrame) {
    MImageList list;
    list.AddImage(strip_.c_str(), 1, 0);
    Pelk::_M_IAMGELIST* record = list.GetItemImageData(0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->frameCount, 1);
    // The frame width is the image width divided by the count, so with one frame it is the strip's
    // full 4 * 10 = 40 pixels.
    EXPECT_EQ(record->frameWidth, 40);
}

// The size is independent of the images: it starts at 0 x 0 and can be set while the list is
// empty.
TEST_F(ImageListTest, DrawSizeIsKeptForTheListControls) {
    MImageList list;
    EXPECT_EQ(list.GetIconSize(), CSize(0, 0));
    EXPECT_EQ(list.SetDrawImgSize(24, 18), 1);
    EXPECT_EQ(list.GetIconSize(), CSize(24, 18));
}

TEST_F(ImageListTest, DeletingAllImagesEmptiesTheList) {
    MImageList list;
    list.AddImage(strip_.c_str(), 1, 4);
    list.AddImage(single_.c_str(), 2, 1);
    EXPECT_EQ(list.DelAllImages(), 1);
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_EQ(list.GetItemImageData(0), nullptr);
    // Positions start again at 0 after the list was emptied, and the list remains usable.
    EXPECT_EQ(list.AddImage(single_.c_str(), 3, 1), 0);
}

} // namespace
