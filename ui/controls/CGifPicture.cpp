/*
 * Playback hangs on m_currentFrame: the tick, SetRunState and the pointer only change this number
 * and ask for a repaint, and DrawControl turns it into a selected frame. A frame count of 0 or 1
 * makes the image a still one and switches those paths off. SetImage must therefore run
 * OnSetImage, which does the counting, before anything can play.
 */
#include "CGifPicture.h"

#include <vector>

#include "ControlFactory.h"
#include "ImgResInfo.h"
#include "PaintManager.h"
#include "PictureBackdrop.h"
#include "ShowModePainter.h"

namespace Pelk {
namespace {

// The cache splits every strip into frames; a GIF is asked for as four.
constexpr int kCacheFrames = 4;

} // namespace

CGifPicture::CGifPicture(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    m_runTimer = 1;
    m_imageStates = 1;
    m_running = 0;
}

// The image is the cache's.
CGifPicture::~CGifPicture() { m_image = nullptr; }

int CGifPicture::SetImage(const wchar_t* file, int) {
    if (!m_manager) return 0;
    const ImgResInfo* record = m_manager->AddImgResInfo(file, kCacheFrames);
    // On failure the earlier image and its frame count stay in use.
    if (!record) return 0;
    m_imageStates = kCacheFrames;
    m_image = record->image;
    m_imageWidth = record->width;
    m_imageHeight = record->height;
    if (m_visible) UpdateControl(1, 0);
    OnSetImage(m_image);
    return 0;
}

void CGifPicture::OnSetImage(Gdiplus::Image* image) {
    // Zeroed first, so that each early return below leaves a still image.
    m_frameCount = 0;
    if (!image) return;
    const UINT dimensions = image->GetFrameDimensionsCount();
    if (dimensions == 0) {
        m_image = nullptr;
        return;
    }
    std::vector<GUID> list(dimensions);
    if (image->GetFrameDimensionsList(list.data(), dimensions) != Gdiplus::Ok) return;
    // Only the first dimension is counted; for a GIF that is time, the one m_dimension selects by.
    m_frameCount = static_cast<int>(image->GetFrameCount(&list[0]));
}

int CGifPicture::SetRunState(int run, int frame) {
    if (m_frameCount <= 1) return 0;
    m_currentFrame = frame;
    m_running = run != 0 ? 1 : 0;
    // Gives the chosen frame its full five ticks before the next one.
    m_tickCount = 0;
    if (m_visible) UpdateControl(0, 0);
    return 1;
}

void CGifPicture::SelectActiveFrame(int frame) {
    // The range check sits here because SetRunState stores its frame unchecked.
    if (!m_image || m_frameCount <= 1 || frame < 0 || frame >= m_frameCount) return;
    m_image->SelectActiveFrame(&m_dimension, static_cast<UINT>(frame));
}

void CGifPicture::ActiveNextFrame() {
    if (!m_image || m_frameCount < 2) return;
    // Steps a counter of its own, apart from m_currentFrame: with three frames it goes 1, 2, 0.
    m_nextFrame = m_nextFrame + 1 >= m_frameCount ? 0 : m_nextFrame + 1;
    m_image->SelectActiveFrame(&m_dimension, static_cast<UINT>(m_nextFrame));
}

int CGifPicture::OnControlTimer() {
    if (!m_running || !m_visible) return 0;
    if (++m_tickCount < kTicksPerFrame) return 0;
    m_tickCount = 0;
    const int current = m_currentFrame;
    if (current <= m_frameCount) {
        // Wraps after the last frame: with four frames, 3 is followed by 0.
        m_currentFrame = current + 1 >= m_frameCount ? 0 : current + 1;
        UpdateControl(1, 0);
    }
    return 0;
}

void CGifPicture::DrawControl(HDC& hdc, CRect) {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (width <= 0 || height <= 0) return;
    const HDC backdrop = PictureBackdrop(*this, hdc, width, height);
    if (backdrop && m_image) {
        // Must come right before the drawing, as another user of the shared image may have left a
        // different frame active.
        SelectActiveFrame(m_currentFrame);
        Gdiplus::Graphics graphics(backdrop);
        // The source is the whole image, so its own size is used and not m_imageWidth, which comes
        // from a record asked for as four frames.
        ShowModePainter::DrawStretched(graphics, m_image, CRect(0, 0, width, height), 0, 0,
                                       static_cast<int>(m_image->GetWidth()),
                                       static_cast<int>(m_image->GetHeight()));
    }
    if (!m_memDC) return;
    ::BitBlt(hdc, m_rect.left, m_rect.top, width, height, m_memDC, 0, 0, SRCCOPY);
}

int CGifPicture::OnControlMouseMove(UINT, CPoint point) {
    if (!m_enabled || m_pressed || !m_mouseMoveActive) return 0;
    if (m_rect.PtInRect(point)) {
        if (m_frameCount > 1) {
            // Every move inside goes back to frame 0, not just the one that enters.
            m_running = 1;
            m_currentFrame = 0;
            UpdateControl(0, 0);
        }
        return 0;
    }
    if (m_frameCount > 1) {
        m_running = 0;
        m_currentFrame = 0;
        UpdateControl(0, 0);
    }
    m_currentFrame = 0;
    return 0;
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CGifPicture, VisibleEnabled)
