#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <atomic>

#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// A progress bar drawn from a background and a foreground image, from a
// two-frame skin strip, or as a thin line with a filled part, optionally
// with the title and the value in a small box at the top. Running, it
// advances by one every third multimedia tick and starts again from 0 at
// the maximum. A maximum of 0 or less shows no fill and keeps a running bar
// at 0.
//
// Threads: the setters on the UI thread; OnControlTimer on the multimedia
// timer thread, where it only changes the counters and asks for a
// re-render.
class PELK_API MProgress : public MControlFont {
public:
    MProgress(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~MProgress() override;
    MProgress(const MProgress&) = delete;
    MProgress& operator=(const MProgress&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlTimer() override;

    // Refused while disabled: a value above the maximum becomes the maximum,
    // a negative one is ignored; a change re-renders. Returns the progress.
    int SetProgress(int progress);
    int GetProgress() const { return m_progress.load(); }
    // Refused while disabled: stores the running flag and, when it lies in
    // 0 ... maximum, the progress; re-renders on a change. Returns the flag.
    int SetRun(int run, int progress);
    int IsRunning() const { return m_running; }
    void SetMaxProgress(int maximum) { m_maximum = maximum; }
    int GetMaxProgress() const { return m_maximum; }
    void EnableShowText(int show) { m_showText = show; }
    // From the window's image cache (one frame); false without a paint
    // manager or image. Re-render.
    bool SetBackGroundImage(const wchar_t* file);
    bool SetBackGroundImage(UINT resourceId);
    bool SetForeGroundImage(const wchar_t* file);
    bool SetForeGroundImage(UINT resourceId);

    // The filled width for a control width: width × progress / maximum, 0
    // while the maximum is 0 or less.
    int FillWidth(int width) const;

private:
    struct Picture {
        Gdiplus::Image* image = nullptr;
        int width = 0;
        int height = 0;
    };
    bool TakePicture(Picture& picture, const struct ImgResInfo* record);
    void Render(Gdiplus::Graphics& graphics, const CRect& rect);
    void DrawTwoImages(Gdiplus::Graphics& graphics, int width, int height, int fill);
    void DrawSkinStrip(Gdiplus::Graphics& graphics, int width, int fill);
    void DrawLine(Gdiplus::Graphics& graphics, int width, int height, int fill);
    void DrawText(Gdiplus::Graphics& graphics, int width);

    std::atomic<int> m_progress{0};
    int m_maximum = 100;
    std::atomic<int> m_tickCount{0};
    int m_ticksPerStep = 3;
    int m_corner = 12;
    int m_showText = 0;
    int m_bandHeight = 14;
    Gdiplus::Color m_lineColour{0x64050505};
    Gdiplus::Color m_fillColour{0xFFFFE100};
    Picture m_background;
    Picture m_foreground;
    StateStrip m_strip{*this};
};

} // namespace Pelk
