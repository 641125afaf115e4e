#pragma once

#include <windows.h>

#include <cstdint>

// A 32-bit DIB section of known size in a memory DC of its own, for pixel
// tests: draw into Dc(), read back with Pixel (top-left origin, 0xAARRGGBB).
class RenderSurface {
public:
    RenderSurface(int width, int height, uint32_t fill = 0);
    ~RenderSurface();
    RenderSurface(const RenderSurface&) = delete;
    RenderSurface& operator=(const RenderSurface&) = delete;

    HDC& Dc() { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t argb);
    void Fill(uint32_t argb);
    // Takes the bitmap out of the DC (some calls want it unselected) and back.
    void Deselect();
    void Reselect();

    static int Alpha(uint32_t c) { return (c >> 24) & 0xFF; }
    static int Red(uint32_t c) { return (c >> 16) & 0xFF; }
    static int Green(uint32_t c) { return (c >> 8) & 0xFF; }
    static int Blue(uint32_t c) { return c & 0xFF; }
    static uint32_t Rgb(uint32_t c) { return c & 0x00FFFFFF; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* pixels_ = nullptr;
    int width_;
    int height_;
};
