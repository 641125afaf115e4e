#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CRect.h"
#include "CString.h"
#include "CriticalSection.h"
#include "KEY_COLOR.h"
#include "KEY_INFO.h"
#include "MPanel.h"
#include "PelkApi.h"

namespace Pelk {

class CKeyboardTips;
class KeyboardImages;

// The on-screen keyboard: a picture of the keyboard with one rectangle per
// physical key. The user points at keys (a tip tells what the key does),
// clicks and right-clicks them and, where allowed, drags a band over several
// keys to mark them. The program colours and marks keys, gives them tip
// texts and switches between five display modes:
//   100 none        labelled key boxes, without the picture
//   101 custom key  white outlines on marked, hovered and selected keys
//   102 light       cyan outlines whose alpha steps through light frames
//   103 user light  outlines in each key's colour; a click toggles it
//   104 music       as 103, without the toggle
//
// Threads. The item lock guards the key list, every key record and the light
// frames. Input, drawing, AddKeyItem, ClearItem, SetKeyboardImage and
// GetKeyItems belong to the UI thread; the worker calls the setters
// (SetKeyColor followed by UpdateControl in its idle pass) and reads colours
// through GetKeyColors, the audio thread calls ResetAllItemsColor, and the
// multimedia timer thread ticks the light frames (under the paint manager's
// tick-client lock, which therefore always comes before the item lock).
// Nothing is notified, no popup is called and no other thread is waited for
// while the item lock is held; repaint requests from other threads only
// mark the picture stale and invalidate the window.
class PELK_API KeyboardCtrl : public MPanel {
public:
    enum : int {
        kModeNone = 100,
        kModeCustomKey = 101,
        kModeLight = 102,
        kModeUserLight = 103,
        kModeMusic = 104,
    };

    KeyboardCtrl(MObject* parent, UINT id, CRect rect, int visible);
    ~KeyboardCtrl() override;
    KeyboardCtrl(const KeyboardCtrl&) = delete;
    KeyboardCtrl& operator=(const KeyboardCtrl&) = delete;

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    int OnControlTimer() override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlRButtonDown(UINT flags, CPoint point) override;
    int OnControlRButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
    // Hiding the picture hides its key tip.
    void SetControlVisible(int visible) override;
    // Ends a right-button band released outside the picture, which the
    // paint manager may no longer route here, and hides the tip once a
    // container hid the picture (any message of the window tells).
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // --- keys (UI thread) -----------------------------------------------------
    // Appends a key; rect in picture coordinates, icon under the skin folder
    // (empty for none). Returns its index.
    int AddKeyItem(const wchar_t* name, const wchar_t* description, unsigned long keyValue,
                   CRect rect, CString iconFile);
    // Frees every key and hides the tip; hover and selection become none.
    // No repaint.
    void ClearItem();
    // The live records, for readers on the UI thread: they are freed by the
    // next ClearItem. Other threads read colours through GetKeyColors.
    std::vector<KEY_INFO*> GetKeyItems();
    // (key value, colour) of every key in list order, copied under the lock.
    std::vector<KEY_COLOR> GetKeyColors();

    // --- picture (UI thread) --------------------------------------------------
    // From GetSkinPath() + file; without a picture when it does not load. No repaint.
    void SetKeyboardImage(CString file);
    // The picture's natural size; centres it at the top of the control. No repaint.
    void SetWidthAndHeight(int width, int height);

    // --- state ------------------------------------------------------------------
    void SetKeyboardCtrlMode(int mode);
    int GetKeyboardCtrlMode() const { return m_mode; }
    // Stored as given; an index that names no key counts as none.
    void SetSelectItem(int index) { m_selected = index; }
    int GetSelectItem() const { return m_selected; }
    int GetHoverItem() const { return m_hover; }
    int GetCurrentKeyValue() const { return static_cast<int>(m_currentKeyValue.load()); }
    void EnableFrameSelect(int enable) { m_frameSelect = enable; }
    void EnableKBTips(bool enable) { m_tipsEnabled = enable; }
    void SetCustomColor(COLORREF colour) { m_customColour = colour; }

    // --- checks -------------------------------------------------------------------
    void SetKeyCheck(unsigned long keyValue, int check);
    // Every key's check; selection none; repaints.
    void ResetAllItemCheck(int check);
    void ResetAllItemCheck();
    int GetCheckItemCount();

    // --- colours --------------------------------------------------------------------
    void SetKeyColor(unsigned long keyValue, COLORREF colour);
    // 0 when no key has the value.
    COLORREF GetKeyColor(unsigned long keyValue);
    void ResetAllItemsColor(COLORREF colour);
    // White (0x00FFFFFF) when white is non-zero, else colour, on every key.
    void SetLightModeColor(int white, COLORREF colour);
    // The colour of every checked key and of the selected one.
    void SetAllSelectColor(COLORREF colour);
    // A new value turns every key cyan (0x00FFFF00); the value draws nothing itself.
    void SetMusicBrightness(int brightness);

    // --- texts ------------------------------------------------------------------------
    // The key's name and description both become text.
    void SetKeyDesc(unsigned long keyValue, CString text);
    void SetTipKey(unsigned long keyValue, CString line1, CString line2);
    void ResetTipKey();
    // Shows the key's tip above the middle of its top edge (rect in window
    // client terms), or hides it. UI thread, never under the item lock.
    void SetTips(KEY_INFO* key, CRect rect, bool show);

    // --- light preview ----------------------------------------------------------------------
    // length bytes, frame after frame, one brightness per key in list order.
    void SetLightModeData(unsigned char* data, int length);
    // Ticks per frame: 5, 4, 3, 2, 1 for speed 0 to 4; 1 for any other.
    void SetLightSpeed(int speed);
    int GetFrameIndex();
    int GetFrameCount();

protected:
    // Picture to control terms.
    CRect GetRealRect(CRect rect);
    void DrawNoneMode(Gdiplus::Graphics& graphics);
    void DrawCustomMode(Gdiplus::Graphics& graphics);
    void DrawLightMode(Gdiplus::Graphics& graphics);
    void DrawUserLightMode(Gdiplus::Graphics& graphics);
    void DrawMusicMode(Gdiplus::Graphics& graphics);
    void DrawTextAndIcon(Gdiplus::Graphics& graphics, Gdiplus::Font& font, KEY_INFO* key, CRect rect);
    // The band's keys become the checked set.
    void CalFrameSelect();
    // The tip popup, none before its first use.
    CKeyboardTips* GetKeyTips() const { return m_tips; }

private:
    // The outline of one key in modes 101 to 104; 0 for a key not drawn.
    using OutlineColour = Gdiplus::ARGB (KeyboardCtrl::*)(const KEY_INFO& key) const;
    Gdiplus::ARGB CustomOutline(const KEY_INFO& key) const;
    Gdiplus::ARGB LightOutline(const KEY_INFO& key) const;
    Gdiplus::ARGB ColourOutline(const KEY_INFO& key) const;
    // The current mode's drawing over the copied background.
    void DrawMode(Gdiplus::Graphics& graphics);
    void DrawPictureAndOutlines(Gdiplus::Graphics& graphics, OutlineColour outline);
    void DrawBand(HDC hdc);
    // Whether the picture and every container above it are visible.
    bool ShownInWindow() const;
    void HideTip();
    // Band over: the parent hears code 24 (the checked keys stay).
    int EndRightBand();

    // Asks the parent to re-render the picture (flag 1), when visible.
    void Repaint();
    void PlacePicture();
    // The key rectangle in window client terms.
    CRect ClientRect(const KEY_INFO& key) const;
    // Under the item lock: the first key with that value, or null.
    KEY_INFO* FindKey(unsigned long keyValue);
    // Under the item lock: the key an index names, or null.
    KEY_INFO* KeyAt(int index);
    // Under the item lock: the first key under a client point, or -1.
    int HitTest(CPoint point) const;
    void ClearBand();
    void Notify(UINT code, WPARAM wParam, LPARAM lParam);
    bool IsTicked() const;
    void MarkTicked();

    std::vector<KEY_INFO*> m_keys;
    CriticalSection m_itemLock;
    std::atomic<unsigned long> m_currentKeyValue{0};
    std::atomic<COLORREF> m_customColour{0x000000FF};
    std::atomic<bool> m_tipsEnabled{false};
    int m_hover = -1;
    std::atomic<int> m_selected{-1};
    Gdiplus::Image* m_picture = nullptr;
    std::atomic<int> m_mode{kModeNone};
    int m_pictureX = 6;
    int m_pictureY = 6;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    double m_scale = 1.0;
    unsigned char* m_lightData = nullptr;
    int m_lightLength = 0;
    int m_frameIndex = 0;
    int m_frameCount = 0;
    int m_musicBrightness = 255;
    int m_tickCounter = 0;
    std::atomic<int> m_ticksPerFrame{0};
    std::atomic<int> m_frameSelect{0};
    int m_bandActive = 0;
    int m_bandStartX = 0;
    int m_bandStartY = 0;
    int m_bandX = 0;
    int m_bandY = 0;
    Gdiplus::StringFormat* m_keyFormat = nullptr;
    Gdiplus::SolidBrush* m_keyTextBrush = nullptr;
    Gdiplus::SolidBrush* m_shadowBrush = nullptr;
    CKeyboardTips* m_tips = nullptr;
    // What the frames keep (under the item lock).
    std::unique_ptr<KeyboardImages> m_images;
    // The key names' font as the kept text images know it; empty while the
    // names cannot be drawn. Set by each labelled re-render.
    std::wstring m_namesFont;
};

} // namespace Pelk
