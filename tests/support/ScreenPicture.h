#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What a window of another process shows on the screen, read once: its
// pixels (0x00RRGGBB, top row first, window-relative), with the few measures
// the end-to-end tests compare pictures by.
class ScreenPicture {
public:
    // Reads the window's rectangle from the screen (ScreenPixels::CaptureWindow).
    static ScreenPicture Of(HWND window);
    // An image file's pixels (a skin the window draws, for comparison);
    // empty when it cannot be read.
    static ScreenPicture FromFile(const std::wstring& path);

    bool Empty() const { return pixels_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    DWORD At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    // Brightness 0..255 (the mean of the three channels).
    int Brightness(int x, int y) const;
    double MeanBrightness(const RECT& rect) const;

    // Pixels of rect brighter than the threshold: text and marks drawn over
    // the dark window background.
    int Bright(const RECT& rect, int threshold) const;
    // Pixels of rect whose colour differs from the other picture's by more
    // than tolerance in some channel.
    int Differences(const ScreenPicture& other, const RECT& rect, int tolerance = 24) const;

    // Saves the picture in the test-shots folder beside the test programs as
    // "<name>.png"; the path written, empty when it could not be.
    std::wstring Save(const std::wstring& name) const;

private:
    bool inside(const RECT& rect) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<DWORD> pixels_;
};
