/*
 * Paints through m_strip either four button slices, picked by the push state, or a single progress
 * slice; m_progress alone decides which on every draw. Mouse input goes to m_push in both looks,
 * so the state keeps following the pointer while the bar is shown and is the one drawn when
 * progress returns to 0.
 */
#include "DownloadButton.h"

#include <memory>

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "IconStrip.h"

namespace Pelk {
namespace {

constexpr int kSlices = 4;
// Both looks share one skin: these two frames are also button slices 0 and 1.
constexpr int kTrackFrame = 0;
constexpr int kFillFrame = 1;

} // namespace

DownloadButton::DownloadButton(MObject* parent, UINT id, CRect rect, const wchar_t* title,
                               int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
    m_alignment = 1;
    // The base takes the enabled flag, but m_push has to be put into the disabled state here.
    if (!enabled) m_push.SetState(ButtonDrawing::kDisabled);
}

DownloadButton::~DownloadButton() { delete m_icon; }

void DownloadButton::SetDownloadProcess(int progress) {
    if (progress == m_progress) return;
    m_progress = progress;
    UpdateControl(1, 0);
}

int DownloadButton::SetIconImage(const wchar_t* file, int frames) {
    IconStrip loaded = IconStrip::Load(file, frames);
    // The old icon goes even when the new file fails to load; the sizes then become 0, while
    // m_iconFrames keeps its earlier count.
    delete m_icon;
    m_icon = loaded.image;
    m_iconWidth = loaded.frameWidth;
    m_iconHeight = loaded.height;
    if (m_icon) m_iconFrames = frames;
    return m_icon ? 1 : 0;
}

void DownloadButton::DrawControl(HDC& hdc, CRect) {
    if (m_progress > 0) {
        m_strip.Paint(hdc, 1, 0, [this](Gdiplus::Graphics& graphics, int, const CRect& sliceRect) {
            DrawProgress(graphics, sliceRect);
        });
        return;
    }
    m_strip.Paint(hdc, kSlices, m_push.State(),
                  [this](Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
                      DrawButtonSlice(graphics, slice, sliceRect);
                  });
}

void DownloadButton::DrawButtonSlice(Gdiplus::Graphics& graphics, int slice,
                                     const CRect& sliceRect) {
    ButtonDrawing::DrawFrameNineGrid(graphics, *this, slice, sliceRect, m_corner);
    ButtonDrawing::DrawCentredTitle(graphics, *this, m_title, sliceRect, slice);
}

void DownloadButton::DrawProgress(Gdiplus::Graphics& graphics, const CRect& sliceRect) {
    ButtonDrawing::DrawFrameNineGrid(graphics, *this, kTrackFrame, sliceRect, m_corner);
    // Whole pixels, rounded down: 33 percent of 150 is 49, and 1 percent of 50 is 0, for which no
    // fill is drawn.
    const CRect fill(0, 0, sliceRect.Width() * m_progress / 100, sliceRect.Height());
    if (fill.Width() > 0) {
        ButtonDrawing::DrawFrameNineGrid(graphics, *this, kFillFrame, fill, m_corner);
    }
    CString text;
    text.Format(L"%d%%", m_progress);
    // Centred in the text colour in every state: the normal slice's colours.
    ButtonDrawing::DrawCentredTitle(graphics, *this, text, sliceRect, ButtonDrawing::kNormal);
}

void DownloadButton::SetControlEnabled(int enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_push.EnabledChanged(enabled);
}

int DownloadButton::OnControlMouseMove(UINT, CPoint point) { return m_push.MouseMove(point); }

int DownloadButton::OnControlLButtonDown(UINT, CPoint point) { return m_push.LButtonDown(point); }

int DownloadButton::OnControlLButtonUp(UINT, CPoint point) { return m_push.LButtonUp(point); }

int DownloadButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
    return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

} // namespace Pelk

// TitleVisibleEnabled matches the constructor's arguments after parent, id and rectangle, so the
// two have to change together.
PELK_REGISTER_CONTROL(DownloadButton, TitleVisibleEnabled)
