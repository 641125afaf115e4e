#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MControlFont.h"
#include "PelkApi.h"

namespace Pelk {

// A horizontal slider drawn from a track image (its lower half the empty
// track, its upper half the filled part) and a thumb strip, with an optional
// label under the track showing the title followed by the value. A press or
// drag that changes the value reports (NOTIFY_SCROLLED, value); the release
// reports NOTIFY_CLICKED, and so does a wheel step that changed the value
// and the end of a drag whose release was lost.
//
// UI thread only.
class PELK_API MSlider : public MControlFont {
public:
    MSlider(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~MSlider() override;
    MSlider(const MSlider&) = delete;
    MSlider& operator=(const MSlider&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlRect(CRect rect) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;
    int PtInRect(CPoint point) override;
    // Ends a drag whose release will not come: the window lost the capture
    // to another window, or the system cancelled the mouse mode.
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    using MControlFont::SetImage;
    // The track image as one frame whose height is half the image's.
    int SetImage(const wchar_t* file, int states) override;

    // The thumb strip of 4 frames from the window's image cache; the thumb
    // takes its frame size. No repaint.
    int SetThumbImage(const wchar_t* file);
    // Clamps to the maximum; a negative value is ignored. Silent.
    int SetProgress(int value);
    int GetProgress() const { return m_progress; }
    void SetMinProgress(int value) { m_minProgress = value; }
    int GetMinProgress() const { return m_minProgress; }
    void SetMaxProgress(int value) { m_maxProgress = value; }
    int GetMaxProgress() const { return m_maxProgress; }
    void SetShowText(int show) { m_showText = show; }
    void SetScale(int scale) { m_scale = scale; }
    // Moves the thumb to the value under point; notifies a change.
    int MoveThumbPos(CPoint point);

    int GetState() const { return m_state; }
    CRect GetThumbRect() const { return m_thumbRect; }

private:
    // The thumb's distance from the left edge for the current progress.
    int ThumbOffset() const;
    void PlaceThumb();
    void DrawCache(HDC cache, int width, int height);
    int SetState(int state);

    int m_state = 0;
    int m_progress = 0;
    int m_minProgress = 0;
    int m_maxProgress = 10;
    int m_thumbWidth = 36;
    int m_thumbHeight = 36;
    int m_scale = 1;
    CRect m_thumbRect;
    int m_showText = 1;
    Gdiplus::Image* m_thumbImage = nullptr;
    int m_thumbFrameWidth = 0;
    int m_thumbFrameHeight = 0;
};

} // namespace Pelk
