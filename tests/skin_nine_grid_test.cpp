// The skins that controls stretch as nine-grids, each frame drawn at three
// times its size in a real window: the corners must come out exactly as
// drawn (only the edges and the middle stretch), so rounded corners and
// outlines stay crisp at any control size. The window is saved as
// skin_nine_grid.png beside the test programs for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MControlFont.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintTestWindow.h"
#include "PngFile.h"
#include "ScopedControlClass.h"

namespace {

constexpr COLORREF kWindowColour = RGB(0x10, 0x12, 0x17);
constexpr int kScale = 3;

// A skin as a control stretches it: its frames and the margins it keeps.
struct NineGrid {
    const wchar_t* file;
    int frames;
    int left, top, right, bottom;
};

// The corners the controls give these skins (the smaller one where two
// controls draw the same skin with different corners is the one that
// shows more of the stretched edge).
const NineGrid kNineGrids[] = {
    {L"img_tip_bk.png", 1, 6, 6, 6, 6},           // balloon and key tip
    {L"bk_prompt.png", 1, 30, 30, 30, 30},        // message box
    {L"btn_apply.png", 4, 8, 8, 8, 8},            // push button, message box buttons
    {L"img_edit.png", 4, 4, 4, 4, 4},             // edit field
    {L"img_combobox.png", 4, 10, 10, 36, 10},     // combo box
    {L"img_customkey.png", 4, 8, 8, 8, 8},        // wide keys of the key-function chooser
    {L"img_device_state.png", 2, 12, 12, 12, 12}, // device list rows
};

// One frame of a skin stretched over the control as a nine-grid, on the
// window's colour.
class NineGridPicture : public Pelk::MControlFont {
public:
    NineGridPicture(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
        : MControlFont(parent, id, rect, nullptr, visible, enabled, 1) {}

    void Show(const NineGrid& grid, int frame) {
        m_grid = grid;
        m_frame = frame;
    }

    void DrawControl(HDC& hdc, CRect) override {
        const int width = m_rect.Width();
        const int height = m_rect.Height();
        if (!m_update) {
            UpdateMemDC(hdc, width, height);
            Gdiplus::Graphics graphics(m_memDC);
            graphics.Clear(Gdiplus::Color(255, GetRValue(kWindowColour), GetGValue(kWindowColour),
                                          GetBValue(kWindowColour)));
            if (m_image) {
                Pelk::MRender::DrawImageFrameMID(graphics, m_image, CRect(0, 0, width, height),
                                                 m_frame * m_imageWidth, 0, m_imageWidth, m_imageHeight,
                                                 m_grid.left, m_grid.top, m_grid.right, m_grid.bottom);
            }
        }
        BitBlt(hdc, m_rect.left, m_rect.top, width, height, m_memDC, 0, 0, SRCCOPY);
    }

private:
    NineGrid m_grid{};
    int m_frame = 0;
};

struct Placed {
    const NineGrid* grid;
    int frame;
    CRect rect;
};

// The frame's pixel (x, y) as the window shows it: over the window colour.
DWORD Composed(Gdiplus::Bitmap& skin, int x, int y) {
    Gdiplus::Color c;
    skin.GetPixel(x, y, &c);
    const int a = c.GetA();
    auto over = [a](int top, int under) { return (top * a + under * (255 - a) + 127) / 255; };
    return (over(c.GetR(), GetRValue(kWindowColour)) << 16) | (over(c.GetG(), GetGValue(kWindowColour)) << 8) |
           over(c.GetB(), GetBValue(kWindowColour));
}

int Difference(DWORD a, DWORD b) {
    int most = 0;
    for (int shift : {0, 8, 16}) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return most;
}

TEST(SkinNineGrid, CornersStayCrispAtThreeTimesTheSize) {
    ScopedControlClass<NineGridPicture, Pelk::ConstructorForm::VisibleEnabled> pictures(L"MPicture");
    const std::wstring skins = Pelk::GetSkinPath().GetString();

    // Lay the frames out in rows, each at three times its size.
    std::vector<Placed> placed;
    const int gap = 12, rowWidth = 1000;
    int x = gap, y = gap, rowHeight = 0;
    for (const NineGrid& grid : kNineGrids) {
        Gdiplus::Bitmap skin((skins + grid.file).c_str());
        ASSERT_EQ(Gdiplus::Ok, skin.GetLastStatus()) << "cannot load a skin";
        const int width = static_cast<int>(skin.GetWidth()) / grid.frames * kScale;
        const int height = static_cast<int>(skin.GetHeight()) * kScale;
        for (int frame = 0; frame < grid.frames; ++frame) {
            if (x + width + gap > rowWidth) {
                x = gap;
                y += rowHeight + gap;
                rowHeight = 0;
            }
            placed.push_back({&grid, frame, CRect(x, y, x + width, y + height)});
            x += width + gap;
            rowHeight = std::max(rowHeight, height);
        }
    }
    const int windowHeight = y + rowHeight + gap;

    PaintTestWindow window(rowWidth, windowHeight, false, 20, 20);
    window.Manager().SetBackColor(kWindowColour, kWindowColour);
    for (size_t i = 0; i < placed.size(); ++i) {
        auto* picture = static_cast<NineGridPicture*>(
            window.Create(L"MPicture", static_cast<UINT>(100 + i), placed[i].rect));
        ASSERT_NE(nullptr, picture);
        ASSERT_TRUE(picture->SetImage(placed[i].grid->file, placed[i].grid->frames));
        picture->Show(*placed[i].grid, placed[i].frame);
    }
    InvalidateRect(window.Handle(), nullptr, FALSE);
    std::vector<DWORD> shown;
    window.CaptureClient(shown);
    EXPECT_TRUE(PngFile::Save(shown, rowWidth, windowHeight, L"skin_nine_grid.png"));

    // Every pixel of the four corner blocks equals the skin's own pixel.
    for (const Placed& p : placed) {
        const NineGrid& g = *p.grid;
        Gdiplus::Bitmap skin((skins + g.file).c_str());
        const int frameWidth = static_cast<int>(skin.GetWidth()) / g.frames;
        const int frameHeight = static_cast<int>(skin.GetHeight());
        const int sourceX = p.frame * frameWidth;
        int worst = 0;
        for (int cy = 0; cy < frameHeight; ++cy) {
            const bool topRow = cy < g.top, bottomRow = cy >= frameHeight - g.bottom;
            if (!topRow && !bottomRow) continue;
            for (int cx = 0; cx < frameWidth; ++cx) {
                const bool leftColumn = cx < g.left, rightColumn = cx >= frameWidth - g.right;
                if (!leftColumn && !rightColumn) continue;
                const int dx = leftColumn ? cx : p.rect.Width() - (frameWidth - cx);
                const int dy = topRow ? cy : p.rect.Height() - (frameHeight - cy);
                const DWORD seen = shown[static_cast<size_t>(p.rect.top + dy) * rowWidth + p.rect.left + dx] & 0xFFFFFF;
                worst = std::max(worst, Difference(seen, Composed(skin, sourceX + cx, cy)));
            }
        }
        const std::string name(g.file, g.file + wcslen(g.file));
        EXPECT_LE(worst, 3) << name << " frame " << p.frame
                            << ": its corners drawn three times larger differ from the skin";

        // Where a corner meets its stretched edge there is no seam: the
        // first stretched column (row) looks like the one after it.
        auto at = [&](int x, int y) { return shown[static_cast<size_t>(p.rect.top + y) * rowWidth + p.rect.left + x]; };
        int seam = 0;
        for (int y = g.top + 1; y < p.rect.Height() - g.bottom - 1; ++y) {
            seam = std::max(seam, Difference(at(g.left, y), at(g.left + 1, y)));
            seam = std::max(seam, Difference(at(p.rect.Width() - g.right - 1, y), at(p.rect.Width() - g.right - 2, y)));
        }
        for (int x = g.left + 1; x < p.rect.Width() - g.right - 1; ++x) {
            seam = std::max(seam, Difference(at(x, g.top), at(x, g.top + 1)));
            seam = std::max(seam, Difference(at(x, p.rect.Height() - g.bottom - 1), at(x, p.rect.Height() - g.bottom - 2)));
        }
        EXPECT_LE(seam, 6) << name << " frame " << p.frame << ": a seam where a corner meets its edge";
    }
}

} // namespace
