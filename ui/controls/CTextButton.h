#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MControlFont.h"
#include "PelkApi.h"
#include "PushBehaviour.h"
#include "StateStrip.h"

namespace Pelk {

// A button that is only its text: no image, the title placed by the
// control's two alignments and coloured by state (normal, hover, pressed,
// disabled). It reports NOTIFY_CLICKED before it asks for its repaint.
//
// UI thread only.
class PELK_API CTextButton : public MControlFont {
public:
    CTextButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                int enabled);
    ~CTextButton() override;
    CTextButton(const CTextButton&) = delete;
    CTextButton& operator=(const CTextButton&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;

    // The four state colours (the first is the text colour); no repaint.
    void SetTextButtonColor(Gdiplus::Color normal, Gdiplus::Color hover, Gdiplus::Color pressed,
                            Gdiplus::Color disabled);
    int GetState() const { return m_push.State(); }

private:
    void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);
    Gdiplus::Color SliceColour(int slice) const;

    Gdiplus::Color m_hoverColour{0xFEFEDB00};
    Gdiplus::Color m_pressedColour{0xFEA0A0A0};
    Gdiplus::Color m_disabledColour{0xFE808080};
    PushBehaviour m_push{*this, PushBehaviour::Cursor::Unchanged,
                         PushBehaviour::ClickOrder::BeforeRepaint};
    StateStrip m_strip{*this};
};

} // namespace Pelk
