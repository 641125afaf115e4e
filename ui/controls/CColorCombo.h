#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// A colour swatch: the area colour outlined, a red diagonal when disabled.
// Reports a press inside (code 1) and a release inside (code 2). No factory
// makes it.
class PELK_API CColorCombo : public MControlFont {
public:
    CColorCombo(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~CColorCombo() override;
    CColorCombo(const CColorCombo&) = delete;
    CColorCombo& operator=(const CColorCombo&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    // Kept, not drawn. 0 without a paint manager or an image.
    int SetImage(const wchar_t* file, int states) override;
    using MControlFont::SetImage;

    void SetAreaColor(Gdiplus::Color colour);
    Gdiplus::Color GetAreaColor() const { return m_areaColour; }
    void SetIsOpen(BYTE open) { m_open = open; }
    BYTE IsOpen() const { return m_open; }
    int GetState() const { return m_state; }

private:
    void SetState(int state);
    void DrawFrame(Gdiplus::Graphics& graphics, int frame, const CRect& frameRect);

    Gdiplus::Color m_areaColour{0xFEFFFF00};
    int m_state = 0;
    BYTE m_open = 0;
    StateStrip m_strip{*this};
};

} // namespace Pelk
