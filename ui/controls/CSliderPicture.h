#pragma once

#include <windows.h>

#include <atomic>

#include "MControlFont.h"
#include "OwnedImage.h"
#include "PelkApi.h"
#include "ShowModePainter.h"

namespace Pelk {

// Directions of the wipe.
enum SLIDER_MODE {
    SLIDER_LEFT_TO_RIGHT = 1,
    SLIDER_TOP_TO_BOTTOM = 2,
    SLIDER_RIGHT_TO_LEFT = 3,
};

// A picture revealed by a wipe that moves one hundredth of its size per
// multimedia tick; once the wipe is over the picture hides itself at its
// next paint. Its image is its own. The tick (multimedia timer thread) only
// moves the wipe and invalidates the window; everything else runs on the
// UI thread.
class PELK_API CSliderPicture : public MControlFont {
public:
    static constexpr COLORREF kUncovered = RGB(0xF2, 0xF2, 0xF2);

    CSliderPicture(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~CSliderPicture() override;
    CSliderPicture(const CSliderPicture&) = delete;
    CSliderPicture& operator=(const CSliderPicture&) = delete;

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlTimer() override;
    // 1 or 0; no repaint.
    int SetImage(UINT resourceId, CString type, int states) override;
    int SetImage(const wchar_t* file, int states) override;

    int SetShowMode(enumShowMode mode, int corner);
    int SetShowModeMID(int left, int top, int right, int bottom);
    // Starts (run 1) or stops the wipe; nothing while disabled. Returns
    // the running flag.
    int SetRun(int run, SLIDER_MODE mode);
    int IsRunning() const { return m_running; }
    int GetWipePosition() const { return m_position; }

private:
    // The wipe's step: a hundredth of the size, but at least a pixel, so
    // that a small picture's wipe ends too.
    int Step() const;
    void MirrorImage();
    void PaintRevealed(HDC& hdc) const;

    ShowModePainter m_painter;
    SLIDER_MODE m_wipeMode = SLIDER_LEFT_TO_RIGHT;
    int m_tickCount = 0;
    int m_ticksPerStep = 1;
    std::atomic<int> m_position{0};
    int m_end = 0;
    OwnedImage m_owned;
};

} // namespace Pelk
