/*
 * Keeps the tile as a cached picture of two columns, unchecked and checked, and shows the one that
 * m_check selects. InitControl creates the check box and the swatch before it places them, and
 * SetControlRect repeats that placement on each later call. A press checks this entry and walks
 * the parent's controls to uncheck the rest of its group, while SetCheck touches this entry alone.
 * Notifications from the two children do not change m_check here; OnMessage hands them to the
 * parent.
 */
#include "DPIControl.h"

#include <cwchar>
#include <vector>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "MRender.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kColumns = 2;
constexpr int kFrameCorner = 4;
constexpr Gdiplus::ARGB kCheckedValueColour = 0xFECA5180;

} // namespace

DPIControl::DPIControl(MObject* parent, UINT id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {}

DPIControl::~DPIControl() = default;

void DPIControl::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    m_checkBox = dynamic_cast<CCheckButton*>(CreateControl(L"CCheckButton", kCheckBoxId, CRect(), L"", 1, 1));
    if (m_checkBox) {
        m_checkBox->SetImage(L"btn_checkbox.png", 8);
        m_checkBox->SetCheck(1);
    }
    m_swatch = dynamic_cast<CColorButton*>(CreateControl(L"CColorButton", kSwatchId, CRect(), L"", 1, 1));
    if (m_swatch) {
        // The image cache keeps the first record of a file: the swatch gets
        // the check box's eight-frame strip, stretched whole.
        m_swatch->SetImage(L"btn_checkbox.png", 4);
        m_swatch->SetCheck(1);
    }
    // Both children were created with an empty rectangle, so they have no place until this call.
    SetControlRect(m_rect);
}

void DPIControl::SetControlRect(CRect rect) {
    m_rect = rect;
    auto place = [](MControl* child, CRect to) {
        if (!child) return;
        const CRect from = child->GetRect();
        child->SetControlRect(to);
        CRect both;
        // The union covers the place the child leaves as well as its new one, so that both get
        // repainted.
        both.UnionRect(&from, &to);
        child->UpdateControl(both, 0, 1);
    };
    // A tile of (0, 0, 100, 80) puts the check box at (0, 30, 24, 80) and the swatch at (80, 35,
    // 100, 75).
    place(m_checkBox, CRect(rect.left, rect.top + 30, rect.left + 24, rect.bottom));
    place(m_swatch, CRect(rect.right - 20, rect.top + 35, rect.right, rect.bottom - 5));
}

int DPIControl::SetCheck(int check) {
    if (check != m_check) {
        m_check = check;
        UpdateControl(0, 0);
    }
    return 1;
}

void DPIControl::SetDPIValue(int value) {
    if (value == m_dpiValue) return;
    m_dpiValue = value;
    // The number is drawn into both cached columns, so a new value needs them rendered again; a
    // check change only picks the other column and passes 0.
    UpdateControl(1, 0);
}

void DPIControl::SetColor(COLORREF colour) {
    m_color = colour;
    if (m_swatch && m_swatch->GetColor() != colour) m_swatch->SetColor(colour);
}

int DPIControl::ResetGroupCheck() {
    if (!m_parent) return 0;
    auto* parentControl = dynamic_cast<MControl*>(m_parent);
    std::vector<MControl*>* list = nullptr;
    // A dialog's controls are listed by the paint manager, other parents keep their own list.
    // Without a list there is nothing to uncheck and the result is still 1.
    if (std::wcscmp(m_parent->GetClassNameW(), L"MDialog") == 0) {
        if (m_manager) list = m_manager->GetControls();
    } else if (parentControl) {
        list = parentControl->GetControls();
    }
    if (!list) return 1;
    CriticalSection::Guard guard(GetChildLock());
    for (MControl* control : *list) {
        // The class test has to come before the static_cast, which checks nothing itself. Skipping
        // this entry keeps the check that OnControlLButtonDown has just set.
        if (control == this || !control->IsClass(L"DPIControl")) continue;
        auto* entry = static_cast<DPIControl*>(control);
        if (entry->m_groupName != m_groupName || !entry->m_check) continue;
        entry->m_check = 0;
        entry->UpdateControl(0, 0);
    }
    return 1;
}

int DPIControl::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    m_check = 1;
    ResetGroupCheck();
    UpdateControl(0, 0);
    return 0;
}

int DPIControl::OnControlMouseMove(UINT, CPoint) { return 0; }
int DPIControl::OnControlLButtonUp(UINT, CPoint) { return 0; }

LRESULT DPIControl::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    if (!m_parent) return 0;
    if (id == kCheckBoxId) m_parent->OnBaseMessage(m_id, code, 0, 1);
    if (id == kSwatchId) m_parent->OnBaseMessage(m_id, code, 0, 2);
    // The parent's answer to this unchanged message is the result; that of an entry-level call
    // above is dropped.
    return m_parent->OnBaseMessage(id, code, wParam, lParam);
}

void DPIControl::DrawTexts(Gdiplus::Graphics& graphics, int column, int width) {
    // Without a title the DPI value is not drawn either.
    if (m_title.IsEmpty()) return;
    Gdiplus::FontFamily* family = GetFontFamily(m_fontName.GetString());
    if (!family) return;
    Gdiplus::Font font(family, static_cast<Gdiplus::REAL>(m_fontSize - 2), m_fontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    graphics.SetTextRenderingHint(m_renderingHint);
    const Gdiplus::REAL left = static_cast<Gdiplus::REAL>(column * width);
    Gdiplus::SolidBrush captionBrush(m_textColor);
    graphics.DrawString(m_title.GetString(), -1, &font, Gdiplus::RectF(left, 10, width, 20), &format,
                        &captionBrush);
    wchar_t value[16];
    swprintf(value, 16, L"%d", m_dpiValue);
    Gdiplus::SolidBrush valueBrush(column == 0 ? m_textColor : Gdiplus::Color(kCheckedValueColour));
    graphics.DrawString(value, -1, &font, Gdiplus::RectF(left + 22, 35, width - 44, 20), &format,
                        &valueBrush);
}

void DPIControl::RenderColumns(HDC cache, int width, int height) {
    Gdiplus::Graphics graphics(cache);
    for (int column = 0; column < kColumns; ++column) {
        if (m_image) {
            // With a width of 100 and a height of 80, column 1 gets the frame (122, 35, 178, 75)
            // and takes its source from x = m_imageWidth.
            const CRect frame(column * width + 22, 35, column * width + width - 22, height - 5);
            MRender::DrawImageFrame(graphics, m_image, frame, column * m_imageWidth, 0, m_imageWidth,
                                    m_imageHeight, kFrameCorner);
        }
        DrawTexts(graphics, column, width);
    }
}

void DPIControl::DrawControl(HDC& hdc, CRect) {
    // Any non-zero check maps to column 1, since only columns 0 and 1 are rendered.
    DrawCachedFrame(hdc, m_check ? 1 : 0, kColumns,
                    [this](HDC cache, int width, int height) { RenderColumns(cache, width, height); });
}

} // namespace Pelk
