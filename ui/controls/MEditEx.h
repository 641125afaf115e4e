#pragma once

#include "MRichEdit.h"

namespace Pelk {

// A single-line windowless rich edit whose text band sits in the middle of
// the control's height; its tip text is centred the same way.
//
// UI thread only.
class PELK_API MEditEx : public MRichEdit {
public:
    MEditEx(MObject* parent, UINT id, CRect rect, const wchar_t* text, int visible, int enabled);
    ~MEditEx() override;
    MEditEx(const MEditEx&) = delete;
    MEditEx& operator=(const MEditEx&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlRect(CRect rect) override;
};

} // namespace Pelk
