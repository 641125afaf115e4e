#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "AirBladderTypes.h"
#include "CString.h"
#include "LayeredPopup.h"
#include "LibraryFont.h"
#include "PelkApi.h"
#include "SkinImage.h"

namespace Pelk {

// The balloon tip: a short text of one or more lines (a line feed starts a
// new one) next to a screen point, over a nine-grid skin in the library's
// own font. It hides itself after five seconds unless told to stay, and when
// it loses the focus (except in mode 5). Each paint manager owns at most one;
// the owner destroys the window and then deletes the object. Shown without
// activation, it has the focus only when given it on purpose; its paint
// manager hides it as losing the focus does when its window is pressed or
// deactivated, which is where an active balloon lost the focus.
//
// Threads: the window's thread only, like its paint manager's balloon calls.
class PELK_API MAirBladder : public LayeredPopup {
public:
    MAirBladder();
    ~MAirBladder() override;

    // Loads the library's font; 1.
    int OnInitDialog() override;
    int OnKillFocus(MWindow* next) override;
    int OnPaint() override;
    void OnTimer(UINT id) override;

    int LoadArrowLImage(CString file);
    int LoadArrowLImage(UINT resourceId, CString type);
    int LoadArrowRImage(CString file);
    int LoadArrowRImage(UINT resourceId, CString type);
    int LoadArrowTImage(CString file);
    int LoadArrowTImage(UINT resourceId, CString type);

    // Places, sizes and paints the balloon for the text (null counts as
    // empty) and starts its five-second timer unless type is 4. A request
    // equal to the last one in every part changes nothing. Returns 1.
    int SetAirBladderMsg(const wchar_t* text, POINT point, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode);

protected:
    // Places and sizes the window for the present text and paints it.
    void AutoFit();
    void LoadTempFont();

    CString m_text;
    POINT m_point{0, 0};
    AIRBLADDER_TYPE m_type = AIRBLADDER_TYPE_TIMED;
    AIRBLADDER_MODE m_mode = AIRBLADDER_MODE_BELOW;
    LibraryFont m_font;
    Gdiplus::StringFormat m_format;
    SkinImage m_arrowTop;
    SkinImage m_arrowLeft;
    SkinImage m_arrowRight;
    // The lines the painting lays the text out in.
    int m_lineCount = 1;
};

} // namespace Pelk
