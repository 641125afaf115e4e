#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "MObject.h"
#include "PaintManager.h"

// A real topmost window that runs its messages the way a library dialog
// does: each queued message goes to the paint manager's PreTranslateMessage
// first, every dispatched one to the manager's OnWindowMessage and, when
// that returns 0, to the default procedure. It records what the manager
// sends back to the window: pictures (STM_SETIMAGE, kept and deleted by the
// window), left releases and caption presses (the system's window move).
class InputTestWindow : public Pelk::MObject {
public:
    InputTestWindow(int x, int y, int width, int height);
    ~InputTestWindow() override;
    InputTestWindow(const InputTestWindow&) = delete;
    InputTestWindow& operator=(const InputTestWindow&) = delete;

    HWND Handle() const { return m_window; }
    Pelk::PaintManager& Manager() { return m_manager; }
    // A client point in screen coordinates.
    POINT Screen(int x, int y) const;

    Pelk::MControl* Create(const wchar_t* className, UINT id, CRect rect, int visible = 1,
                           int enabled = 1);

    // Makes this the active window with the keyboard focus.
    void Activate();
    // Runs what is queued; then for the given time; or until done() holds.
    void Pump();
    void PumpFor(DWORD milliseconds);
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMilliseconds = 2000);

    void Destroy();

    // What reached the window.
    const std::vector<HBITMAP>& Pictures() const { return m_pictures; }
    const std::vector<CPoint>& LeftReleases() const { return m_leftReleases; }
    int CaptionPresses() const { return m_captionPresses; }
    // Lets the system's move loop run on a caption press (else it is eaten).
    void AllowSystemMove(bool allow) { m_allowSystemMove = allow; }
    // Whether another drop target could register for the window while it
    // was being destroyed (the manager had revoked its own by then).
    bool FreeForDropTargetAtNcDestroy() const { return m_freeAtNcDestroy; }

    LRESULT OnControlUpdate(CRect rect, int flag, Pelk::MControl* control) override;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    Pelk::PaintManager m_manager;
    std::vector<HBITMAP> m_pictures;
    std::vector<CPoint> m_leftReleases;
    int m_captionPresses = 0;
    bool m_allowSystemMove = false;
    bool m_freeAtNcDestroy = false;
};
