#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Writes skin images for tests: PNG strips of equally wide frames drawn
// pixel by pixel and encoded with GDI+.
namespace SkinStripWriter {

// pixel (frame, x, y) gives the 0xAARRGGBB colour of each pixel of each frame.
using PixelSource = std::function<uint32_t(int frame, int x, int y)>;

// Saves a frames × frameWidth by frameHeight PNG at path; true when written.
bool WritePng(const std::wstring& path, int frames, int frameWidth, int frameHeight,
              const PixelSource& pixel);

// The same PNG as bytes (for resources); empty on failure.
std::vector<unsigned char> EncodePng(int frames, int frameWidth, int frameHeight,
                                     const PixelSource& pixel);

} // namespace SkinStripWriter
