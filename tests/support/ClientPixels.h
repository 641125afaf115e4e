#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A window's client area as shown, read back as 0x00RRGGBB pixels (top row
// first), with the checks the control tests make on it: a pixel near a
// colour, where a colour starts and ends along a row or a column, how much
// of a rectangle shows a colour; and a PNG of it per test.
class ClientPixels {
public:
    // Lets the window paint what is invalid, then reads it (CaptureClient:
    // RGB only for a layered window, as Xvfb does not composite alpha).
    static ClientPixels Read(HWND window);
    // width x height pixels of a DC (a control's cached image, for example).
    static ClientPixels FromDC(HDC dc, int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    DWORD At(int x, int y) const;

    // Whether two colours differ by at most tolerance in each channel.
    static bool Near(DWORD a, DWORD b, int tolerance);
    bool IsNear(int x, int y, DWORD colour, int tolerance = 8) const;
    // The first and last x in [from, to) of row y near colour; -1 for none.
    int FirstInRow(int y, DWORD colour, int from, int to, int tolerance = 8) const;
    int LastInRow(int y, DWORD colour, int from, int to, int tolerance = 8) const;
    int FirstInColumn(int x, DWORD colour, int from, int to, int tolerance = 8) const;
    int LastInColumn(int x, DWORD colour, int from, int to, int tolerance = 8) const;
    // Pixels of rect near colour.
    int Count(const RECT& rect, DWORD colour, int tolerance = 8) const;
    // Pixels of rect that are not near colour (text or marks drawn over it).
    int CountOther(const RECT& rect, DWORD colour, int tolerance = 8) const;
    // The bounding box of the pixels of rect not near background; empty
    // when there are none.
    RECT Marks(const RECT& rect, DWORD background, int tolerance = 24) const;

    // Saves the pixels as "<test-shots folder>\<suite>.<test>[-tag].png"
    // beside the test executable; the path, empty when not written.
    std::wstring SaveForTest(const wchar_t* tag = L"") const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<DWORD> m_pixels;
};
