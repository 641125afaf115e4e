#pragma once

#include <windows.h>

#include "MControlFont.h"
#include "OwnedImage.h"
#include "PelkApi.h"
#include "ShowModePainter.h"

namespace Pelk {

// A picture (shown by a show mode, 0 to 4) with a border strip laid over
// it as a nine-grid, that tracks hover and press and reports NOTIFY_PRESSED
// on a press inside and NOTIFY_CLICKED on the release inside after it.
// Its cache holds four looks side by side: normal, hover and pressed with
// the border, and the bare picture. Both images are its own. UI thread only.
class PELK_API CPhotoFrame : public MControlFont {
public:
    static constexpr int kBorderCorner = 12;

    CPhotoFrame(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~CPhotoFrame() override;
    CPhotoFrame(const CPhotoFrame&) = delete;
    CPhotoFrame& operator=(const CPhotoFrame&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    // The border strip; 1 or 0; no repaint.
    int SetImage(UINT resourceId, CString type, int states) override;
    int SetImage(const wchar_t* file, int states) override;

    // The picture; 1 or 0; no repaint.
    int SetPhotoFrame(const wchar_t* file, int states);
    int SetPhotoFrame(UINT resourceId, CString type, int states);
    int SetShowMode(enumShowMode mode, int corner);
    int SetShowModeMID(int left, int top, int right, int bottom);
    int GetState() const { return m_state; }

private:
    void MirrorBorder();
    // Repaints (another column) and answers 1 when the state moved.
    int ShowStateChange(int before);

    OwnedImage m_picture;
    int m_state = 0;
    ShowModePainter m_painter;
    OwnedImage m_border;
};

} // namespace Pelk
