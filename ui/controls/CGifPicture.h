#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <atomic>

#include "MControlFont.h"
#include "PelkApi.h"

namespace Pelk {

// A multi-frame image (a GIF) stretched over the control, playing one frame
// every fifth multimedia tick, on request (SetRunState) or while the
// pointer is over it (SetMouseMoveActive). The image belongs to the
// window's image cache and is shared with its other users, so a frame is
// selected only while the control draws, on the UI thread; the tick only
// counts and asks for a repaint. The frame delays stored in the file are
// not read.
class PELK_API CGifPicture : public MControlFont {
public:
    static constexpr int kTicksPerFrame = 5;

    CGifPicture(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~CGifPicture() override;
    CGifPicture(const CGifPicture&) = delete;
    CGifPicture& operator=(const CGifPicture&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlTimer() override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    // The image from the window's image cache; the states are not used.
    // Always 0.
    int SetImage(const wchar_t* file, int states) override;
    using MControlFont::SetImage;

    // 0 for a still image (one frame or none); else shows frame and starts
    // (run 1) or stops playing, and answers 1.
    int SetRunState(int run, int frame);
    void SetMouseMoveActive(bool active) { m_mouseMoveActive = active; }
    int IsAnimate() const { return m_frameCount > 1 ? 1 : 0; }
    void SelectActiveFrame(int frame);
    void ActiveNextFrame();
    int GetFrameCount() const { return m_frameCount; }
    int GetCurrentFrame() const { return m_currentFrame; }
    int IsAnimating() const { return m_running; }

protected:
    void OnSetImage(Gdiplus::Image* image);

private:
    int m_frameCount = 0;
    int m_nextFrame = 0;
    GUID m_dimension = Gdiplus::FrameDimensionTime;
    std::atomic<int> m_currentFrame{0};
    bool m_mouseMoveActive = false;
    int m_tickCount = 0;
};

} // namespace Pelk
