#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CRect.h"
#include "LayoutKeyTable.h"
#include "MDialog.h"
#include "RenderSurface.h"

namespace Pelk {
class KeyboardCtrl;
}

// A keyboard picture on a hidden library dialog, drawn straight into a
// surface the test owns, as the window's paint draws it into its back
// buffer: what lies beneath is filled first, then the picture draws itself
// over it (re-rendering when a repaint request marked it stale). For tests
// that compare what the picture shows, pixel by pixel, with what another
// picture or a reference image shows.
class KeyboardRender : public Pelk::MDialog {
public:
    // Large enough for the full-size picture and a margin around it.
    static constexpr int kSurfaceWidth = 960;
    static constexpr int kSurfaceHeight = 320;

    explicit KeyboardRender(CRect control, int width = kSurfaceWidth, int height = kSurfaceHeight);
    ~KeyboardRender() override;
    KeyboardRender(const KeyboardRender&) = delete;
    KeyboardRender& operator=(const KeyboardRender&) = delete;

    Pelk::KeyboardCtrl* Keyboard() const { return m_keyboard; }
    int Width() const { return m_surface.Width(); }
    int Height() const { return m_surface.Height(); }
    Pelk::PaintManager& Manager() { return m_paintManager; }

    // Empties the picture and fills it from the layout, as the program does.
    void Fill(const LayoutKeyTable& table);
    // What the window holds beneath the picture (0xAARRGGBB).
    void SetBackground(uint32_t argb) { m_background = argb; }
    // Fills the background and draws the picture: 0xAARRGGBB, top row first.
    std::vector<uint32_t> Draw();

private:
    Pelk::KeyboardCtrl* m_keyboard = nullptr;
    RenderSurface m_surface;
    uint32_t m_background = 0xFF16191E;
};

// How two pictures of the same size differ.
struct PixelDifference {
    int largest = 0;      // the largest difference of one channel
    int over = 0;         // pixels with a channel more than the tolerance apart
    int firstX = -1;      // the first such pixel
    int firstY = -1;
    uint32_t expected = 0;
    uint32_t actual = 0;
    bool sizeDiffers = false;

    static PixelDifference Of(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual,
                              int width, int tolerance);
    std::string Describe() const;
};

// 32-bit ARGB PNG files of a surface's pixels.
namespace ReferenceImage {
bool Save(const std::vector<uint32_t>& pixels, int width, int height, const std::wstring& path);
// Empty when the file does not load or has another size.
std::vector<uint32_t> Load(const std::wstring& path, int width, int height);
} // namespace ReferenceImage
