#pragma once

#include <windows.h>

#include "MPanel.h"
#include "PelkApi.h"

namespace Pelk {

class CColorButton;

// A column of seven preset swatches (red, green, blue, yellow, magenta,
// cyan and a bordered white, ids 631 to 637, one group). A press on one
// reports NOTIFY_COLOR_CHANGED with (its index, its colour), then the
// swatch's own notification passes on.
//
// UI thread only.
class PELK_API CColorSelect : public MPanel {
public:
    static constexpr int kPresets = 7;
    static constexpr UINT kFirstPresetId = 631;

    CColorSelect(MObject* parent, UINT id, CRect rect, int visible);
    ~CColorSelect() override;
    CColorSelect(const CColorSelect&) = delete;
    CColorSelect& operator=(const CColorSelect&) = delete;

    const wchar_t* GetClassNameW() const override { return L"CColorSelect"; }
    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;

    // 0 to 6 selects that preset (when it is enabled), -1 none; nothing is
    // sent.
    void SetColorIndex(int index);
    COLORREF GetSelectColor() const { return 0; }
    void SetSelectColor(COLORREF) {}
    CColorButton* GetPreset(int index) const;

private:
    static CRect PresetRect(CRect panel, int index);

    CColorButton* m_presets[kPresets] = {};
};

} // namespace Pelk
