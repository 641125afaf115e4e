#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MControlFont.h"
#include "PelkApi.h"
#include "PushBehaviour.h"
#include "StateStrip.h"

namespace Pelk {

// A push button that turns into a progress bar while a download runs: at a
// progress above 0 it shows one look whatever its state, skin frame 0 as
// the track, frame 1 filled to the percentage and the text "N%". It still
// reports presses and clicks then.
//
// UI thread only.
class PELK_API DownloadButton : public MControlFont {
public:
    DownloadButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                   int enabled);
    ~DownloadButton() override;
    DownloadButton(const DownloadButton&) = delete;
    DownloadButton& operator=(const DownloadButton&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

    // The percentage (0 to 100); 0 or less makes it a button again.
    // Re-renders on a change.
    void SetDownloadProcess(int progress);
    int GetDownloadProcess() const { return m_progress; }
    // As MButton's: owned, never drawn; 0 when it does not load or frames
    // is below 1.
    int SetIconImage(const wchar_t* file, int frames);
    void SetFrameSize(int corner) { m_corner = corner; }
    // Kept, but the drawing centres the title in the whole button.
    void SetTextRect(CRect rect) { m_textRect = rect; }
    int GetState() const { return m_push.State(); }

private:
    void DrawButtonSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);
    void DrawProgress(Gdiplus::Graphics& graphics, const CRect& sliceRect);

    PushBehaviour m_push{*this, PushBehaviour::Cursor::Unchanged};
    int m_corner = 8;
    Gdiplus::Image* m_icon = nullptr;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    int m_iconFrames = 4;
    CRect m_textRect;
    int m_progress = 0;
    StateStrip m_strip{*this};
};

} // namespace Pelk
