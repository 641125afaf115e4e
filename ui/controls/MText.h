#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"
#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// The label: its title in one rectangle, aligned by the control's alignment,
// over the parent's background or a fill of its own, with an optional icon
// (the first frame of its skin image) at the left, an optional one-pixel
// shadow, single-line (cut at the edge) or wrapped. One part of the title,
// the mark text, may be drawn in a colour of its own. A label is created
// disabled, sends nothing and swallows the wheel.
//
// UI thread only.
class PELK_API MText : public MControlFont {
public:
    MText(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible);
    ~MText() override;
    MText(const MText&) = delete;
    MText& operator=(const MText&) = delete;

    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;

    // Each re-renders only when something it stores differs.
    void SetMarkText(const wchar_t* mark);
    void SetMarkText(const wchar_t* mark, Gdiplus::Color colour, int start);
    void SetMarkText(const wchar_t* title, const wchar_t* mark, Gdiplus::Color colour, int start);
    void SetTitleMarkText(const wchar_t* title, const wchar_t* mark, int unused);
    // A changed flag takes the colour with it; the same flag again keeps the
    // colour it had. Re-renders either way.
    void EnableTextBack(int enable, Gdiplus::Color colour);
    void EnableShadow(int enable) { m_shadow = enable; }
    void EnableMultiLine(int enable) { m_multiLine = enable; }
    void EnableVCenter(int enable) { m_vCenter = enable; }
    int GetVirtualHeight() { return 0; }

    CString GetMarkText() const { return m_markText; }
    int GetMarkStart() const { return m_markStart; }
    Gdiplus::Color GetMarkColor() const { return m_markColour; }
    Gdiplus::Color GetBackColor() const { return m_backColour; }
    // Where the mark text starts in the title (characters), -1 for none.
    int FindMark() const;

private:
    void Render(Gdiplus::Graphics& graphics, const CRect& rect);
    void DrawMarked(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                    const Gdiplus::StringFormat& format, int offset, int position,
                    const CRect& rect);
    void DrawPart(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::Font& font,
                  const Gdiplus::StringFormat& format, Gdiplus::Color colour, int x, int y,
                  const CRect& rect);

    int m_shadow = 0;
    int m_back = 0;
    Gdiplus::Color m_backColour{0xFF008000};
    Gdiplus::Color m_shadowColour{0xFF505050};
    Gdiplus::Color m_markColour{0xFFED801B};
    CString m_markText;
    int m_markStart = 0;
    int m_multiLine = 0;
    int m_vCenter = 0;
    StateStrip m_strip{*this};
};

} // namespace Pelk
