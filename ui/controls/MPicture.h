#pragma once

#include <windows.h>

#include "MControlFont.h"
#include "OwnedImage.h"
#include "PelkApi.h"
#include "ShowModePainter.h"

namespace Pelk {

// One image in the control's rectangle, by one of six show modes. The
// control loads its images itself and deletes them with itself. Sends
// nothing. UI thread only.
class PELK_API MPicture : public MControlFont {
public:
    MPicture(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~MPicture() override;
    MPicture(const MPicture&) = delete;
    MPicture& operator=(const MPicture&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    // Replaces the image; on success 1. A file repaints (re-render) whether
    // it loaded or not, a resource only when it loaded.
    int SetImage(UINT resourceId, CString type, int states) override;
    int SetImage(const wchar_t* file, int states) override;

    // 0 and no change when the mode is the current one (and, for mode 3,
    // so is the corner); else stores both, re-renders and answers 1.
    int SetShowMode(enumShowMode mode, int corner);
    int SetShowModeMID(int left, int top, int right, int bottom);
    // The part of the image that mode 5 shows; takes effect at the next
    // re-render.
    void SetCustomRect(CRect rect) { m_painter.sourceRect = rect; }
    enumShowMode GetShowMode() const { return m_painter.mode; }

private:
    void MirrorImage();

    OwnedImage m_owned;
    ShowModePainter m_painter;
};

} // namespace Pelk
