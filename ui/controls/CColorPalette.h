#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MPanel.h"
#include "PelkApi.h"

namespace Pelk {

class CColorButton;
class MEdit;
class MPalette;
class MSpinButton;
class MText;

// A complete colour picker made of other controls: eight preset swatches,
// the HSL field, a large swatch of the chosen colour, red, green and blue
// spin boxes and a hexadecimal entry (RRGGBB). Whichever the user works,
// the others follow, and the chosen colour is reported as
// NOTIFY_COLOR_CHANGED with (0, colour) before the child's own notification
// passes on.
//
// UI thread only.
class PELK_API CColorPalette : public MPanel {
public:
    static constexpr UINT kPaletteId = 620;
    static constexpr UINT kSwatchId = 622;
    static constexpr UINT kFirstPresetId = 631;
    static constexpr int kPresets = 8;
    static constexpr UINT kFirstLabelId = 650;
    static constexpr UINT kRedSpinId = 654;
    static constexpr UINT kGreenSpinId = 655;
    static constexpr UINT kBlueSpinId = 656;
    static constexpr UINT kHexEditId = 657;

    CColorPalette(MObject* parent, UINT id, CRect rect, int visible);
    ~CColorPalette() override;
    CColorPalette(const CColorPalette&) = delete;
    CColorPalette& operator=(const CColorPalette&) = delete;

    const wchar_t* GetClassNameW() const override { return L"CColorPalette"; }
    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;
    void SetTextColor(Gdiplus::Color colour) override;
    // The spin boxes' and the hex entry's skin; always 1.
    int SetImage(const wchar_t* file, int states) override;

    COLORREF GetSelectColor() const;
    // Moves the HSL field only: spins, hex text and swatch stay as they are.
    void SetSelectColor(COLORREF colour);
    int SetThumbImage(const wchar_t* file);
    // A repaint of the picker and of every child with the given flag.
    void UpdateControlEx(int flag);

private:
    // Where each child sits in a picker at rect.
    struct Layout;
    static Layout LayoutFor(CRect rect);

    void MakePresets(const Layout& layout);
    void MakePalette(const Layout& layout);
    void MakeSwatch(const Layout& layout);
    void MakeLabels(const Layout& layout);
    void MakeSpins(const Layout& layout);
    void MakeHexEdit(const Layout& layout);
    void MoveChild(MControl* child, CRect to);

    // What each child's notification does to the others; false when it
    // goes no further.
    bool FollowPalette();
    void FollowSpins();
    void FollowSwatch();
    void FollowPresets();
    bool FollowHexText();
    void ShowInSpins(COLORREF colour);
    void ShowAsHex(COLORREF colour);
    void Apply(COLORREF colour);
    template <class Visit>
    void ForEachChild(Visit visit);

    MPalette* m_palette = nullptr;
    CColorButton* m_swatch = nullptr;
    CColorButton* m_presets[kPresets] = {};
    MSpinButton* m_spins[3] = {};
    MEdit* m_hexEdit = nullptr;
    MText* m_labels[4] = {};
};

} // namespace Pelk
