#pragma once

#include "MControlFont.h"

// A picture control that shows frame State() of its skin strip over its
// whole rectangle, the way skinned controls pick a frame by their state:
// its cached image holds every state, drawn once.
class StripControl : public Pelk::MControlFont {
public:
    StripControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled);

    void SetState(int state);
    int State() const { return m_state; }
    // How often the cache was drawn anew.
    int CacheRenders() const { return m_cacheRenders; }
    void DrawControl(HDC& hdc, CRect clip) override;

private:
    int m_state = 0;
    int m_cacheRenders = 0;
};
