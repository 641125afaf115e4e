#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"
#include "LayeredPopup.h"
#include "LibraryFont.h"
#include "PelkApi.h"

namespace Pelk {

// The key tip: a 190 x 100 popup whose bottom edge sits centred on a point
// above a key or button, with up to three centred lines over a nine-grid
// skin: a grey title, a white line and a larger white line. It hides when it
// loses the focus (shown without activation, it has the focus only when
// given it on purpose). Its user creates the window, shows and hides it.
//
// Threads: the window's thread only.
class PELK_API CKeyboardTips : public LayeredPopup {
public:
    CKeyboardTips();
    ~CKeyboardTips() override;

    // Loads the library's font; 1.
    int OnInitDialog() override;
    int OnKillFocus(MWindow* next) override;
    int OnPaint() override;

    // Stores the three texts and the anchor and, when the title is not
    // empty, moves the popup above the anchor and draws it. The same texts
    // at the same anchor change nothing; a null text or second text counts
    // as empty. Returns 1.
    int SetAirBladderMsg(const wchar_t* title, const wchar_t* text, const wchar_t* secondText, POINT anchor);

protected:
    // GDI fonts of the library's face, 14 and 18 pixels high, made once.
    HFONT GetGDIFont11();
    HFONT GetGDIFont2();
    // Moves the popup to the anchor and draws it, when the title is not empty.
    void AutoFit();
    void LoadTempFont();

    CString m_title;
    CString m_text;
    CString m_secondText;
    int m_anchorX = 0;
    int m_anchorY = 0;
    LibraryFont m_font;
    Gdiplus::StringFormat m_format;
    HFONT m_smallFont = nullptr;
    HFONT m_largeFont = nullptr;
};

} // namespace Pelk
