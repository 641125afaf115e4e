/*
 * A test control that paints one colour and keeps counts of its redraws, ticks and presses. The
 * constructor enters its address in a process-wide set and the destructor takes it out; the event
 * handlers and DrawControl call Check first, which compares against that set and counts calls to a
 * deleted control.
 */
#include "SolidControl.h"

#include <mutex>
#include <set>

namespace {
std::atomic<long> g_callsAfterDeath{0};
std::atomic<long> g_totalTicks{0};
std::mutex g_aliveLock;
std::set<const void*>& AliveSet() {
    static std::set<const void*> alive;
    return alive;
}
} // namespace

COLORREF SolidControl::NextColour = RGB(200, 40, 40);

SolidControl::SolidControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControl(parent, id, rect, visible, enabled, 1), m_colour(NextColour) {
    std::lock_guard<std::mutex> guard(g_aliveLock);
    AliveSet().insert(this);
}

SolidControl::~SolidControl() {
    {
        std::lock_guard<std::mutex> guard(g_aliveLock);
        AliveSet().erase(this);
    }
    // m_mark is volatile, so the compiler keeps this last write although the object is about to
    // end.
    m_mark = 0;
}

long SolidControl::CallsAfterDeath() { return g_callsAfterDeath.load(); }

long SolidControl::Alive() {
    std::lock_guard<std::mutex> guard(g_aliveLock);
    return static_cast<long>(AliveSet().size());
}

void SolidControl::Check() const {
    bool alive;
    {
        std::lock_guard<std::mutex> guard(g_aliveLock);
        alive = AliveSet().count(this) != 0;
    }
    // An address missing from the set counts at once, without reading m_mark.
    if (!alive || m_mark != kLiveMark) ++g_callsAfterDeath;
}

void SolidControl::DrawControl(HDC& hdc, CRect) {
    Check();
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    // The image is filled only while m_update is zero; otherwise the old one is copied, so a
    // colour given to SetColour shows at the next redraw.
    if (!m_update) {
        UpdateMemDC(hdc, width, height);
        HBRUSH brush = CreateSolidBrush(m_colour);
        RECT all{0, 0, width, height};
        FillRect(m_memDC, &all, brush);
        DeleteObject(brush);
        ++m_redraws;
    }
    BitBlt(hdc, m_rect.left, m_rect.top, width, height, m_memDC, 0, 0, SRCCOPY);
}

int SolidControl::OnControlTimer() {
    Check();
    // Atomic, because the ticking thread counts while the test's thread may read.
    ++m_ticks;
    ++g_totalTicks;
    // Ticks change the look: the request comes from the ticking thread.
    UpdateControl(1, 0);
    return 1;
}

long SolidControl::TotalTicks() { return g_totalTicks.load(); }

int SolidControl::OnControlMouseMove(UINT, CPoint) {
    Check();
    return 1;
}

int SolidControl::OnControlLButtonDown(UINT, CPoint) {
    Check();
    ++m_presses;
    return 1;
}

int SolidControl::OnControlLButtonUp(UINT, CPoint) {
    Check();
    return 1;
}

int SolidControl::OnControlKeyDown(UINT, UINT, UINT) {
    Check();
    return 1;
}

int SolidControl::SetControlFocus(int focus) {
    Check();
    m_focused = focus ? 1 : 0;
    return MControl::SetControlFocus(focus);
}
