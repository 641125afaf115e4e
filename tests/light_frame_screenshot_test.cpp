// A picture for a person to look at: the lighting page's keyboard of the
// QK610 layout coloured by the worker's idle music frames, each key in the
// colour of the spectrum band its grid place names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientCapture.h"
#include "HidDeviceList.h"
#include "KeyboardCtrl.h"
#include "MainWindowRig.h"
#include "PngFile.h"
#include "SpectrumCanvas.h"
#include "WorkerProbe.h"

namespace {

// Four colour bands across the canvas, darker towards its top.
uint32_t BandColour(int row, int column) {
    static const uint32_t bands[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF};
    const uint32_t base = bands[column / 64];
    const int scale = 64 + row * 3;
    const uint32_t r = (base & 0xFF) * scale / 256;
    const uint32_t g = (base >> 8 & 0xFF) * scale / 256;
    const uint32_t b = (base >> 16 & 0xFF) * scale / 256;
    return r | g << 8 | b << 16;
}

std::wstring ShotFolder() {
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"test-shots\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

} // namespace

TEST(LightFrameScreenshotTest, MusicFramesColourTheKeysTheGridNames) {
    MainWindowRig rig;
    const std::string main = FakeHidBackend::MakePath(0xDEED, 0x0610, 0, 1);
    rig.keyboards->AddInterface(FakeHidBackend::VendorInterface(0xDEED, 0x0610, main));
    rig.keyboards->AddInterface(
        FakeHidBackend::VendorInterface(0xDEED, 0x0610, FakeHidBackend::MakePath(0xDEED, 0x0610, 3, 1)));
    KeyboardDlg* window = rig.Open();
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return window->audioLightStarted && window->commandQueue.IsEmpty(); }));
    MainWindowRig::Pump(300);

    // The lighting page's picture, then the first-family layout on it.
    auto* picture = dynamic_cast<Pelk::KeyboardCtrl*>(
        window->CreateControl(L"KeyboardCtrl", 72, CRect(0, 0, 10, 10), L"", 1, 1));
    ASSERT_NE(picture, nullptr);
    window->lightPicture = picture;
    window->SelectDeviceType(101);
    picture->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeMusic);
    const int rows = window->keyGrid.rows;
    const int columns = window->keyGrid.columns;
    ASSERT_GT(rows, 0);
    ASSERT_GT(columns, 0);
    // The bands as the lighting page sets them up for the grid.
    const int step = 62 / rows;
    for (int r = 0; r < rows; ++r) window->bandRows[r] = static_cast<int>(r * step + 2 + step * 0.5);
    for (int c = 0; c < columns; ++c) window->bandColumns[c] = c * (255 / columns);
    SpectrumCanvas* canvas = window->visualizer.frontCanvas.load();
    for (int row = 0; row < SpectrumCanvas::Rows; ++row)
        for (int column = 0; column < SpectrumCanvas::Columns; ++column)
            canvas->pixels[row * SpectrumCanvas::Columns + column] = BandColour(row, column);

    HidDeviceList::Instance().SetCurrentType(101);
    HidDeviceList::Instance().ForgetCurrentDevice();
    window->connectionMode = 0;
    window->lightModeAttributes = KeyboardDlg::kMusicLightAttribute;
    window->currentTab = KeyboardDlg::kLightingTab;

    auto painted = [&] {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const uint8_t code = window->keyGrid.cells[r][c];
                if (code == KeyGrid::kNoKey) continue;
                if (picture->GetKeyColor(code) != BandColour(window->bandRows[r], window->bandColumns[c])) return false;
            }
        return true;
    };
    ASSERT_TRUE(PumpUntilWhilePainting(painted));
    // Streamed too: the frame reports reached the keyboard.
    EXPECT_TRUE(PumpUntilWhilePainting([&] {
        return rig.keyboards->Reports(FakeHidBackend::ReportKind::Output).size() >= 7;
    }));
    window->currentTab = 0;
    PumpUntilWhilePainting([] { return false; }, 300);

    RECT client;
    GetClientRect(window->GetSafeHwnd(), &client);
    const std::vector<DWORD> pixels = CaptureClient(window->GetSafeHwnd());
    ASSERT_EQ(pixels.size(), static_cast<size_t>(client.right * client.bottom));
    EXPECT_TRUE(PngFile::Save(pixels, client.right, client.bottom, ShotFolder() + L"LightFrame.MusicBands.png"));
}
