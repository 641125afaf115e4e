#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MControlFont.h"
#include "PelkApi.h"
#include "PushBehaviour.h"
#include "StateStrip.h"

namespace Pelk {

// The push button: a four-frame skin strip (normal, hover, pressed,
// disabled) drawn as a nine-grid with its title centred on it, in the whole
// button or in its text rectangle. It reports NOTIFY_PRESSED on a press
// inside and NOTIFY_CLICKED on a release inside after such a press; the hand
// cursor shows while the pointer is over it.
//
// UI thread only.
class PELK_API MButton : public MControlFont {
public:
    MButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled);
    ~MButton() override;
    MButton(const MButton&) = delete;
    MButton& operator=(const MButton&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

    // The icon strip from the skin folder, owned by the button; 0 (and no
    // icon) when it does not load or frames is below 1. No repaint.
    int SetIconImage(const wchar_t* file, int frames);
    void SetFrameSize(int corner) { m_corner = corner; }
    // Where the title goes, relative to the button's top-left corner; an
    // empty rectangle means the whole button. No repaint.
    void SetTextRect(CRect rect) { m_textRect = rect; }

    int GetState() const { return m_push.State(); }
    int GetFrameSize() const { return m_corner; }
    CRect GetTextRect() const { return m_textRect; }
    Gdiplus::Image* GetIconImage() const { return m_icon; }
    CSize GetIconSize() const { return CSize(m_iconWidth, m_iconHeight); }

protected:
    // Draws slice `slice` of the button's look; CImageButton replaces it.
    virtual void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);

    PushBehaviour m_push{*this, PushBehaviour::Cursor::Hand};
    int m_corner = 10;
    Gdiplus::Image* m_icon = nullptr;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    int m_iconFrames = 4;
    CRect m_textRect;

private:
    StateStrip m_strip{*this};
};

} // namespace Pelk
