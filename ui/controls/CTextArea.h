#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "AreaFill.h"
#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// The background area as a text control: always an opaque fill (its
// transparencies are kept but not drawn), an optional one-pixel frame and
// its title centred over it. No factory makes it.
//
// UI thread only.
class PELK_API CTextArea : public MControlFont {
public:
    CTextArea(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
              int enabled);
    ~CTextArea() override;
    CTextArea(const CTextArea&) = delete;
    CTextArea& operator=(const CTextArea&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;

    void SetTransparent(int start, int end, COLORREF fill);
    void SetFrame(int frame, Gdiplus::Color colour, int unused);
    const AreaFill& GetFill() const { return m_fill; }

private:
    void Render(Gdiplus::Graphics& graphics, const CRect& rect);

    AreaFill m_fill;
    StateStrip m_strip{*this};
};

} // namespace Pelk
