/*
 * Builds a colour picker out of child controls and keeps them showing one colour. InitControl
 * creates the children from a computed layout, and SetControlRect moves them by the same layout. A
 * child's notification arrives in OnMessage, which picks a Follow method; that method reads the
 * colour from the child that changed, writes it to the others and ends in Apply, which recolours
 * the swatch and reports the colour. The palette field holds the current colour, as GetSelectColor
 * reads it from there. A child that could not be created stays null and is skipped.
 */
#include "CColorPalette.h"

#include <cwchar>

#include "CColorButton.h"
#include "ControlFactory.h"
#include "MEdit.h"
#include "MPalette.h"
#include "MSpinButton.h"
#include "MText.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

// A COLORREF is laid out 0x00BBGGRR, so the first entry is red 0x55, green 0x1B, blue 0. No entry
// may be 0, because FollowPresets ignores a preset of that colour.
constexpr COLORREF kPresetColours[CColorPalette::kPresets] = {
    0x00001B55, 0x0023A2F9, 0x0031FEFE, 0x0029FF4C, 0x00FEFF50, 0x00FC1517, 0x007F007C, 0x00FC00F7,
};
constexpr COLORREF kFirstSwatchColour = 0x0000E1FF;
constexpr COLORREF kHexEditBack = 0x00DADADA;
constexpr Gdiplus::ARGB kLabelColour = 0xFE050505;
const wchar_t* const kLabelTitles[4] = {L"R", L"G", L"B", L"#"};
constexpr UINT kAlignRight = 2;

// Writes red first, the reverse of the COLORREF's own digit order: 0x0000E1FF becomes "FFE100".
// Each component is one byte and fills exactly two digits, so six characters and the terminator
// fit the buffer of 8.
CString HexText(COLORREF colour) {
    wchar_t text[8];
    swprintf(text, 8, L"%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return CString(text);
}

// One pair of hexadecimal digits; a pair that does not scan reads as 0.
int ScanPair(const wchar_t* pair) {
    // The pair is copied out and terminated so that the scan cannot run on into the next
    // component's digits.
    const wchar_t digits[3] = {pair[0], pair[1], 0};
    unsigned value = 0;
    // Scanning stops at the first character that is not a digit, so "1G" gives 1 while "G1" gives
    // 0. The mask keeps the result within a byte: %x also accepts a sign, and "-1" would otherwise
    // exceed 255.
    return swscanf(digits, L"%x", &value) == 1 ? static_cast<int>(value & 0xFF) : 0;
}

} // namespace

// Shared by creation and resizing, so a child is placed by the same numbers in both cases.
struct CColorPalette::Layout {
    CRect presets[kPresets];
    CRect palette;
    CRect swatch;
    CRect labels[4];
    CRect spins[3];
    CRect hexEdit;
};

// Offsets are fixed in pixels from the top left corner; only the palette's height follows the
// rectangle, being the picker's height less 31. The rightmost children end at left + 320, so a
// narrower picker does not shrink them.
CColorPalette::Layout CColorPalette::LayoutFor(CRect r) {
    Layout layout;
    for (int k = 0; k < kPresets; ++k) {
        layout.presets[k] = CRect(r.left + 25 * k, r.top + 5, r.left + 25 * k + 20, r.top + 25);
    }
    layout.palette = CRect(r.left, r.top + 27, r.left + 233, r.bottom - 4);
    layout.swatch = CRect(r.left + 235, r.top + 5, r.left + 320, r.top + 57);
    // Rows are 28 apart, with tops at 62, 90, 118 and 146. The first three pair a label with a
    // spin box; the fourth label stands beside the hex entry, whose top of 146 below is 62 + 28 *
    // 3 and must change with this formula.
    for (int k = 0; k < 4; ++k) {
        const int top = r.top + 62 + 28 * k;
        layout.labels[k] = CRect(r.left + 235, top, r.left + 255, top + 24);
        if (k < 3) layout.spins[k] = CRect(r.left + 260, top, r.left + 320, top + 24);
    }
    layout.hexEdit = CRect(r.left + 260, r.top + 146, r.left + 320, r.top + 170);
    return layout;
}

CColorPalette::CColorPalette(MObject* parent, UINT id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {}

CColorPalette::~CColorPalette() = default;

// The palette has to exist before MakeHexEdit runs, since the first hex text comes from
// GetSelectColor, which gives 0 without a palette.
void CColorPalette::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    const Layout layout = LayoutFor(m_rect);
    MakePresets(layout);
    MakePalette(layout);
    MakeSwatch(layout);
    MakeLabels(layout);
    MakeSpins(layout);
    MakeHexEdit(layout);
}

void CColorPalette::MakePresets(const Layout& layout) {
    for (int k = 0; k < kPresets; ++k) {
        // Ids run on from kFirstPresetId in array order, and OnMessage recognises the presets by
        // that range. The cast leaves null when the created control is of another type.
        m_presets[k] = dynamic_cast<CColorButton*>(
            CreateControl(L"CColorButton", kFirstPresetId + k, layout.presets[k], L"", 1, 1));
        if (!m_presets[k]) continue;
        m_presets[k]->SetGroupName(L"clr_palette_group");
        m_presets[k]->SetColor(kPresetColours[k]);
    }
}

void CColorPalette::MakePalette(const Layout& layout) {
    m_palette = dynamic_cast<MPalette*>(CreateControl(L"MPalette", kPaletteId, layout.palette, L"", 1, 1));
    if (!m_palette) return;
    // The field is 2 shorter than its rectangle, here and in SetControlRect: a picker 180 high
    // gives a palette rectangle of 149 and a field height of 147.
    m_palette->SetPalletHeight(layout.palette.Height() - 2);
    m_palette->SetThumbImage(L"img_palette_thumb.png");
}

void CColorPalette::MakeSwatch(const Layout& layout) {
    m_swatch = dynamic_cast<CColorButton*>(CreateControl(L"CColorButton", kSwatchId, layout.swatch, L"", 1, 1));
    if (!m_swatch) return;
    m_swatch->SetColor(kFirstSwatchColour);
    // Alone in its group, so it stays checked: it shows the chosen colour.
    m_swatch->SetGroupName(L"clr_sel_group");
    // Apply recolours the swatch only while it is checked; unchecked, it would stop following the
    // chosen colour.
    m_swatch->SetCheck(1);
}

void CColorPalette::MakeLabels(const Layout& layout) {
    for (int k = 0; k < 4; ++k) {
        m_labels[k] = dynamic_cast<MText*>(
            CreateArea(L"MText", kFirstLabelId + k, layout.labels[k], kLabelTitles[k], 1, 1));
        if (!m_labels[k]) continue;
        m_labels[k]->SetTextColor(Gdiplus::Color(kLabelColour));
        m_labels[k]->SetAlignment(kAlignRight);
    }
}

void CColorPalette::MakeSpins(const Layout& layout) {
    for (int k = 0; k < 3; ++k) {
        // Index 0, 1, 2 means red, green, blue, matching the consecutive ids; ShowInSpins and
        // FollowSpins depend on this order.
        m_spins[k] = dynamic_cast<MSpinButton*>(
            CreateControl(L"MSpinButton", kRedSpinId + k, layout.spins[k], L"", 1, 1));
        if (!m_spins[k]) continue;
        m_spins[k]->SetCurValue(255);
        m_spins[k]->SetRange(0, 255);
    }
}

void CColorPalette::MakeHexEdit(const Layout& layout) {
    m_hexEdit = dynamic_cast<MEdit*>(CreateControl(L"MEdit", kHexEditId, layout.hexEdit, L"", 1, 1));
    if (!m_hexEdit) return;
    m_hexEdit->SetFontWidth(12);
    m_hexEdit->SetEditBKColor(kHexEditBack);
    // Six characters is also the only length FollowHexText accepts, so the two must change
    // together.
    m_hexEdit->SetLimitText(6);
    m_hexEdit->SetTitle(HexText(GetSelectColor()).GetString());
}

// Children are visited even when null, so the visitor has to test the pointer itself.
template <class Visit>
void CColorPalette::ForEachChild(Visit visit) {
    for (CColorButton* preset : m_presets) visit(preset);
    visit(m_palette);
    visit(m_swatch);
    for (MText* label : m_labels) visit(label);
    for (MSpinButton* spin : m_spins) visit(spin);
    visit(m_hexEdit);
}

void CColorPalette::MoveChild(MControl* child, CRect to) {
    if (!child) return;
    // The old rectangle is read before the move, because the repaint must cover both places: the
    // union clears the area the child leaves as well as drawing it where it arrives.
    const CRect from = child->GetRect();
    child->SetControlRect(to);
    CRect both;
    both.UnionRect(&from, &to);
    child->UpdateControl(both, 0, 1);
}

// Before InitControl the children are null and only m_rect is kept, from which InitControl then
// lays them out.
void CColorPalette::SetControlRect(CRect rect) {
    m_rect = rect;
    const Layout layout = LayoutFor(rect);
    for (int k = 0; k < kPresets; ++k) MoveChild(m_presets[k], layout.presets[k]);
    // The field height is set before the move, so the repaint that MoveChild requests already
    // finds the new height.
    if (m_palette) m_palette->SetPalletHeight(layout.palette.Height() - 2);
    MoveChild(m_palette, layout.palette);
    MoveChild(m_swatch, layout.swatch);
    for (int k = 0; k < 4; ++k) MoveChild(m_labels[k], layout.labels[k]);
    for (int k = 0; k < 3; ++k) MoveChild(m_spins[k], layout.spins[k]);
    MoveChild(m_hexEdit, layout.hexEdit);
    UpdateControl(1, 0);
}

void CColorPalette::SetControlEnabled(int enabled) {
    m_enabled = enabled;
    auto pass = [enabled](MControl* child) {
        // Children already in the wanted state are left alone. The values are compared as
        // integers, so callers should pass 0 or 1.
        if (child && child->IsEnabled() != enabled) child->SetControlEnabled(enabled);
    };
    // The labels stay as they are: they take no input.
    pass(m_palette);
    for (MSpinButton* spin : m_spins) pass(spin);
    pass(m_hexEdit);
    pass(m_swatch);
    for (CColorButton* preset : m_presets) pass(preset);
}

// The picker paints nothing of its own; what is seen comes from the children.
void CColorPalette::DrawControl(HDC&, CRect) {}

int CColorPalette::OnControlMouseMove(UINT, CPoint) { return m_enabled; }
int CColorPalette::OnControlLButtonDown(UINT, CPoint) { return m_enabled; }
int CColorPalette::OnControlLButtonUp(UINT, CPoint) { return m_enabled; }
int CColorPalette::OnControlScroll(int, UINT, CPoint) { return 1; }

void CColorPalette::SetTextColor(Gdiplus::Color colour) {
    for (MText* label : m_labels) {
        if (label) label->SetTextColor(colour);
    }
    for (MSpinButton* spin : m_spins) {
        if (spin) spin->SetTextColor(colour);
    }
    if (m_hexEdit) m_hexEdit->SetTextColor(colour);
}

int CColorPalette::SetImage(const wchar_t* file, int states) {
    for (MSpinButton* spin : m_spins) {
        if (spin) spin->SetImage(file, states);
    }
    if (m_hexEdit) m_hexEdit->SetImage(file, states);
    return 1;
}

COLORREF CColorPalette::GetSelectColor() const { return m_palette ? m_palette->GetSelectColor() : 0; }

void CColorPalette::SetSelectColor(COLORREF colour) {
    if (m_palette) m_palette->SetSelectColor(colour);
}

int CColorPalette::SetThumbImage(const wchar_t* file) {
    return m_palette ? m_palette->SetThumbImage(file) : 0;
}

void CColorPalette::UpdateControlEx(int flag) {
    UpdateControl(flag, 0);
    ForEachChild([flag](MControl* child) {
        if (child) child->UpdateControl(flag, 0);
    });
}

// --- keeping the children in step -------------------------------------------------

void CColorPalette::ShowInSpins(COLORREF colour) {
    const int values[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (int k = 0; k < 3; ++k) {
        if (m_spins[k]) m_spins[k]->SetCurValue(values[k]);
    }
}

void CColorPalette::ShowAsHex(COLORREF colour) {
    if (m_hexEdit) m_hexEdit->SetTitle(HexText(colour).GetString());
}

void CColorPalette::Apply(COLORREF colour) {
    // Skipping an equal colour spares the swatch a needless change, as when the swatch itself is
    // the source. The report below goes out in either case.
    if (m_swatch && m_swatch->GetCheck() && m_swatch->GetColor() != colour) m_swatch->SetColor(colour);
    SendMessageW(NOTIFY_COLOR_CHANGED, 0, colour);
}

// The palette is the source here, so its own colour is not set again. The other children are
// updated before Apply, so the receiver of the report finds them in step.
bool CColorPalette::FollowPalette() {
    const COLORREF colour = GetSelectColor();
    ShowInSpins(colour);
    ShowAsHex(colour);
    Apply(colour);
    return false;
}

void CColorPalette::FollowSpins() {
    // A missing spin box counts as 0 in its component.
    auto value = [this](int k) { return m_spins[k] ? m_spins[k]->GetCurValue() : 0; };
    const COLORREF colour = RGB(value(0), value(1), value(2));
    SetSelectColor(colour);
    ShowAsHex(colour);
    Apply(colour);
}

void CColorPalette::FollowSwatch() {
    if (!m_swatch) return;
    const COLORREF colour = m_swatch->GetColor();
    ShowInSpins(colour);
    SetSelectColor(colour);
    ShowAsHex(colour);
    Apply(colour);
}

void CColorPalette::FollowPresets() {
    for (CColorButton* preset : m_presets) {
        if (!preset || !preset->GetCheck()) continue;
        const COLORREF colour = preset->GetColor();
        // Colour 0 is taken as no colour: the other children keep their values and nothing is
        // reported.
        if (colour == 0) return;
        ShowInSpins(colour);
        SetSelectColor(colour);
        ShowAsHex(colour);
        Apply(colour);
        return;
    }
}

bool CColorPalette::FollowHexText() {
    if (!m_hexEdit) return false;
    const CString text = m_hexEdit->GetEditText();
    // While the user is still typing, the text is shorter than six characters and the other
    // children stay as they are.
    if (text.GetLength() != 6) return false;
    const wchar_t* digits = text.GetString();
    // "FFE100" splits into FF, E1 and 00, giving RGB(255, 225, 0). The entry's text is not written
    // back, since it is where the colour came from.
    const COLORREF colour = RGB(ScanPair(digits), ScanPair(digits + 2), ScanPair(digits + 4));
    ShowInSpins(colour);
    SetSelectColor(colour);
    Apply(colour);
    return true;
}

LRESULT CColorPalette::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    if (id == kPaletteId && code == NOTIFY_COLOR_CHANGED) {
        // Apply has already reported the colour from this picker, so the field's own notification
        // ends here instead of going to MPanel.
        FollowPalette();
        return 0;
    }
    if (id >= kRedSpinId && id <= kBlueSpinId && code == NOTIFY_SPIN_CHANGED) {
        FollowSpins();
    } else if (id == kSwatchId && code == NOTIFY_PRESSED) {
        FollowSwatch();
    } else if (id >= kFirstPresetId && id < kFirstPresetId + kPresets && code == NOTIFY_PRESSED) {
        FollowPresets();
    } else if (id == kHexEditId && code == NOTIFY_TEXT_CHANGED && !FollowHexText()) {
        // Reached when the hex text gave no colour, so an incomplete entry is not passed on.
        return 0;
    }
    return MPanel::OnMessage(id, code, wParam, lParam);
}

} // namespace Pelk

// Visible goes with a constructor that takes a visible flag but no enabled flag.
PELK_REGISTER_CONTROL(CColorPalette, Visible)
