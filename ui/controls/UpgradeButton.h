#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MControlFont.h"
#include "PelkApi.h"
#include "PushBehaviour.h"
#include "StateStrip.h"

namespace Pelk {

// A push button that can carry a red badge with "1" in its top-right
// corner, to say that an update waits. Its skin frame is drawn at its own
// size when it is exactly as large as the button, else as a nine-grid.
//
// UI thread only.
class PELK_API UpgradeButton : public MControlFont {
public:
    UpgradeButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                  int enabled);
    ~UpgradeButton() override;
    UpgradeButton(const UpgradeButton&) = delete;
    UpgradeButton& operator=(const UpgradeButton&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

    // Shows (non-zero) or removes the badge; re-renders on a change.
    void SetUpgradeStatus(int status);
    int GetUpgradeStatus() const { return m_status; }
    int GetState() const { return m_push.State(); }

private:
    void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);
    void DrawBadge(Gdiplus::Graphics& graphics, const CRect& sliceRect);

    PushBehaviour m_push{*this, PushBehaviour::Cursor::Unchanged};
    int m_corner = 8;
    int m_status = 0;
    StateStrip m_strip{*this};
};

} // namespace Pelk
