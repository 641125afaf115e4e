#pragma once

#include <windows.h>

#include "DesktopInputLock.h"
#include "MObject.h"
#include "PaintManager.h"

// A real top-level window drawn by its own paint manager, as a library
// window is: every message goes to the manager, then to the default
// procedure. Its MObject part is the parent of the controls made on it and
// hands their repaint requests to the manager. It holds the shared desktop
// while it is shown, so it never covers what another test reads from the
// screen or clicks.
class PaintTestWindow : public Pelk::MObject {
public:
    // A visible window whose client area is width x height at (x, y).
    PaintTestWindow(int width, int height, bool layered = false, int x = 40, int y = 40);
    ~PaintTestWindow() override;
    PaintTestWindow(const PaintTestWindow&) = delete;
    PaintTestWindow& operator=(const PaintTestWindow&) = delete;

    HWND Handle() const { return m_window; }
    Pelk::PaintManager& Manager() { return m_manager; }

    Pelk::MControl* Create(const wchar_t* className, UINT id, CRect rect,
                           const wchar_t* title = L"", int visible = 1, int enabled = 1);

    // Paints now (what is invalid) and returns the client area's pixel at
    // (x, y) as 0x00RRGGBB, read back from what the window shows.
    COLORREF PixelAfterPaint(int x, int y);
    // Reads the client area as shown into width x height pixels
    // (0x00RRGGBB, top row first).
    void CaptureClient(std::vector<DWORD>& pixels);
    // Runs the window's messages until none is waiting.
    void Pump();

    LRESULT OnControlUpdate(CRect rect, int flag, Pelk::MControl* control) override;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    DesktopInputLock m_desktop;
    HWND m_window = nullptr;
    int m_width;
    int m_height;
    Pelk::PaintManager m_manager;
};
