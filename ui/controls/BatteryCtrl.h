#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// A battery gauge: the background picture of a battery, over it the left
// part of a fill picture as wide as the level in percent, and the level as
// text ("75%") or, while charging, a charge icon beside the battery (the
// fill then shows the charging level, which stays 0: an empty battery). The
// gauge loads its three pictures itself and owns them.
//
// UI thread only; the multimedia tick reaches it but changes nothing.
class PELK_API BatteryCtrl : public MControlFont {
public:
    BatteryCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~BatteryCtrl() override;
    BatteryCtrl(const BatteryCtrl&) = delete;
    BatteryCtrl& operator=(const BatteryCtrl&) = delete;

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    using MControlFont::SetImage;
    // The background picture from the skin folder, whole (states unused):
    // 1 when it loaded, else 0 and no background. No repaint.
    int SetImage(const wchar_t* file, int states) override;
    // The fill picture and the charge icon from the skin folder; a picture
    // that does not load leaves its slot empty. 1. No repaint.
    int SetBatteryIcon(const wchar_t* fillFile, const wchar_t* chargeFile);
    // Repaints when either value changed.
    void SetBatteryInfo(int level, int charging);

private:
    void DrawGauge(Gdiplus::Graphics& graphics);
    void DrawLevelText(Gdiplus::Graphics& graphics);

    Gdiplus::Image* m_background = nullptr;
    Gdiplus::Image* m_fill = nullptr;
    Gdiplus::Image* m_charge = nullptr;
    int m_chargeWidth = 0;
    int m_chargeHeight = 0;
    int m_fillWidth = 0;
    int m_fillHeight = 0;
    int m_level = 100;
    int m_chargingLevel = 0;
    int m_charging = 0;
    StateStrip m_strip{*this};
};

} // namespace Pelk
