#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "CString.h"
#include "CriticalSection.h"
#include "DeviceItem.h"
#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// The keyboards the program knows, one skinned row each with the device's
// name: the connected ones first (frame 1 of the skin), then those shown as
// not connected (frame 0, grey text). While no device is connected the list
// shows nothing at all. A press on a shown row makes it current and tells
// the parent its index (NOTIFY_PRESSED).
//
// Threads: the UI thread adds rows, clears the list, asks for the current
// type, draws and feeds input; a worker thread runs ResetAllState and
// SetDeviceState when it scans the devices. The row lock guards the list and
// is never held while the parent is notified or asked to repaint.
class PELK_API CDeviceCtrl : public MControlFont {
public:
    CDeviceCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~CDeviceCtrl() override;
    CDeviceCtrl(const CDeviceCtrl&) = delete;
    CDeviceCtrl& operator=(const CDeviceCtrl&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;

    // Appends a row, shown as not connected when flag is true, else hidden.
    // No repaint.
    void AddDevice(CString name, int firstValue, int secondValue, int deviceType, bool flag);
    // The first row of that type takes the state (a non-zero state makes it
    // current); the connected rows are counted again. Repaints.
    void SetDeviceState(int deviceType, int state);
    // Every row hidden; the count and the current row stay. Repaints.
    void ResetAllState();
    // 0 when no row is current or none is connected.
    int GetCurDeviceType();
    int GetConnectCount() const { return m_connectCount; }
    void ClearList();

private:
    static constexpr int kRowHeight = 38;

    // Where a row lies in window client coordinates; call under the lock.
    CRect HitRect(const DeviceItem& row) const;
    bool IsRow(int index) const;
    void DrawRows(Gdiplus::Graphics& graphics);
    // Draws the rows of one state below each other from rowRect down.
    void DrawPass(Gdiplus::Graphics& graphics, Gdiplus::Font& font, Gdiplus::StringFormat& format,
                  int state, int frame, Gdiplus::ARGB textColour, CRect& rowRect);
    void ShowCursor(const wchar_t* name);

    std::vector<std::unique_ptr<DeviceItem>> m_rows;
    CriticalSection m_rowLock;
    std::atomic<int> m_connectCount{0};
    std::atomic<int> m_hoverIndex{-1};
    std::atomic<int> m_currentIndex{-1};
    int m_rowPitch = 50;
    StateStrip m_strip{*this};
};

} // namespace Pelk
