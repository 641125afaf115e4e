/*
 * Shows a battery as layered pictures in a single slice. SetImage and SetBatteryIcon load the
 * pictures and record their sizes, and SetBatteryInfo stores level and charging and asks for a new
 * rendering. DrawControl then has the strip call DrawGauge, which paints the background, the fill
 * cut to the level, and last either the charge icon or the percentage. The sizes read at load time
 * drive the whole layout, so text and icon line up with the background picture rather than with
 * the control's width.
 */
#include "BatteryCtrl.h"

#include "ControlFactory.h"
#include "MRender.h"
#include "Manager.h"

namespace Pelk {
namespace {

constexpr int kChargeGap = 5;

// A null or empty name gives nullptr without calling the loader. The caller owns the picture and
// must delete it.
Gdiplus::Image* LoadSkinPicture(const wchar_t* file) {
    if (!file || !*file) return nullptr;
    return MRender::LoadImageFromFile(GetSkinPath() + file);
}

} // namespace

BatteryCtrl::BatteryCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    m_fontSize = 14;
    m_runTimer = 1;
}

BatteryCtrl::~BatteryCtrl() {
    delete m_background;
    delete m_charge;
    delete m_fill;
}

void BatteryCtrl::InitControl(PaintManager*) { AddMTimer(); }

int BatteryCtrl::SetImage(const wchar_t* file, int) {
    // The old picture goes first, so a failed load leaves none. The width and height are then not
    // updated, and the last values still place the text and the charge icon.
    delete m_background;
    m_background = LoadSkinPicture(file);
    if (!m_background) return 0;
    m_imageWidth = static_cast<int>(m_background->GetWidth());
    m_imageHeight = static_cast<int>(m_background->GetHeight());
    return 1;
}

int BatteryCtrl::SetBatteryIcon(const wchar_t* fillFile, const wchar_t* chargeFile) {
    delete m_fill;
    delete m_charge;
    m_fill = LoadSkinPicture(fillFile);
    m_charge = LoadSkinPicture(chargeFile);
    // Sizes are read only from a picture that loaded; drawing tests the pointer before it uses
    // them.
    if (m_fill) {
        m_fillWidth = static_cast<int>(m_fill->GetWidth());
        m_fillHeight = static_cast<int>(m_fill->GetHeight());
    }
    if (m_charge) {
        m_chargeWidth = static_cast<int>(m_charge->GetWidth());
        m_chargeHeight = static_cast<int>(m_charge->GetHeight());
    }
    return 1;
}

void BatteryCtrl::SetBatteryInfo(int level, int charging) {
    // An unchanged pair returns early, so a caller may report the same reading repeatedly without
    // causing a repaint.
    if (level == m_level && charging == m_charging) return;
    m_level = level;
    m_charging = charging;
    UpdateControl(1, 0);
}

void BatteryCtrl::DrawControl(HDC& hdc, CRect) {
    // One slice, shown at index 0, because the gauge has no hover or pressed look.
    m_strip.Paint(hdc, 1, 0,
                  [this](Gdiplus::Graphics& graphics, int, const CRect&) { DrawGauge(graphics); });
}

void BatteryCtrl::DrawGauge(Gdiplus::Graphics& graphics) {
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    if (m_background) {
        graphics.DrawImage(m_background, Gdiplus::Rect(0, 0, m_imageWidth, m_imageHeight), 0, 0,
                           m_imageWidth, m_imageHeight, Gdiplus::UnitPixel);
    }
    const int percent = m_charging ? m_chargingLevel : m_level;
    // Multiplying before dividing keeps the integer result useful: 75 percent of a 38-pixel fill
    // is 2850 / 100 = 28 pixels, while 75 / 100 first would give 0.
    const int fillWidth = m_fill ? percent * m_fillWidth / 100 : 0;
    if (fillWidth > 0) {
        // Source and target have the same width, so the fill is cut off at the level and not
        // squeezed.
        graphics.DrawImage(m_fill, Gdiplus::Rect(0, 0, fillWidth, m_fillHeight), 0, 0, fillWidth,
                           m_fillHeight, Gdiplus::UnitPixel);
    }
    if (m_charging) {
        if (m_charge) {
            // Centres the icon on the control's height, truncating halves: height 20 and icon 11
            // give 4.5, so y is 4.
            const int y = static_cast<int>((m_rect.Height() - m_chargeHeight) * 0.5);
            graphics.DrawImage(m_charge,
                               Gdiplus::Rect(m_imageWidth + kChargeGap, y, m_chargeWidth,
                                             m_chargeHeight),
                               0, 0, m_chargeWidth, m_chargeHeight, Gdiplus::UnitPixel);
        }
        // Leaves before the text, so no percentage appears while charging, even when there is no
        // icon to draw.
        return;
    }
    if (m_level != 0) DrawLevelText(graphics);
}

void BatteryCtrl::DrawLevelText(Gdiplus::Graphics& graphics) {
    m_title.Format(L"%d%%", m_level);
    // The family is borrowed, so it is not deleted here; null falls back to the generic sans-serif
    // face.
    Gdiplus::FontFamily* family = GetFontFamily(m_fontName.GetString());
    Gdiplus::Font font(family ? family : Gdiplus::FontFamily::GenericSansSerif(),
                       static_cast<Gdiplus::REAL>(m_fontSize), m_fontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    graphics.SetTextRenderingHint(m_renderingHint);
    Gdiplus::SolidBrush brush(m_textColor);
    // The box is as wide as the background picture, not the control, so the text is centred on the
    // battery and stays clear of the icon's place beside it.
    const Gdiplus::RectF layout(0.0f, 0.0f, static_cast<Gdiplus::REAL>(m_imageWidth),
                                static_cast<Gdiplus::REAL>(m_rect.Height()));
    graphics.DrawString(m_title.GetString(), m_title.GetLength(), &font, layout, &format, &brush);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(BatteryCtrl, VisibleEnabled)
