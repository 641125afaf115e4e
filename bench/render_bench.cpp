// Times one full 1280 × 720 frame of 200 skinned state strips with their
// captions, as a window full of buttons is painted into its ARGB back
// buffer, beside one plain BitBlt of the same frame. The 10 ms multimedia
// tick asks for a frame well under that. Then Pelk's own paint path on a
// real window: OnPaint with 300 controls that keep their states in cached
// images, the first paint, a paint with every cache valid and one
// control's repaint, each beside one BitBlt of the same area.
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

#include "MControl.h"
#include "MObject.h"
#include "MRender.h"
#include "PaintManager.h"

using Pelk::MRender;

namespace {

// The grid must fill the frame exactly: 10 columns of 128 pixels give 1280 and 20 rows of 36 give
// 720. The cell size itself is written out as numbers in Paint and again in the cached-copy loop
// of wmain, so a change here has to be carried into both.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kColumns = 10;
constexpr int kRows = 20; // 200 controls of 128 × 36
constexpr int kFrames = 4;
// With four frames the skin strip is 192 × 30 pixels, and frame n starts at x = n * 48.
constexpr int kFrameWidth = 48;
constexpr int kFrameHeight = 30;
constexpr int kCorner = 8;

using Clock = std::chrono::steady_clock;

// A four-state button strip: rounded, bordered, shaded per state.
bool writeSkin(const std::wstring& path) {
    Gdiplus::Bitmap strip(kFrames * kFrameWidth, kFrameHeight, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&strip);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // One base colour per state, in frame order; each shades down to the same dark tone at the
    // bottom edge.
    const Gdiplus::ARGB fills[kFrames] = {0xFF2D3340, 0xFF3C4556, 0xFF10A8FD, 0xFF555555};
    for (int i = 0; i < kFrames; ++i) {
        Gdiplus::LinearGradientBrush shade(Gdiplus::Point(0, 0), Gdiplus::Point(0, kFrameHeight),
                                           Gdiplus::Color(fills[i]), Gdiplus::Color(0xFF1A1D24));
        // The fill stays one pixel inside its frame on each side. Frame 1 covers x from 49 up to
        // 95, so no colour runs into frame 0 or frame 2, which would show when a single frame is
        // cut out later.
        graphics.FillRectangle(&shade, i * kFrameWidth + 1, 1, kFrameWidth - 2, kFrameHeight - 2);
        // Frame 0's outline runs from 0.5 to 47.5 and frame 1's starts at 48.5, so neighbouring
        // frames never share an edge.
        MRender::DrawRoundRectange(graphics, float(i * kFrameWidth) + 0.5f, 0.5f, kFrameWidth - 1.0f,
                                   kFrameHeight - 1.0f, 4, 0xFF8899AA, 1, false, 0);
    }
    UINT count = 0, size = 0;
    // GDI+ reports the encoder list's size in bytes, which also covers the strings its entries
    // point to. The buffer is therefore sized by that figure, not by count, and has to live until
    // Save has used the codec's Clsid.
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<unsigned char> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i) {
        if (std::wcscmp(codecs[i].MimeType, L"image/png") == 0)
            return strip.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    // Reached when no PNG encoder is listed; the caller treats this like a failed save.
    return false;
}

const wchar_t* captionFace() {
    // Takes the first face GDI+ can really open, so the captions are measured with an installed
    // font where one of these exists. The names are string literals, so the returned pointer stays
    // valid for the whole run.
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
        // The DC's original bitmap is kept because the destructor has to select it back: a bitmap
        // can't be deleted while it is still selected into a DC.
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
    // Points into the bitmap's own memory, so it is valid only until the bitmap is deleted and is
    // never freed by itself.
    unsigned char* bits = nullptr;
};

// Draws the 200-cell test frame on whatever Graphics it is given. Font, brush, format and caption
// strings are built once in the constructor, so a timed Paint pays for drawing and not for setting
// these up.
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

    // The two flags let wmain time strips and captions apart as well as together. The cell loop
    // runs either way, so its small cost is in each figure.
    void Paint(Gdiplus::Graphics& graphics, bool strips, bool texts,
               Gdiplus::InterpolationMode interpolation = Gdiplus::InterpolationModeDefault) {
        // Both settings belong to the Graphics, and the callers make a new one for each frame, so
        // they are set again on each call.
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        graphics.SetInterpolationMode(interpolation);
        for (int i = 0; i < kColumns * kRows; ++i) {
            const int column = i % kColumns, row = i / kColumns;
            // Each 128 × 36 cell keeps a two-pixel margin, leaving 124 × 32 to draw. For i = 23
            // the column is 3 and the row 2, which gives the rectangle 386, 74, 510, 106.
            const CRect cell(column * 128 + 2, row * 36 + 2, column * 128 + 126, row * 36 + 34);
            if (strips) {
                // The states run diagonally over the grid, so all four frames are used in each
                // frame painted. Column 3, row 2 gives state 1, cut from x = 48 of the strip.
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
    // Borrowed from the caller, which has to keep the image alive as long as the painter.
    Gdiplus::Image* skin_;
    // The family must stay declared before the font: members are built in this order and the font
    // is made from the family.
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
    // This is a mean, so one slow run does shift it. It divides by runs, which must be at least 1;
    // wmain clamps its argument to that, and the callers pass that number or a multiple of it.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

// Wipes the last frame before a new one is drawn. Without it, smoothed text and edges would blend
// over their own earlier copies and grow heavier from run to run.
void clear(HDC dc) { MRender::FillSolidRect(dc, 0, 0, kWidth, kHeight, RGB(0x20, 0x22, 0x28)); }

// --- Pelk's paint path ----------------------------------------------------

constexpr int kWindowControls = 300; // 20 columns of 15 rows, 64 × 48 each
// 20 columns of 64 and 15 rows of 48 again fill 1280 × 720.
constexpr int kCellWidth = 64;
constexpr int kCellHeight = 48;

// A skinned control as the library's buttons are: all its states drawn once
// into its cached image, one state's frame copied per paint.
class BenchButton : public Pelk::MControl {
public:
    BenchButton(Pelk::MObject* parent, UINT id, CRect rect, Gdiplus::Image* skin)
        : MControl(parent, id, rect, 1, 1, 1), m_skin(skin) {}
    // The state is stored before the update is asked for, so a DrawControl that follows already
    // picks the new frame.
    void SetState(int state) {
        m_state = state;
        UpdateControl(0, 0);
    }
    void DrawControl(HDC& hdc, CRect) override {
        // The callback fills the cache with all four states side by side, each as wide as the
        // width it is handed. At a width of 60, state 2 lies at x from 120 up to 180. Because each
        // state is there, changing m_state needs no new scaling of the skin.
        DrawCachedFrame(hdc, m_state, kFrames, [this](HDC cache, int width, int height) {
            Gdiplus::Graphics graphics(cache);
            for (int frame = 0; frame < kFrames; ++frame) {
                MRender::DrawImageFrame(graphics, m_skin, CRect(frame * width, 0, (frame + 1) * width, height),
                                        frame * kFrameWidth, 0, kFrameWidth, kFrameHeight, kCorner);
            }
        });
    }

private:
    Gdiplus::Image* m_skin;
    int m_state = 0;
};

// A shown top-level window whose every message goes to its paint manager,
// as a library dialog's do.
class BenchWindow : public Pelk::MObject {
public:
    // The steps depend on their order: the object goes along as the creation parameter so
    // Procedure can find it, the manager is initialised once the handle exists, and the window is
    // shown last so that its first paint already reaches the manager.
    BenchWindow() {
        WNDCLASSEXW windowClass{sizeof(windowClass)};
        windowClass.lpfnWndProc = &BenchWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"PelkRenderBench";
        RegisterClassExW(&windowClass);
        // A plain popup has no caption or border, so its client area is the full 1280 × 720 that
        // the BitBlt figures are compared with.
        m_window = CreateWindowExW(0, L"PelkRenderBench", L"render bench", WS_POPUP, 0, 0, kWidth, kHeight,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), this);
        m_manager.Init(m_window, nullptr);
        ShowWindow(m_window, SW_SHOWNOACTIVATE);
    }
    ~BenchWindow() override {
        // DestroyWindow sends its messages before it returns, and they may still go through the
        // manager, so the manager's data is released only afterwards.
        DestroyWindow(m_window);
        m_manager.DestroyData();
    }
    LRESULT OnControlUpdate(CRect rect, int flag, Pelk::MControl* control) override {
        return m_manager.OnControlUpdate(rect, flag, control);
    }
    HWND Handle() const { return m_window; }
    Pelk::PaintManager& Manager() { return m_manager; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Stores the object's address with the window. A message that arrives before this one
        // finds a null pointer and takes the default path below.
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<BenchWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Reports the background as erased, so no erasing is added to the paint times.
        if (message == WM_ERASEBKGND) return 1;
        if (self && self->m_manager.IsInitialised() && message != WM_NCDESTROY) {
            // A result other than zero counts as handled. Zero sends the message on to
            // DefWindowProcW as well, and a handled WM_PAINT is turned into the 0 that Windows
            // expects for it.
            if (LRESULT result = self->m_manager.OnWindowMessage(message, wParam, lParam)) {
                return message == WM_PAINT ? 0 : result;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    Pelk::PaintManager m_manager;
};

// The paint manager pauses after every paint to bound the paint rate.
constexpr double kPauseAfterPaint = 15.0;

void paintPelkWindow(Gdiplus::Image* skin, int runs) {
    // Builds the window and its 300 buttons, then times four kinds of paint. Each lambda first
    // makes something out of date and then forces the paint at once, so one run is one complete
    // paint.
    BenchWindow window;
    std::vector<BenchButton*> buttons;
    for (int i = 0; i < kWindowControls; ++i) {
        // Control 137, the one repainted alone below, is in column 17 and row 6, so x = 1088, y =
        // 288 and its rectangle is 1090, 290, 1150, 334.
        const int x = (i % 20) * kCellWidth, y = (i / 20) * kCellHeight;
        auto* button = new BenchButton(&window, 100 + i, CRect(x + 2, y + 2, x + kCellWidth - 2, y + kCellHeight - 2), skin);
        buttons.push_back(button);
        button->SetManager(&window.Manager());
        window.Manager().GetControls()->push_back(button); // the list owns it, as CreateControl's does
    }
    HWND handle = window.Handle();
    auto paintNow = [&] {
        // UpdateWindow sends WM_PAINT straight to the window procedure and returns when it is
        // done; with nothing invalid it sends none. GdiFlush then makes GDI carry out its batched
        // calls while the clock still runs.
        UpdateWindow(handle);
        GdiFlush();
    };
    auto staleAll = [&] {
        for (BenchButton* button : buttons) button->SetUpdate(0, 0);
        InvalidateRect(handle, nullptr, FALSE);
    };
    // Each run marks all the controls again, so this is the mean of repeated paints of this kind,
    // not the time of the very first one.
    const double first = timePerRun(runs, [&] {
        staleAll();
        paintNow();
    });
    // Only the window area is invalidated and no control is marked, which leaves the copying from
    // the images to be timed.
    const double cachedWhole = timePerRun(runs, [&] {
        InvalidateRect(handle, nullptr, FALSE);
        paintNow();
    });
    int state = 0;
    const double oneState = timePerRun(runs * 3, [&] {
        // The counter rises before the remainder is taken, so the states go 1, 2, 3, 0 and each
        // run shows a different frame from the one before.
        buttons[137]->SetState(++state % kFrames);
        paintNow();
    });
    const double oneRedrawn = timePerRun(runs * 3, [&] {
        // The state stays the same here; the first argument is 1, where SetState passes 0.
        buttons[137]->UpdateControl(1, 0);
        paintNow();
    });
    HDC windowDC = GetDC(handle);
    // Nothing is drawn into this buffer: only the size of the copy matters for the two reference
    // figures below.
    BackBuffer copy(windowDC);
    const CRect one = buttons[137]->GetRect();
    const double blitWhole = timePerRun(runs * 10, [&] {
        MRender::BitBlt(windowDC, 0, 0, kWidth, kHeight, copy.dc, 0, 0);
        GdiFlush();
    });
    const double blitOne = timePerRun(runs * 10, [&] {
        MRender::BitBlt(windowDC, one.left, one.top, one.Width(), one.Height(), copy.dc, one.left, one.top);
        GdiFlush();
    });
    ReleaseDC(handle, windowDC);

    std::printf("Pelk's paint path: a shown 1280 x 720 window, %d controls with cached 4-state images, "
                "%d runs each\n", kWindowControls, runs);
    std::printf("  (each paint includes the manager's %.0f ms pause after painting)\n", kPauseAfterPaint);
    // The pause is subtracted as a fixed 15 ms and not measured: a mean of 21.5 ms prints 6.5 ms
    // in the second column. If the manager's pause changes, kPauseAfterPaint must follow.
    std::printf("  first paint, every cache drawn           : %8.3f ms, %8.3f ms without the pause\n", first,
                first - kPauseAfterPaint);
    std::printf("  whole window from valid caches           : %8.3f ms, %8.3f ms without the pause\n",
                cachedWhole, cachedWhole - kPauseAfterPaint);
    std::printf("  one control's state change (copy only)   : %8.3f ms, %8.3f ms without the pause\n", oneState,
                oneState - kPauseAfterPaint);
    std::printf("  one control's repaint (its cache redrawn): %8.3f ms, %8.3f ms without the pause\n",
                oneRedrawn, oneRedrawn - kPauseAfterPaint);
    std::printf("  one BitBlt of the window to the screen   : %8.3f ms\n", blitWhole);
    std::printf("  one BitBlt of one control's area         : %8.3f ms\n", blitOne);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Text that isn't a number reads as 0 and becomes 1 run, so the divisions in timePerRun hold.
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 30;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // GDI+ has to be running before the first of its objects is made. The block below ends ahead
    // of the shutdown so that the painter's font and brush and the skin are gone by then.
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
                // The three settings are captured by value because they are parameters of onDc,
                // which has returned by the time the closure runs. The buffer and the painter are
                // locals of wmain and outlive it.
                return [&, strips, texts, interpolation] {
                    clear(frame.dc);
                    Gdiplus::Graphics graphics(frame.dc);
                    painter.Paint(graphics, strips, texts, interpolation);
                    // Waits until GDI+ has finished drawing, so the work falls inside the timed
                    // run.
                    graphics.Flush(Gdiplus::FlushIntentionSync);
                };
            };
            // The same frame drawn by GDI+ straight into the DIB's pixels.
            auto onBits = [&] {
                clear(frame.dc);
                // GDI may still hold the clear in its batch. It must reach the pixels before GDI+
                // writes to them directly, or it could wipe out what was just drawn.
                GdiFlush();
                // The DIB is read as bottom-up, with its top row last in memory. The start pointer
                // is therefore 719 * 5120 = 3,681,280 bytes in, and the stride of -5120 steps back
                // one row at a time.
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
            // The last timed frame held only nearest-neighbour strips, so a full frame is drawn
            // again just above and saved here as the source for the cell copies.
            MRender::BitBlt(copy.dc, 0, 0, kWidth, kHeight, frame.dc, 0, 0);
            const double cached = timePerRun(runs * 10, [&] {
                for (int i = 0; i < kColumns * kRows; ++i) {
                    // Must match the cell rectangle in Paint: the same two-pixel offset and the
                    // same 124 × 32 area.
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
                // Copies onto the desktop itself, so the frame appears over whatever is at the top
                // left of the screen.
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
            // A blit too short to measure prints 0.0 here and avoids a division by zero.
            std::printf("  full frame / BitBlt                      : %8.1f x\n", blit > 0 ? full / blit : 0.0);
            paintPelkWindow(skin.get(), runs);
            result = 0;
        }
        skin.reset(); // GDI+ holds the file open while the image lives
        // Runs after a failure too, so a partly written skin isn't left in the temp folder.
        DeleteFileW(skinPath.c_str());
    }
    Gdiplus::GdiplusShutdown(token);
    return result;
}
