#pragma once

#include <windows.h>

#include "AirBladderTypes.h"
#include "MButton.h"
#include "PelkApi.h"

namespace Pelk {

// A push button of skin frames drawn at their own size, with an optional
// icon over them and no text: its title, when a balloon mode is set, shows
// in the window's balloon beside the button while the pointer is over it.
// The button shows and hides the balloon itself, whoever showed it last.
//
// UI thread only.
class PELK_API CImageButton : public MButton {
public:
    CImageButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                 int enabled);
    ~CImageButton() override;
    CImageButton(const CImageButton&) = delete;
    CImageButton& operator=(const CImageButton&) = delete;

    int OnControlMouseMove(UINT flags, CPoint point) override;

    // 0 no balloon, AIRBLADDER_MODE_RIGHT or AIRBLADDER_MODE_LEFT of the button.
    void SetAlrBladderMode(AIRBLADDER_MODE mode) { m_balloonMode = mode; }
    AIRBLADDER_MODE GetAlrBladderMode() const { return m_balloonMode; }

protected:
    void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) override;

private:
    // Shows the balloon in the hover state, hides it otherwise.
    void SetAirBladderInfo();

    AIRBLADDER_MODE m_balloonMode = static_cast<AIRBLADDER_MODE>(0);
};

} // namespace Pelk
