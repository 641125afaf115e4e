#pragma once

#include <windows.h>

#include "MPanel.h"
#include "PelkApi.h"

namespace Pelk {

// A tab page: a panel that draws nothing of its own and takes the mouse
// only where one of its children lies. It passes the multimedia tick on to
// its children while it is shown.
class PELK_API MTabLayout : public MPanel {
public:
    MTabLayout(MObject* parent, UINT id, CRect rect, int visible);
    ~MTabLayout() override;
    MTabLayout(const MTabLayout&) = delete;
    MTabLayout& operator=(const MTabLayout&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int DrawSubControls(HDC& hdc, CRect clip) override;
    int OnCheckMouseResponse(UINT flags, CPoint point) override;
};

} // namespace Pelk
