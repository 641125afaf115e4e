#pragma once

#include <windows.h>

#include "MButton.h"
#include "PelkApi.h"

namespace Pelk {

// A push button of skin frames drawn at their own size, with an optional
// icon over them and no text.
//
// UI thread only.
class PELK_API CImageButton : public MButton {
public:
    CImageButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                 int enabled);
    ~CImageButton() override;
    CImageButton(const CImageButton&) = delete;
    CImageButton& operator=(const CImageButton&) = delete;

protected:
    void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) override;
};

} // namespace Pelk
