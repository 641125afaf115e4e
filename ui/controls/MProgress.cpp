/*
 * Keeps a progress value and draws it as a filled width, in one of three styles, with optional
 * text. SetProgress, SetRun and OnControlTimer change the value through an atomic exchange and ask
 * for a re-render only if it differs from the old one. On painting, Render turns the value into a
 * pixel width once and hands it to the style in use.
 */
#include "MProgress.h"

#include <memory>

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "ImgResInfo.h"
#include "MRender.h"
#include "PaintManager.h"

namespace Pelk {
namespace {

constexpr int kStripCorner = 2;
constexpr int kPercentMaximum = 100;
constexpr int kTextBoxWidth = 60;
constexpr int kTextBoxHeight = 20;

} // namespace

MProgress::MProgress(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    SetTextColor(Gdiplus::Color(0xFF808080));
    m_alignment = 1;
    m_vAlignment = 4;
    // DrawSkinStrip uses frame 0 for the empty bar and frame 1 for the filled part.
    m_imageStates = 2;
}

MProgress::~MProgress() = default;

int MProgress::SetProgress(int progress) {
    if (!m_enabled || progress < 0) return m_progress;
    if (progress > m_maximum) progress = m_maximum;
    // exchange stores the new value and returns the old one in a single step, so a timer tick in
    // between cannot hide a change.
    if (progress != m_progress.exchange(progress)) UpdateControl(1, 0);
    return m_progress;
}

int MProgress::SetRun(int run, int progress) {
    if (!m_enabled) return m_running;
    bool changed = run != m_running;
    m_running = run;
    // Unlike SetProgress, this does not limit the value: 150 with a maximum of 100 is ignored and
    // only the flag is stored.
    if (progress >= 0 && progress <= m_maximum) {
        // The exchange has to stand left of the ||. On the right it would be skipped, and the
        // progress not stored, whenever the flag had changed.
        changed = progress != m_progress.exchange(progress) || changed;
    }
    if (changed) UpdateControl(1, 0);
    return m_running;
}

int MProgress::OnControlTimer() {
    if (!m_running || !m_visible) return 0;
    // With three ticks per step, the first two only count and the third moves the bar.
    if (++m_tickCount < m_ticksPerStep) return 1;
    m_tickCount = 0;
    int next = m_progress + 1;
    // A maximum of 0 or less leaves nothing to fill: the bar stays at 0.
    if (next >= m_maximum) next = 0;
    if (next != m_progress.exchange(next)) UpdateControl(1, 0);
    return 1;
}

// Copies the record's pointer without taking ownership, so the image must outlive its use here.
// Without a record or image, the old picture stays and nothing is repainted.
bool MProgress::TakePicture(Picture& picture, const ImgResInfo* record) {
    if (!record || !record->image) return false;
    picture.image = record->image;
    picture.width = record->width;
    picture.height = record->height;
    UpdateControl(1, 0);
    return true;
}

bool MProgress::SetBackGroundImage(const wchar_t* file) {
    return m_manager && TakePicture(m_background, m_manager->AddImgResInfo(file, 1));
}

bool MProgress::SetBackGroundImage(UINT resourceId) {
    return m_manager &&
           TakePicture(m_background, m_manager->AddImgResInfo(resourceId, L"PNG", 1, 1));
}

bool MProgress::SetForeGroundImage(const wchar_t* file) {
    return m_manager && TakePicture(m_foreground, m_manager->AddImgResInfo(file, 1));
}

bool MProgress::SetForeGroundImage(UINT resourceId) {
    return m_manager &&
           TakePicture(m_foreground, m_manager->AddImgResInfo(resourceId, L"PNG", 1, 1));
}

int MProgress::FillWidth(int width) const {
    if (m_maximum <= 0) return 0;
    // The product is formed in 64 bits because width 2000 times progress 2,000,000 exceeds an int.
    // Division rounds down: width 50 at 1 of 100 fills 0 pixels.
    return static_cast<int>(static_cast<long long>(width) * m_progress / m_maximum);
}

void MProgress::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, 1, 0, [this](Gdiplus::Graphics& graphics, int, const CRect& rect) {
        Render(graphics, rect);
    });
}

void MProgress::Render(Gdiplus::Graphics& graphics, const CRect& rect) {
    const int width = rect.Width();
    const int height = rect.Height();
    const int fill = m_progress != 0 ? FillWidth(width) : 0;
    // A foreground image takes precedence over the skin strip, and the strip over the line. A
    // background image alone has no effect on the choice and is not drawn.
    if (m_foreground.image) {
        DrawTwoImages(graphics, width, height, fill);
    } else if (m_image) {
        DrawSkinStrip(graphics, width, fill);
    } else {
        DrawLine(graphics, width, height, fill);
    }
    if (m_showText) DrawText(graphics, width);
}

void MProgress::DrawTwoImages(Gdiplus::Graphics& graphics, int width, int height, int fill) {
    if (m_background.image) {
        MRender::DrawImageFrameMID(graphics, m_background.image, CRect(0, 0, width, height), 0, 0,
                                   m_background.width, m_background.height, m_corner, 0, m_corner,
                                   0);
    }
    if (fill <= 0) return;
    // With a corner of 12 and a fill of 8, the first 8 image columns are drawn at their own width
    // and scaled only in height.
    if (fill < m_corner) {
        // Too narrow for the margins: the first columns as they are.
        graphics.DrawImage(m_foreground.image, Gdiplus::Rect(0, 0, fill, height), 0, 0, fill,
                           m_foreground.height, Gdiplus::UnitPixel);
        return;
    }
    MRender::DrawImageFrameMID(graphics, m_foreground.image, CRect(0, 0, fill, height), 0, 0,
                               m_foreground.width, m_foreground.height, m_corner, 0, m_corner, 0);
}

void MProgress::DrawSkinStrip(Gdiplus::Graphics& graphics, int width, int fill) {
    // Both frames use the fixed band height, 14 by default, and not the control's height.
    ButtonDrawing::DrawFrameNineGrid(graphics, *this, 0, CRect(0, 0, width, m_bandHeight),
                                     kStripCorner);
    if (fill <= 0) return;
    ButtonDrawing::DrawFrameNineGrid(graphics, *this, 1, CRect(0, 0, fill, m_bandHeight),
                                     kStripCorner);
}

void MProgress::DrawLine(Gdiplus::Graphics& graphics, int width, int height, int fill) {
    Gdiplus::Pen pen(m_lineColour, 1.0f);
    graphics.DrawLine(&pen, 1, height - 2, width, height - 2);
    if (fill <= 0) return;
    Gdiplus::SolidBrush brush(m_fillColour);
    // At height 20 the line is at y = 18 and the fill covers 17 to 19, hiding the line as far as
    // it reaches.
    graphics.FillRectangle(&brush, 0, height - 3, fill, 3);
}

void MProgress::DrawText(Gdiplus::Graphics& graphics, int width) {
    CString text;
    // load() passes a plain int, as an atomic cannot go through variable arguments. The percent
    // sign appears only for a maximum of 100; with 250 the bare value is shown.
    text.Format(L"%s%d%s", m_title.GetString(), m_progress.load(),
                m_maximum == kPercentMaximum ? L"%" : L"");
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(ButtonDrawing::kTextFlags);
    graphics.SetTextRenderingHint(m_renderingHint);
    Gdiplus::SolidBrush brush(m_textColor);
    // Centred across the control: width 200 puts the box at 70 to 130. Below 60 the left edge
    // becomes negative.
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>((width - kTextBoxWidth) * 0.5), 0.0f,
                             static_cast<Gdiplus::REAL>(kTextBoxWidth),
                             static_cast<Gdiplus::REAL>(kTextBoxHeight));
    graphics.DrawString(text.GetString(), text.GetLength(), font.get(), box, &format, &brush);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MProgress, VisibleEnabled)
