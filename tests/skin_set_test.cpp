// Every file of the skin table, as the build left it in the program folder:
// it exists, GDI+ decodes it, and its size and frames are the table's, so
// the controls that cut it into state frames find whole frames.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "Manager.h"
#include "SkinTable.h"

namespace {

// The 32-bit ARGB pixels of one frame of a bitmap.
std::vector<UINT32> FramePixels(Gdiplus::Bitmap& bitmap, int x, int y, int width, int height) {
    // The width is widened to size_t before the multiplication, so the pixel count is not worked
    // out in int.
    std::vector<UINT32> pixels(static_cast<size_t>(width) * height);
    Gdiplus::Rect area(x, y, width, height);
    Gdiplus::BitmapData data{};
    data.Width = width;
    data.Height = height;
    // The stride is in bytes, four for each pixel and no padding, so the rows follow one another
    // without gaps. A frame 14 wide takes 56 bytes a row. Two frames of the same size can then be
    // compared as plain vectors.
    data.Stride = width * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pixels.data();
    // ImageLockModeUserInputBuf makes GDI+ write into the vector set as Scan0 instead of a buffer
    // of its own. The vector must therefore live until UnlockBits. A failed lock gives an empty
    // vector, which the callers can tell from a frame.
    if (bitmap.LockBits(&area, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                        PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
        return {};
    }
    bitmap.UnlockBits(&data);
    return pixels;
}

bool AnyVisible(const std::vector<UINT32>& pixels) {
    // The top byte of an ARGB pixel is its alpha, so 0x00FFFFFF counts as clear although it has a
    // colour, and 0x01000000 counts as visible.
    return std::any_of(pixels.begin(), pixels.end(), [](UINT32 p) { return (p >> 24) != 0; });
}

std::string Narrow(const std::wstring& text) {
    // Each wide unit is cut to one char, which keeps ASCII text. The results go into failure
    // messages and nowhere else, so no path is opened with them.
    return std::string(text.begin(), text.end());
}

std::string TestName(const testing::TestParamInfo<SkinEntry>& info) {
    std::string name;
    // GoogleTest accepts letters, digits and underscores in a parameter's name, so
    // "icon\tab_home.png" becomes "icon_tab_home_png". The names must also be unique: two entries
    // that differ just in a replaced character would collide.
    for (wchar_t c : info.param.output) name += iswalnum(c) ? static_cast<char>(c) : '_';
    return name;
}

class SkinFile : public testing::TestWithParam<SkinEntry> {};

// A strip's frames side by side, or a grid's cells row by row: each frame
// shows something, and a state differs from the state before it.
void ExpectFramesDrawn(Gdiplus::Bitmap& bitmap, const SkinEntry& skin) {
    // Integer division rounds down: a grid 100 wide with 3 columns gets frames of 33, and the 1
    // pixel left over is checked after the loop. A strip has no such rest when its width passes
    // the check in ExpectStrip.
    const int frameWidth = skin.width / skin.columns;
    const int frameHeight = skin.height / skin.rows;
    std::vector<UINT32> previous;
    for (int row = 0; row < skin.rows; ++row) {
        for (int column = 0; column < skin.columns; ++column) {
            const auto pixels = FramePixels(bitmap, column * frameWidth, row * frameHeight,
                                             frameWidth, frameHeight);
            // A fatal assertion leaves this helper and not the test, so one unreadable frame ends
            // the frame checks for the file.
            ASSERT_FALSE(pixels.empty());
            EXPECT_TRUE(AnyVisible(pixels)) << "frame " << column << ", row " << row << " is clear";
            // A grid's columns may repeat one another; its rows are states.
            const bool isState = skin.grid ? column == 0 && row > 0 : column > 0;
            if (isState) {
                EXPECT_NE(previous, pixels) << "frame " << column << ", row " << row;
            }
            // In a grid just the first column is kept, so the comparison at the start of a row is
            // with the start of the row above. In a strip it is with the frame to the left.
            if (!skin.grid || column == 0) previous = pixels;
        }
    }
    if (skin.grid && skin.width % skin.columns != 0) {
        const int rest = skin.width - skin.columns * frameWidth;
        EXPECT_FALSE(AnyVisible(FramePixels(bitmap, skin.columns * frameWidth, 0, rest, skin.height)))
            << "the width left over by the grid carries pixels";
    }
}

void ExpectStrip(const SkinEntry& skin) {
    Gdiplus::Bitmap bitmap(skin.Path().c_str());
    // The Bitmap constructor reports a failed decode through its status alone, so the status has
    // to be read before the sizes mean anything.
    ASSERT_EQ(Gdiplus::Ok, bitmap.GetLastStatus());
    EXPECT_EQ(static_cast<UINT>(skin.width), bitmap.GetWidth());
    EXPECT_EQ(static_cast<UINT>(skin.height), bitmap.GetHeight());
    // A grid may leave some width over but its rows must fill the height exactly, while a strip
    // must divide evenly across its width. A strip 56 wide with 4 columns passes with frames of
    // 14; one 57 wide fails.
    if (skin.grid) {
        EXPECT_EQ(0, skin.height % skin.rows);
        EXPECT_GT(skin.width / skin.columns, 0);
    } else {
        EXPECT_EQ(0, skin.width % skin.columns) << "width " << skin.width << ", frames " << skin.columns;
    }
    ExpectFramesDrawn(bitmap, skin);
}

void ExpectGif(const SkinEntry& skin) {
    Gdiplus::Bitmap gif(skin.Path().c_str());
    ASSERT_EQ(Gdiplus::Ok, gif.GetLastStatus());
    EXPECT_EQ(static_cast<UINT>(skin.width), gif.GetWidth());
    EXPECT_EQ(static_cast<UINT>(skin.height), gif.GetHeight());
    ASSERT_GT(gif.GetFrameDimensionsCount(), 0u);
    GUID dimension = Gdiplus::FrameDimensionTime;
    // For a GIF the table's columns are its frames in time, not parts of its width. The GUID is a
    // local copy because the GDI+ calls take a pointer they may write through.
    ASSERT_EQ(static_cast<UINT>(skin.columns), gif.GetFrameCount(&dimension));
    std::vector<UINT32> previous;
    for (int frame = 0; frame < skin.columns; ++frame) {
        // The pixels read next are those of the active frame, so the selection has to come before
        // FramePixels.
        ASSERT_EQ(Gdiplus::Ok, gif.SelectActiveFrame(&dimension, frame));
        const auto pixels = FramePixels(gif, 0, 0, skin.width, skin.height);
        EXPECT_TRUE(AnyVisible(pixels)) << "frame " << frame;
        if (frame > 0) {
            EXPECT_NE(previous, pixels) << "frame " << frame << " repeats the one before";
        }
        previous = pixels;
    }
}

void ExpectIcon(const SkinEntry& skin) {
    Gdiplus::Bitmap decoded(skin.Path().c_str());
    EXPECT_EQ(Gdiplus::Ok, decoded.GetLastStatus());
    // The shell and the notification area pick the size they need.
    for (int size : {16, 24, 32, 48, 256}) {
        HICON icon = static_cast<HICON>(LoadImageW(nullptr, skin.Path().c_str(), IMAGE_ICON,
                                                   size, size, LR_LOADFROMFILE));
        ASSERT_NE(nullptr, icon) << size;
        ICONINFO info{};
        // GetIconInfo makes new bitmaps for the colour and the mask. They belong to the caller and
        // are deleted apart from the icon, or each size in the loop would leak two GDI objects.
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(size, colour.bmWidth);
        EXPECT_EQ(size, colour.bmHeight);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST_P(SkinFile, IsInTheProgramFolderAndCutsIntoItsFrames) {
    const SkinEntry& skin = GetParam();
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(skin.Path().c_str()))
        << Narrow(skin.Path()) << " is missing";
    if (skin.IsGif()) {
        ExpectGif(skin);
    } else if (skin.IsIcon()) {
        ExpectIcon(skin);
    } else {
        ExpectStrip(skin);
    }
}

// The table is read while GoogleTest registers its tests, before the first one runs, and each
// entry becomes a test of its own. Lines that cannot be read are not reported here but in
// EveryLineReadsAndNamesOneFile.
INSTANTIATE_TEST_SUITE_P(Table, SkinFile, testing::ValuesIn(SkinTable::Read()), TestName);

// The key-function chooser names its icons "icon//icon_pc.png" and the main
// window "icon\\tab_home.png": both spellings reach the same folder.
TEST(SkinTable, NamesWithDoubledOrBackSeparatorsLoad) {
    // The names are appended with nothing in between, so this path has to end with a separator.
    const std::wstring skins = Pelk::GetSkinPath().GetString();
    for (const wchar_t* name : {L"icon//icon_pc.png", L"icon//icon_web_search.png", L"icon\\tab_home.png",
                                L"loading\\loading.gif", L"logo\\logo.png"}) {
        Gdiplus::Bitmap image((skins + name).c_str());
        EXPECT_EQ(Gdiplus::Ok, image.GetLastStatus()) << Narrow(name);
    }
}

TEST(SkinTable, EveryLineReadsAndNamesOneFile) {
    std::vector<std::wstring> errors;
    const auto entries = SkinTable::Read(&errors);
    for (const auto& error : errors) ADD_FAILURE() << Narrow(error);
    EXPECT_FALSE(entries.empty());
    std::set<std::wstring> names;
    for (const auto& entry : entries) {
        // Windows file names ignore case by default, so "Icon.png" and "icon.png" would be one
        // file. Names are lowered before the set decides whether an entry is new.
        std::wstring lower = entry.output;
        for (wchar_t& c : lower) c = towlower(c);
        EXPECT_TRUE(names.insert(lower).second) << Narrow(entry.output) << " is listed twice";
    }
}

} // namespace
