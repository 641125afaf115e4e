// The paint manager's self-drawn caret (for layered windows, where the
// system caret does not show) and its message and progress overlay, with the
// Win32 timers that drive both.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>

#include "MCaretObject.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

// A message stands for this long at full strength, then OnOwnTimer starts its fade.
constexpr UINT kMessageShownMs = 3000;
constexpr UINT kFadeMs = 50;
constexpr UINT kProgressMs = 10;
// From 255 the fade reaches 25 after 23 ticks; the 24th gives 15, which is below kFadeEnd and is
// set to 0. At 50 ms a tick that is about 1.2 seconds.
constexpr int kFadeStep = 10;
constexpr int kFadeEnd = 20;
// At 2 points a tick the bar needs 50 ticks from 0 to 100.
constexpr int kProgressStep = 2;
constexpr int kDrawnFromAlpha = 10;
// A progress jump of at most this much is shown at once rather than climbed.
constexpr int kProgressJump = 5;
constexpr BYTE kCaretAlpha = 0xFE;
constexpr int kStripHeight = 60;
constexpr int kStripGap = 2;

} // namespace

// --- timers ------------------------------------------------------------------------

bool PaintManager::OnOwnTimer(UINT id) {
    // Answers true for the timers that belong to the caret and the overlay, and false for other
    // ids, which are left to the caller.
    switch (id) {
    case PELK_TIMER_CARET:
        InvalidateCaret();
        // Each tick swaps the phases; DrawCaret fills the caret in phase 1 and leaves it out in
        // phase 0.
        m_caretPhase = m_caretPhase ? 0 : 1;
        return true;
    case PELK_TIMER_MESSAGE_SHOWN:
        ::KillTimer(m_paintWnd, PELK_TIMER_MESSAGE_SHOWN);
        ::SetTimer(m_paintWnd, PELK_TIMER_OVERLAY_FADE, kFadeMs, nullptr);
        return true;
    case PELK_TIMER_OVERLAY_FADE:
        m_overlayAlpha -= kFadeStep;
        if (m_overlayAlpha < kFadeEnd) {
            m_overlayAlpha = 0;
            // Lets the next bar climb from 0 again.
            m_shownProgress = 0;
            ::KillTimer(m_paintWnd, PELK_TIMER_OVERLAY_FADE);
        }
        // Needed on the last tick too, to clear the overlay from the window.
        InvalidateOverlay();
        return true;
    case PELK_TIMER_PROGRESS_ADVANCE:
        // The bar climbs to its target and never past it.
        m_shownProgress = std::min(m_shownProgress + kProgressStep, std::max(m_targetProgress, 0));
        // Win32 timers repeat until killed. A climb from 38 to 45 shows 40, 42, 44 and 45, and
        // ends here.
        if (m_shownProgress >= m_targetProgress) ::KillTimer(m_paintWnd, PELK_TIMER_PROGRESS_ADVANCE);
        InvalidateOverlay();
        if (m_shownProgress >= 100) ::SetTimer(m_paintWnd, PELK_TIMER_OVERLAY_FADE, kFadeMs, nullptr);
        return true;
    default:
        return false;
    }
}

// --- caret ----------------------------------------------------------------------------

void PaintManager::InvalidateCaret() { InvalidateRect(m_caretRect, FALSE); }

// Sizes the caret and keeps its position; SetCaretPos moves it. The system caret is made alongside
// the drawn one.
int PaintManager::CreateCaret(HBITMAP bitmap, int width, int height) {
    if (HasWindow()) ::CreateCaret(m_paintWnd, bitmap, width, height);
    m_caretRect.right = m_caretRect.left + width;
    m_caretRect.bottom = m_caretRect.top + height;
    return 1;
}

int PaintManager::SetCaretPos(MCaretObject* edit, int x, int y) {
    // If the system refuses the move, the drawn caret and its owner stay as they were.
    if (!::SetCaretPos(x, y)) return 0;
    m_caretObject = edit;
    // Invalidated before and after the move: the first call clears the old place, the second shows
    // the new one.
    InvalidateCaret();
    m_caretRect.MoveToXY(x, y);
    InvalidateCaret();
    return 1;
}

int PaintManager::ShowCaret(int show) {
    if (show == m_caretShown) return 1;
    m_caretShown = show;
    if (show) {
        if (HasWindow()) ::SetTimer(m_paintWnd, PELK_TIMER_CARET, ::GetCaretBlinkTime(), nullptr);
        // Starts in the visible phase, so the caret appears at once instead of after a first blink
        // interval.
        if (!m_caretPhase) {
            InvalidateCaret();
            m_caretPhase = 1;
        }
    } else {
        if (HasWindow()) ::KillTimer(m_paintWnd, PELK_TIMER_CARET);
        if (m_caretPhase) InvalidateCaret();
        m_caretPhase = 0;
    }
    return 1;
}

void PaintManager::DrawCaret(HDC hdc, const CRect& clip) {
    // Painting also notices that the caret's owner or the window has lost the keyboard focus, and
    // stops the blinking there.
    if (m_caretObject && (!m_caretObject->IsCaretFocused() || ::GetFocus() != m_paintWnd)) {
        if (HasWindow()) ::KillTimer(m_paintWnd, PELK_TIMER_CARET);
        if (m_caretPhase) InvalidateCaret();
        m_caretPhase = 0;
        return;
    }
    if (!m_caretPhase || !m_caretShown || !m_caretObject) return;
    CRect caret;
    if (!caret.IntersectRect(&m_caretRect, &clip)) return;
    // Replaces the top byte of the colour with the caret's own alpha: 0xFF336699 is drawn as
    // 0xFE336699.
    const DWORD rgb = m_caretObject->GetCaretColor() & 0x00FFFFFFu;
    Gdiplus::Graphics graphics(hdc);
    Gdiplus::SolidBrush brush(Gdiplus::Color((static_cast<Gdiplus::ARGB>(kCaretAlpha) << 24) | rgb));
    graphics.FillRectangle(&brush, static_cast<INT>(caret.left), static_cast<INT>(caret.top), caret.Width(),
                           caret.Height());
}

// --- overlay ----------------------------------------------------------------------------

void PaintManager::InvalidateOverlay() { InvalidateRect(m_overlayRect, FALSE); }

// Both timers of an earlier message are stopped first, or they would fade the new one too early.
// Setting the shown progress to 0 makes DrawOverlay choose the layout without a bar.
void PaintManager::SetMessage(CString text, CRect rect, MsgLevel level) {
    if (HasWindow()) {
        ::KillTimer(m_paintWnd, PELK_TIMER_MESSAGE_SHOWN);
        ::KillTimer(m_paintWnd, PELK_TIMER_OVERLAY_FADE);
    }
    m_overlayAlpha = 255;
    m_overlayText = text;
    m_overlayLevel = level;
    m_overlayRect = rect;
    m_shownProgress = 0;
    InvalidateOverlay();
    if (HasWindow()) ::SetTimer(m_paintWnd, PELK_TIMER_MESSAGE_SHOWN, kMessageShownMs, nullptr);
}

void PaintManager::SetProgress(int percent, CString text, CRect rect) {
    // A repeated percentage changes nothing, not even the text or the rectangle.
    if (percent == m_targetProgress) return;
    // A new run of the bar stops the fade of the last one.
    if (percent < kProgressJump && HasWindow()) ::KillTimer(m_paintWnd, PELK_TIMER_OVERLAY_FADE);
    m_overlayAlpha = 255;
    m_overlayText = text;
    m_targetProgress = percent;
    // An empty rectangle stands for a strip along the bottom of the client area: in one 400 high
    // it runs from 340 to 398.
    if (rect.IsRectEmpty()) {
        CRect client;
        if (HasWindow()) ::GetClientRect(m_paintWnd, &client);
        rect = client;
        rect.top = client.bottom - kStripHeight;
        rect.bottom = client.bottom - kStripGap;
    }
    m_overlayRect = rect;
    // From 10, a step to 16 climbs by timer while 15 is shown at once. A fall, such as 80 to 10,
    // is negative here and is shown at once too. The climb returns without invalidating, which its
    // first tick does.
    if (m_targetProgress - m_shownProgress > kProgressJump) {
        if (HasWindow()) ::SetTimer(m_paintWnd, PELK_TIMER_PROGRESS_ADVANCE, kProgressMs, nullptr);
        return;
    }
    m_shownProgress = m_targetProgress;
    InvalidateOverlay();
    // Covers a bar that gets to 100 without climbing; for a climb OnOwnTimer starts the fade.
    if (m_shownProgress >= 100 && HasWindow()) ::SetTimer(m_paintWnd, PELK_TIMER_OVERLAY_FADE, kFadeMs, nullptr);
}

void PaintManager::DrawOverlay(HDC hdc) {
    // Without text nothing is drawn, whatever the progress.
    if (m_overlayAlpha <= kDrawnFromAlpha || m_overlayText.IsEmpty()) return;
    const BYTE alpha = static_cast<BYTE>(std::min(m_overlayAlpha, 255));
    const CRect& box = m_overlayRect;
    Gdiplus::Graphics graphics(hdc);
    Gdiplus::SolidBrush edge(Gdiplus::Color(alpha, 0xE6, 0xE6, 0xE6));
    Gdiplus::SolidBrush inside(Gdiplus::Color(alpha, 0xFE, 0xFE, 0xFE));
    graphics.FillRectangle(&edge, static_cast<INT>(box.left), static_cast<INT>(box.top), box.Width(), box.Height());
    // Inset by 2 on each side, so the first fill remains visible as a border 2 pixels wide.
    graphics.FillRectangle(&inside, static_cast<INT>(box.left + 2), static_cast<INT>(box.top + 2), box.Width() - 4,
                           box.Height() - 4);

    Gdiplus::SolidBrush ink(Gdiplus::Color(alpha, 0x05, 0x05, 0x05));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    const Gdiplus::FontFamily* family = FindTempFont(m_fontFace);
    // The generic family is a shared object of GDI+ and must not be deleted.
    if (!family) family = Gdiplus::FontFamily::GenericSansSerif();
    Gdiplus::Font font(family, 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const int length = m_overlayText.GetLength();
    // No progress means a plain message: text from the left in a fixed area of 190 by 50, whatever
    // the width of the box.
    if (m_shownProgress <= 0) {
        const Gdiplus::RectF layout(static_cast<float>(box.left + 5), static_cast<float>(box.top + 5), 190.0f, 50.0f);
        graphics.DrawString(m_overlayText.GetString(), length, &font, layout, &format, &ink);
        return;
    }
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    const Gdiplus::RectF layout(static_cast<float>(box.left + 5), static_cast<float>(box.top + 5),
                                static_cast<float>(box.Width() - 10), 30.0f);
    graphics.DrawString(m_overlayText.GetString(), length, &font, layout, &format, &ink);
    // The track and the bar have fixed alphas of their own and do not follow the fade of the box
    // and text.
    Gdiplus::Pen line(Gdiplus::Color(0xC8C8C8C8), 1.0f);
    const INT lineY = box.bottom - 15;
    graphics.DrawLine(&line, static_cast<INT>(box.left + 10), lineY, static_cast<INT>(box.right - 20), lineY);
    Gdiplus::SolidBrush bar(Gdiplus::Color(0xFEFFE100));
    // The full length is the box less 10 on each side: a box 220 wide at 50 percent gets 200 * 50
    // / 100 = 100 pixels. Multiplying before dividing keeps the integer result from falling to 0.
    const int barWidth = (box.Width() - 20) * m_shownProgress / 100;
    graphics.FillRectangle(&bar, static_cast<INT>(box.left + 10), static_cast<INT>(box.bottom - 16), barWidth, 3);
}

} // namespace Pelk
