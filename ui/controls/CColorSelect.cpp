/*
 * Lays out seven preset swatches in a column and reports the one that is checked. InitControl
 * creates them and SetControlRect moves them, both placing them through PresetRect. A press
 * reaches OnMessage, which looks for the checked swatch, sends its index and colour, and then lets
 * MPanel handle the original notification. SetColorIndex changes the check marks from code.
 */
#include "CColorSelect.h"

#include "CColorButton.h"
#include "ControlFactory.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

// Written 0x00BBGGRR, so 0x000000FF is red. The position in this table is the index reported with
// a colour and the one SetColorIndex takes, so reordering it changes what callers see.
constexpr COLORREF kPresetColours[CColorSelect::kPresets] = {
    0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF, 0x00FF00FF, 0x00FFFF00, 0x00FFFFFF,
};
// The index of white in the table above; it has to move along with that entry.
constexpr int kWhite = 6;
constexpr int kSwatch = 20;
constexpr int kPitch = 25;

} // namespace

CColorSelect::CColorSelect(MObject* parent, UINT id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {}

CColorSelect::~CColorSelect() = default;

// The pitch of 25 leaves a gap of 5 between swatches of 20. In a panel whose top is 100, index 2
// spans 155 to 175.
CRect CColorSelect::PresetRect(CRect panel, int index) {
    const int top = panel.top + 5 + kPitch * index;
    return CRect(panel.left, top, panel.left + kSwatch, top + kSwatch);
}

// Gives null for an index outside 0 to 6, and also for a swatch not created, so callers must test
// the result.
CColorButton* CColorSelect::GetPreset(int index) const {
    return index >= 0 && index < kPresets ? m_presets[index] : nullptr;
}

void CColorSelect::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    for (int i = 0; i < kPresets; ++i) {
        m_presets[i] = dynamic_cast<CColorButton*>(
            CreateControl(L"CColorButton", kFirstPresetId + i, PresetRect(m_rect, i), L"", 1, 1));
        if (!m_presets[i]) continue;
        m_presets[i]->SetGroupName(L"clr_palette_group");
        m_presets[i]->SetColor(kPresetColours[i]);
        // White would vanish on a light background without its border.
        if (i == kWhite) m_presets[i]->SetVisibleBorder(true);
    }
}

void CColorSelect::SetControlRect(CRect rect) {
    m_rect = rect;
    for (int i = 0; i < kPresets; ++i) {
        if (!m_presets[i]) continue;
        const CRect before = m_presets[i]->GetRect();
        const CRect after = PresetRect(rect, i);
        m_presets[i]->SetControlRect(after);
        CRect both;
        // The area left behind and the new one are repainted together, otherwise the old image of
        // the swatch could remain.
        both.UnionRect(&before, &after);
        m_presets[i]->UpdateControl(both, 0, 1);
    }
    UpdateControl(1, 0);
}

void CColorSelect::SetControlEnabled(int enabled) {
    m_enabled = enabled;
    for (CColorButton* preset : m_presets) {
        if (preset && preset->IsEnabled() != enabled) preset->SetControlEnabled(enabled);
    }
}

void CColorSelect::DrawControl(HDC&, CRect) {}

LRESULT CColorSelect::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    if (code == NOTIFY_PRESSED && id >= kFirstPresetId && id <= kFirstPresetId + 7) {
        for (int i = 0; i < kPresets; ++i) {
            // The check mark decides which swatch is reported, not the id of the notification, so
            // the pressed swatch has to be checked by the time it notifies.
            if (!m_presets[i] || !m_presets[i]->GetCheck()) continue;
            const COLORREF colour = m_presets[i]->GetColor();
            if (colour != 0) SendMessageW(NOTIFY_COLOR_CHANGED, i, colour);
            break;
        }
    }
    return MPanel::OnMessage(id, code, wParam, lParam);
}

void CColorSelect::SetColorIndex(int index) {
    if (index == -1) {
        for (CColorButton* preset : m_presets) {
            if (preset) preset->SetControlCheck(0);
        }
        return;
    }
    // Other indexes out of range, such as 7, find no preset and change nothing.
    if (CColorButton* preset = GetPreset(index)) preset->SetCheck(1);
}

int CColorSelect::OnControlMouseMove(UINT, CPoint) { return m_enabled; }
int CColorSelect::OnControlLButtonDown(UINT, CPoint) { return m_enabled; }
int CColorSelect::OnControlLButtonUp(UINT, CPoint) { return m_enabled; }
int CColorSelect::OnControlScroll(int, UINT, CPoint) { return 1; }

} // namespace Pelk

PELK_REGISTER_CONTROL(CColorSelect, Visible)
