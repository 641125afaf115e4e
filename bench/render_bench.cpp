// Times one full 1280 × 720 frame of 200 skinned state strips with their
// captions, as a window full of buttons is painted into its ARGB back
// buffer, beside one plain BitBlt of the same frame. The 10 ms multimedia
// tick asks for a frame well under that.
//
// Run by hand: wine build/bin/render_bench.exe [frames]
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MRender.h"

using Pelk::MRender;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kColumns = 10;
constexpr int kRows = 20; // 200 controls of 128 × 36
constexpr int kFrames = 4;
constexpr int kFrameWidth = 48;
constexpr int kFrameHeight = 30;
constexpr int kCorner = 8;

using Clock = std::chrono::steady_clock;

// A four-state button strip: rounded, bordered, shaded per state.
bool writeSkin(const std::wstring& path) {
    Gdiplus::Bitmap strip(kFrames * kFrameWidth, kFrameHeight, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&strip);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const Gdiplus::ARGB fills[kFrames] = {0xFF2D3340, 0xFF3C4556, 0xFF10A8FD, 0xFF555555};
    for (int i = 0; i < kFrames; ++i) {
        Gdiplus::LinearGradientBrush shade(Gdiplus::Point(0, 0), Gdiplus::Point(0, kFrameHeight),
                                           Gdiplus::Color(fills[i]), Gdiplus::Color(0xFF1A1D24));
        graphics.FillRectangle(&shade, i * kFrameWidth + 1, 1, kFrameWidth - 2, kFrameHeight - 2);
        MRender::DrawRoundRectange(graphics, float(i * kFrameWidth) + 0.5f, 0.5f, kFrameWidth - 1.0f,
                                   kFrameHeight - 1.0f, 4, 0xFF8899AA, 1, false, 0);
    }
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<unsigned char> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i) {
        if (std::wcscmp(codecs[i].MimeType, L"image/png") == 0)
            return strip.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    return false;
}

const wchar_t* captionFace() {
    for (const wchar_t* name : {L"SourceHanSansCN-Regular", L"Microsoft YaHei", L"Segoe UI", L"Liberation Sans",
                                L"DejaVu Sans", L"Arial"}) {
        Gdiplus::FontFamily family(name);
        if (family.GetLastStatus() == Gdiplus::Ok) return name;
    }
    return L"Arial";
}

// A memory DC holding a 32-bit back buffer, as the paint manager makes one.
struct BackBuffer {
    explicit BackBuffer(HDC reference) {
        dc = MRender::CreateCompatibleDC(reference);
        bitmap = MRender::CreateARGB32Bitmap(dc, kWidth, kHeight, &bits);
        previous = SelectObject(dc, bitmap);
    }
    ~BackBuffer() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    unsigned char* bits = nullptr;
};

class FramePainter {
public:
    FramePainter(Gdiplus::Image* skin, const wchar_t* face)
        : skin_(skin), family_(face), font_(&family_, 14, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel),
          brush_(Gdiplus::Color(0xFFE6E6E6)) {
        format_.SetAlignment(Gdiplus::StringAlignmentCenter);
        format_.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format_.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
        for (int i = 0; i < kColumns * kRows; ++i) {
            wchar_t caption[32];
            std::swprintf(caption, 32, L"Button %d", i + 1);
            captions_.emplace_back(caption);
        }
    }

    void Paint(Gdiplus::Graphics& graphics, bool strips, bool texts,
               Gdiplus::InterpolationMode interpolation = Gdiplus::InterpolationModeDefault) {
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        graphics.SetInterpolationMode(interpolation);
        for (int i = 0; i < kColumns * kRows; ++i) {
            const int column = i % kColumns, row = i / kColumns;
            const CRect cell(column * 128 + 2, row * 36 + 2, column * 128 + 126, row * 36 + 34);
            if (strips) {
                const int state = (column + row) % kFrames;
                MRender::DrawImageFrame(graphics, skin_, cell, state * kFrameWidth, 0, kFrameWidth, kFrameHeight,
                                        kCorner);
            }
            if (texts) {
                Gdiplus::RectF layout(float(cell.left), float(cell.top), float(cell.Width()), float(cell.Height()));
                graphics.DrawString(captions_[i].c_str(), int(captions_[i].size()), &font_, layout, &format_,
                                    &brush_);
            }
        }
    }

private:
    Gdiplus::Image* skin_;
    Gdiplus::FontFamily family_;
    Gdiplus::Font font_;
    Gdiplus::SolidBrush brush_;
    Gdiplus::StringFormat format_;
    std::vector<std::wstring> captions_;
};

// Milliseconds per run of work, after one run to warm caches up.
double timePerRun(int runs, const std::function<void()>& work) {
    work();
    Clock::time_point start = Clock::now();
    for (int i = 0; i < runs; ++i) work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

void clear(HDC dc) { MRender::FillSolidRect(dc, 0, 0, kWidth, kHeight, RGB(0x20, 0x22, 0x28)); }

} // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 30;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    int result = 1;
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::wstring skinPath = std::wstring(temp) + L"render_bench_skin.png";
        std::unique_ptr<Gdiplus::Image> skin;
        if (writeSkin(skinPath)) skin.reset(MRender::LoadImageFromFile(skinPath.c_str()));
        if (!skin) {
            std::fprintf(stderr, "could not make the skin image\n");
        } else {
            HDC screen = GetDC(nullptr);
            BackBuffer frame(screen), copy(screen);
            const wchar_t* face = captionFace();
            FramePainter painter(skin.get(), face);

            auto onDc = [&](bool strips, bool texts,
                            Gdiplus::InterpolationMode interpolation = Gdiplus::InterpolationModeDefault) {
                return [&, strips, texts, interpolation] {
                    clear(frame.dc);
                    Gdiplus::Graphics graphics(frame.dc);
                    painter.Paint(graphics, strips, texts, interpolation);
                    graphics.Flush(Gdiplus::FlushIntentionSync);
                };
            };
            // The same frame drawn by GDI+ straight into the DIB's pixels.
            auto onBits = [&] {
                clear(frame.dc);
                GdiFlush();
                Gdiplus::Bitmap bits(kWidth, kHeight, -kWidth * 4,
                                     PixelFormat32bppPARGB, frame.bits + (kHeight - 1) * kWidth * 4);
                Gdiplus::Graphics graphics(&bits);
                painter.Paint(graphics, true, true);
            };

            const double full = timePerRun(runs, onDc(true, true));
            const double strips = timePerRun(runs, onDc(true, false));
            const double texts = timePerRun(runs, onDc(false, true));
            const double direct = timePerRun(runs, onBits);
            const double nearest = timePerRun(runs, onDc(true, false, Gdiplus::InterpolationModeNearestNeighbor));
            // Controls keep their drawn states in memory images and, while
            // nothing changed, only copy them: 200 copies of cached cells.
            onDc(true, true)();
            MRender::BitBlt(copy.dc, 0, 0, kWidth, kHeight, frame.dc, 0, 0);
            const double cached = timePerRun(runs * 10, [&] {
                for (int i = 0; i < kColumns * kRows; ++i) {
                    const int x = (i % kColumns) * 128 + 2, y = (i / kColumns) * 36 + 2;
                    MRender::BitBlt(frame.dc, x, y, 124, 32, copy.dc, x, y);
                }
                GdiFlush();
            });
            const double blit = timePerRun(runs * 10, [&] {
                MRender::BitBlt(copy.dc, 0, 0, kWidth, kHeight, frame.dc, 0, 0);
                GdiFlush();
            });
            const double toScreen = timePerRun(runs * 10, [&] {
                MRender::BitBlt(screen, 0, 0, kWidth, kHeight, frame.dc, 0, 0);
                GdiFlush();
            });
            ReleaseDC(nullptr, screen);

            std::printf("1280 x 720 frame, 200 skinned strips (nine-grid, corner %d) with captions in \"%ls\", "
                        "%d runs each\n", kCorner, face, runs);
            std::printf("  full frame, GDI+ on the back buffer's DC : %8.3f ms\n", full);
            std::printf("    strips only                            : %8.3f ms\n", strips);
            std::printf("    captions only                          : %8.3f ms\n", texts);
            std::printf("    strips only, nearest-neighbour         : %8.3f ms\n", nearest);
            std::printf("  full frame, GDI+ on the DIB's own pixels : %8.3f ms\n", direct);
            std::printf("  frame from the controls' cached images   : %8.3f ms\n", cached);
            std::printf("  one plain BitBlt of the frame (to a DIB) : %8.3f ms\n", blit);
            std::printf("  one plain BitBlt of the frame (to screen): %8.3f ms\n", toScreen);
            std::printf("  full frame / BitBlt                      : %8.1f x\n", blit > 0 ? full / blit : 0.0);
            result = 0;
        }
        skin.reset(); // GDI+ holds the file open while the image lives
        DeleteFileW(skinPath.c_str());
    }
    Gdiplus::GdiplusShutdown(token);
    return result;
}
