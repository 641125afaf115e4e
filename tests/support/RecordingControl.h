#pragma once

#include <windows.h>

#include <vector>

#include "MControl.h"

// A control that fills its rectangle with one colour and writes every input
// call its own handlers get, with its id, into one log shared by all
// controls of this kind, so tests see the order across controls.
class RecordingControl : public Pelk::MControl {
public:
    enum class Call { Move, Down, Up, DoubleClick, RightDown, RightUp, Scroll, Key, Focus };
    struct Entry {
        UINT id;
        Call call;
        CPoint point; // mouse calls
        UINT value;   // scroll direction, virtual key or focus state
        UINT extra;   // key modifiers
    };

    RecordingControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled);

    static std::vector<Entry>& Log();
    // The entries of one call, in order, from the whole log.
    static std::vector<Entry> Calls(Call call);
    static std::vector<Entry> Calls(UINT id, Call call);

    static COLORREF NextColour; // the colour of the next control made (0x00BBGGRR)
    COLORREF Colour() const { return m_colour; }
    // Whether scrolls and keys are taken (non-zero result) or passed on.
    void TakeScrolls(bool take) { m_takeScrolls = take; }
    void TakeKeys(bool take) { m_takeKeys = take; }
    // Adds a child the way a container's factory does.
    void AddChild(MControl* child) { AdoptChild(child); }

    void DrawControl(HDC& hdc, CRect clip) override;
    int SetControlFocus(int focus) override;
    HBITMAP GetControlDropBitmap() override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlLButtonDblClk(UINT flags, CPoint point) override;
    int OnControlRButtonDown(UINT flags, CPoint point) override;
    int OnControlRButtonUp(UINT flags, CPoint point) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

private:
    void Record(Call call, CPoint point, UINT value = 0, UINT extra = 0);

    COLORREF m_colour;
    bool m_takeScrolls = true;
    bool m_takeKeys = true;
};
