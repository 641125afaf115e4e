// The worker's idle light frame, called directly: music colours through the
// band tables, screen colours by grid place, the grid read no further than
// 8 rows and 32 columns (30 for the screen), and the stream only in
// connection mode 0 when a visible colour was set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KeyboardCtrl.h"
#include "KeyboardReportRig.h"
#include "SpectrumCanvas.h"

namespace {

constexpr size_t kOutput = 65;

class LightFrameTest : public testing::Test {
protected:
    void SetUp() override {
        rig.ConnectFirstFamily();
        window = rig.Window();
        window->keyGrid.Clear();
    }

    // Paints the visualizer's finished canvas: every pixel 0x00BBGGRR with
    // red = column, green = row, blue 0x40.
    void PaintCanvas() {
        SpectrumCanvas* canvas = window->visualizer.frontCanvas.load();
        for (int row = 0; row < SpectrumCanvas::Rows; ++row)
            for (int column = 0; column < SpectrumCanvas::Columns; ++column)
                canvas->pixels[row * SpectrumCanvas::Columns + column] = 0x400000u | row << 8 | column;
    }

    std::vector<FakeHidBackend::Report> Streamed() const {
        std::vector<FakeHidBackend::Report> frames;
        for (const auto& report : rig.Outputs())
            if (report.bytes[1] == 0xF0 || report.bytes[1] == 0xF1) frames.push_back(report);
        return frames;
    }

    KeyboardReportRig rig;
    KeyboardDlg* window = nullptr;
};

} // namespace

TEST_F(LightFrameTest, MusicFramesSampleTheCanvasAtTheBandsOfEachGridPlace) {
    Pelk::KeyboardCtrl* picture = rig.AddLightPicture({0x04, 0x05, 0x06, 0x07});
    window->keyGrid.rows = 2;
    window->keyGrid.columns = 3;
    std::memset(window->keyGrid.cells, 0xFF, sizeof(window->keyGrid.cells));
    window->keyGrid.cells[0][0] = 0x04;
    window->keyGrid.cells[0][2] = 0x05;
    window->keyGrid.cells[1][1] = 0x06;
    window->bandRows[0] = 5;
    window->bandRows[1] = 40;
    window->bandColumns[0] = 0;
    window->bandColumns[1] = 100;
    window->bandColumns[2] = 200;
    window->lightModeAttributes = KeyboardDlg::kMusicLightAttribute;
    window->lightKeyIndexMap = {{0x04, 0}, {0x05, 1}, {0x06, 2}};
    PaintCanvas();

    window->RenderLightFrame();
    EXPECT_EQ(picture->GetKeyColor(0x04), 0x400500u);           // row 5, column 0
    EXPECT_EQ(picture->GetKeyColor(0x05), 0x4005C8u);           // row 5, column 200
    EXPECT_EQ(picture->GetKeyColor(0x06), 0x402864u);           // row 40, column 100
    EXPECT_EQ(picture->GetKeyColor(0x07), 0u);                  // not in the grid
    const auto frames = Streamed();
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(HexOf(frames[0].bytes), "00 F0 F4 01");
    EXPECT_EQ(HexOf(frames[1].bytes), HexOf(Hex("00 F1 3C 00 00 00 05 40 C8 05 40 64 28 40", kOutput)));
}

TEST_F(LightFrameTest, ScreenFramesTakeTheCellOfEachGridPlace) {
    Pelk::KeyboardCtrl* picture = rig.AddLightPicture({0x04, 0x05});
    window->keyGrid.rows = 3;
    window->keyGrid.columns = 5;
    std::memset(window->keyGrid.cells, 0xFF, sizeof(window->keyGrid.cells));
    window->keyGrid.cells[2][4] = 0x04;
    window->keyGrid.cells[0][1] = 0x05;
    window->screenLight.cells[ScreenLight::CellIndex(4, 2)] = 0x00112233;
    window->screenLight.cells[ScreenLight::CellIndex(1, 0)] = 0x00445566;
    window->lightModeAttributes = KeyboardDlg::kScreenLightAttribute;
    window->RenderLightFrame();
    EXPECT_EQ(picture->GetKeyColor(0x04), 0x00112233u);
    EXPECT_EQ(picture->GetKeyColor(0x05), 0x00445566u);
}

TEST_F(LightFrameTest, AGridClaimingNineRowsAndFortyColumnsIsReadNoFurtherThanItsCells) {
    // Key 9 would be read from the row count just after the cells, key 0x0A
    // from column 32 of row 0 (which is row 1's first cell), key 0x0B from a
    // screen column past the 30 the screen light has.
    Pelk::KeyboardCtrl* picture = rig.AddLightPicture({0x09, 0x0A, 0x0B, 0x0C});
    std::memset(window->keyGrid.cells, 0xFF, sizeof(window->keyGrid.cells));
    window->keyGrid.rows = 9;
    window->keyGrid.columns = 40;
    window->keyGrid.cells[1][0] = 0x0A;
    window->keyGrid.cells[0][30] = 0x0B;
    window->keyGrid.cells[0][29] = 0x0C;
    for (auto& cell : window->screenLight.cells) cell = 0x00ABCDEF;
    window->screenLight.cells[ScreenLight::CellIndex(0, 1)] = 0x00010101;
    window->lightModeAttributes = KeyboardDlg::kScreenLightAttribute;
    window->RenderLightFrame();
    EXPECT_EQ(picture->GetKeyColor(0x09), 0u);
    EXPECT_EQ(picture->GetKeyColor(0x0A), 0x00010101u); // its own place only
    EXPECT_EQ(picture->GetKeyColor(0x0B), 0u);
    EXPECT_EQ(picture->GetKeyColor(0x0C), 0x00ABCDEFu);

    // The music bands past the tables' ends are not read either.
    for (int& column : window->bandColumns) column = 300;
    window->bandColumns[29] = 7;
    PaintCanvas();
    picture->ResetAllItemsColor(0);
    window->lightModeAttributes = KeyboardDlg::kMusicLightAttribute;
    window->RenderLightFrame();
    EXPECT_EQ(picture->GetKeyColor(0x0C), 0x400007u | window->bandRows[0] << 8);
    EXPECT_EQ(picture->GetKeyColor(0x0A), 0u); // band column 300 names no canvas column
    EXPECT_EQ(picture->GetKeyColor(0x0B), 0u);
}

TEST_F(LightFrameTest, FramesStreamOnlyInConnectionModeZeroAndWithAVisibleColour) {
    Pelk::KeyboardCtrl* picture = rig.AddLightPicture({0x04});
    window->keyGrid.rows = 1;
    window->keyGrid.columns = 1;
    window->keyGrid.cells[0][0] = 0x04;
    window->lightModeAttributes = KeyboardDlg::kScreenLightAttribute;
    struct Case {
        const char* label;
        int connectionMode;
        uint32_t colour;
        size_t streamed;
    };
    const Case cases[] = {
        {"mode 0", 0, 0x00000002, 7},
        {"mode 1", 1, 0x00FFFFFF, 0},
        {"mode 2", 2, 0x00FFFFFF, 0},
        {"colour 1 is dark", 0, 0x00000001, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        KeyboardDlg::streamStarted = false;
        rig.rig.keyboards->ClearReports();
        window->connectionMode = c.connectionMode;
        window->screenLight.cells[0] = c.colour;
        window->RenderLightFrame();
        EXPECT_EQ(picture->GetKeyColor(0x04), c.colour);
        EXPECT_EQ(Streamed().size(), c.streamed);
    }
}

TEST_F(LightFrameTest, AnEmptyGridPaintsNothing) {
    Pelk::KeyboardCtrl* picture = rig.AddLightPicture({0x04});
    window->keyGrid.rows = 0;
    window->keyGrid.columns = 4;
    window->keyGrid.cells[0][0] = 0x04;
    window->screenLight.cells[0] = 0x00FFFFFF;
    window->lightModeAttributes = KeyboardDlg::kScreenLightAttribute;
    window->RenderLightFrame();
    EXPECT_EQ(picture->GetKeyColor(0x04), 0u);
    EXPECT_TRUE(rig.Outputs().empty());
}
