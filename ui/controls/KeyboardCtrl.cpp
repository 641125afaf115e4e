/*
 * Shows a keyboard picture with keys laid over it and turns mouse input into hover, selection,
 * band checks, tips and notifications. AddKeyItem takes rectangles relative to the picture;
 * PlacePicture sets the picture's offset, which GetRealRect adds for drawing and ClientRect for
 * hit tests. DrawMode picks a painter by mode, and the picture modes differ only in the function
 * giving the outline colour. In light mode OnControlTimer steps through the frames copied by
 * SetLightModeData, which needs the keys added first. m_itemLock guards keys, picture and frames
 * and is released before repaints and notifications.
 */
#include "KeyboardCtrl.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "CKeyboardTips.h"
#include "ControlFactory.h"
#include "KeyboardImages.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr Gdiplus::ARGB kNoneModeFill = 0xFF007ACC;
constexpr Gdiplus::ARGB kKeyText = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kKeyShadow = 0xFF505050;
constexpr Gdiplus::ARGB kCustomOutline = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kBandColour = 0xFF4CFF29;
// A COLORREF holds red in its lowest byte, so this is red 255, green 225, blue 0; the ARGB
// constants above have blue there.
constexpr COLORREF kNewKeyColour = 0x0000E1FF;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kMusicCyan = 0x00FFFF00;
constexpr float kOutlineDivisor = 12.0f;
constexpr float kOutlineWidth = 2.0f;
constexpr float kBandWidth = 2.0f;
// A band starts, and its corner follows, only past this distance.
constexpr int kBandStep = 20;
// A band narrower or lower than this marks no key.
constexpr int kBandMinimum = 6;
constexpr int kNoneModeFontSize = 10;
// A key with both a name and an icon keeps this much of its bottom for the icon.
constexpr int kIconBand = 20;
// Timer ticks each light frame is held, indexed by speed: speed 0 holds it for 5 ticks, speed 4
// for one.
constexpr int kTicksPerSpeed[] = {5, 4, 3, 2, 1};
constexpr wchar_t kTipTitle[] = L"KeyboardTip Window";
// WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN and 0x80, but not WS_VISIBLE:
// a popup made visible takes the activation from the window under the pointer.
constexpr DWORD kTipStyle = 0x96000080 & ~WS_VISIBLE;
constexpr wchar_t kTipBackground[] = L"img_tip_bk.png";

// Swaps red and blue and sets full alpha, which a COLORREF lacks: 0x0000E1FF becomes 0xFFFFE100.
Gdiplus::ARGB OpaqueOf(COLORREF colour) {
    return 0xFF000000u | (static_cast<Gdiplus::ARGB>(GetRValue(colour)) << 16) |
           (static_cast<Gdiplus::ARGB>(GetGValue(colour)) << 8) | GetBValue(colour);
}

// The names' font as the kept text images know it.
std::wstring FontKey(Gdiplus::Font& font) {
    // Family, size and style all belong in the key, as a change of any one makes the kept text
    // images stale, for example "Arial/10.000000/0". The slashes keep the result from ever being
    // empty, which lets DrawNoneMode use an empty key for "no names".
    Gdiplus::FontFamily family;
    wchar_t name[LF_FACESIZE] = {};
    if (font.GetFamily(&family) == Gdiplus::Ok) family.GetFamilyName(name);
    return std::wstring(name) + L"/" + std::to_wstring(font.GetSize()) + L"/" + std::to_wstring(font.GetStyle());
}

} // namespace

KeyboardCtrl::KeyboardCtrl(MObject* parent, UINT id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible), m_images(std::make_unique<KeyboardImages>()) {
    // The format and the two brushes are held by raw pointers and deleted in the destructor.
    // Centring both ways places a name in the middle of whatever rectangle DrawTextAndIcon lays
    // out for it.
    m_keyFormat = new Gdiplus::StringFormat();
    m_keyFormat->SetAlignment(Gdiplus::StringAlignmentCenter);
    m_keyFormat->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    m_keyTextBrush = new Gdiplus::SolidBrush(Gdiplus::Color(kKeyText));
    m_shadowBrush = new Gdiplus::SolidBrush(Gdiplus::Color(kKeyShadow));
}

// The tip's window is destroyed before its object is deleted, and only if it still exists. m_tips
// is nulled before ClearItem runs, since that calls HideTip, which would otherwise use the deleted
// object.
KeyboardCtrl::~KeyboardCtrl() {
    if (m_tips) {
        if (HWND tip = m_tips->GetSafeHwnd(); tip && ::IsWindow(tip)) m_tips->DestroyWindow();
        delete m_tips;
        m_tips = nullptr;
    }
    ClearItem();
    delete m_picture;
    delete m_keyTextBrush;
    delete m_shadowBrush;
    delete[] m_lightData;
    delete m_keyFormat;
}

// --- framework operations ---------------------------------------------------------

void KeyboardCtrl::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    if (manager) manager->AddMTimer(this);
    SetControlRect(m_rect);
}

LRESULT KeyboardCtrl::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

// Rectangle and picture offset change under one lock, so that drawing keys never combines a new
// rectangle with an old offset in between. While the picture's size is still 0 nothing is placed;
// SetWidthAndHeight does it once the size is known.
void KeyboardCtrl::SetControlRect(CRect rect) {
    {
        CriticalSection::Guard guard(m_itemLock);
        m_rect = rect;
        if (!m_rect.IsRectEmpty() && m_pictureWidth != 0 && m_pictureHeight != 0) PlacePicture();
    }
    Repaint();
}

int KeyboardCtrl::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
    return MControl::OnControlKeyDown(vk, repeat, modifiers);
}

// Covers the whole control and is dropped while it is hidden or has no parent. Call it with
// m_itemLock released, because drawing takes that lock.
void KeyboardCtrl::Repaint() {
    if (m_visible && m_parent) m_parent->OnControlUpdate(m_rect, 1, this);
}

void KeyboardCtrl::Notify(UINT code, WPARAM wParam, LPARAM lParam) {
    if (m_parent) m_parent->OnBaseMessage(m_id, code, wParam, lParam);
}

// The base's general-purpose flag, written by the tick thread and read by
// the input handlers on the UI thread.
bool KeyboardCtrl::IsTicked() const {
    // atomic_ref gives atomic access to a plain int of the base. It needs a non-const reference,
    // hence the cast, though the load changes nothing. MarkTicked has to store the same way, as a
    // plain write beside this read would be a data race.
    return std::atomic_ref<int>(const_cast<int&>(m_running)).load() != 0;
}

void KeyboardCtrl::MarkTicked() { std::atomic_ref<int>(m_running).store(1); }

// --- placement and geometry ------------------------------------------------------------

void KeyboardCtrl::PlacePicture() {
    // The picture is never scaled and sits at the top; only its x is centred. A control 1000 wide
    // gives a 900-wide picture an offset of 50 and an 1100-wide one an offset of -50. Callers hold
    // m_itemLock.
    m_scale = 1.0;
    m_pictureY = 0;
    // May be negative: a picture wider than the control is cut on both sides.
    m_pictureX = (m_rect.Width() - m_pictureWidth) / 2;
}

// The size used for placing and drawing comes from the caller, not from the loaded image. With an
// empty rectangle it is only stored, and SetControlRect places the picture later. No repaint is
// requested.
void KeyboardCtrl::SetWidthAndHeight(int width, int height) {
    CriticalSection::Guard guard(m_itemLock);
    m_pictureWidth = width;
    m_pictureHeight = height;
    if (!m_rect.IsRectEmpty()) PlacePicture();
}

// Goes from picture coordinates to those of the control, in which the cached frame is composed.
CRect KeyboardCtrl::GetRealRect(CRect rect) {
    rect.OffsetRect(m_pictureX, m_pictureY);
    return rect;
}

// Goes one step further than GetRealRect, to the window coordinates of mouse points: a key at x =
// 30, with a picture offset of 50 in a control at 200, lies at 280.
CRect KeyboardCtrl::ClientRect(const KEY_INFO& key) const {
    CRect rect(key.rect);
    rect.OffsetRect(m_pictureX + m_rect.left, m_pictureY + m_rect.top);
    return rect;
}

// Among keys with the same value the first one added is found. Call it under the lock and drop the
// pointer with it, because ClearItem deletes the keys.
KEY_INFO* KeyboardCtrl::FindKey(unsigned long keyValue) {
    for (KEY_INFO* key : m_keys) {
        if (key->keyValue == keyValue) return key;
    }
    return nullptr;
}

// Takes a hover or selection index, where -1 means none, and answers null for it and for an index
// past the end. Call it under the lock.
KEY_INFO* KeyboardCtrl::KeyAt(int index) {
    if (index < 0 || index >= static_cast<int>(m_keys.size())) return nullptr;
    return m_keys[static_cast<size_t>(index)];
}

// The key's own index equals its place in the list, as AddKeyItem numbers by list size and keys
// leave only all together. KeyAt relies on that.
int KeyboardCtrl::HitTest(CPoint point) const {
    // In list order: where keys overlap, the one added first is hit.
    for (const KEY_INFO* key : m_keys) {
        if (ClientRect(*key).PtInRect(point)) return key->index;
    }
    return -1;
}

// --- keys ----------------------------------------------------------------------------------

int KeyboardCtrl::AddKeyItem(const wchar_t* name, const wchar_t* description, unsigned long keyValue,
                             CRect rect, CString iconFile) {
    // Text and icon are prepared before the lock is taken, but the index is given under it, so two
    // threads adding keys cannot get the same one. A null name or description becomes an empty
    // text, and an icon that cannot be loaded leaves a key drawn by its name alone.
    auto* key = new KEY_INFO();
    key->keyValue = keyValue;
    key->name = name ? name : L"";
    key->description = description ? description : L"";
    key->rect = rect;
    key->colour = kNewKeyColour;
    if (!iconFile.IsEmpty()) {
        CString path = GetSkinPath();
        path += iconFile;
        if (Gdiplus::Image* icon = MRender::LoadImageFromFile(path)) {
            key->icon = icon;
            key->iconWidth = static_cast<int>(icon->GetWidth());
            key->iconHeight = static_cast<int>(icon->GetHeight());
        }
    }
    CriticalSection::Guard guard(m_itemLock);
    key->index = static_cast<int>(m_keys.size());
    m_keys.push_back(key);
    return key->index;
}

void KeyboardCtrl::ClearItem() {
    // The tip may tell of a key that goes now.
    HideTip();
    // The keys are deleted inside the lock because drawing and the setters use key pointers while
    // they hold it. Hover, selection and the kept key images go in the same step, so nothing left
    // over refers to a freed key or icon.
    std::vector<KEY_INFO*> freed;
    {
        CriticalSection::Guard guard(m_itemLock);
        freed.swap(m_keys);
        m_hover = -1;
        m_selected = -1;
        for (KEY_INFO* key : freed) {
            delete key->icon;
            delete key;
        }
        m_images->DropKeyImages();
    }
}

// The vector is a copy but the keys are not: the control still owns them, and the pointers end
// with the next ClearItem.
std::vector<KEY_INFO*> KeyboardCtrl::GetKeyItems() {
    CriticalSection::Guard guard(m_itemLock);
    return m_keys;
}

std::vector<KEY_COLOR> KeyboardCtrl::GetKeyColors() {
    std::vector<KEY_COLOR> colours;
    CriticalSection::Guard guard(m_itemLock);
    colours.reserve(m_keys.size());
    for (const KEY_INFO* key : m_keys) colours.push_back({key->keyValue, key->colour});
    return colours;
}

// The file is loaded before the lock is taken, so drawing does not wait for the disk. If loading
// yields null the old picture goes all the same, and the picture modes then draw nothing. The kept
// copy is dropped too, as it was made from the old image.
void KeyboardCtrl::SetKeyboardImage(CString file) {
    CString path = GetSkinPath();
    path += file;
    Gdiplus::Image* loaded = MRender::LoadImageFromFile(path);
    // Swapped under the lock that drawing reads the picture under, so that a
    // thread refilling the picture never frees one being drawn.
    CriticalSection::Guard guard(m_itemLock);
    delete m_picture;
    m_picture = loaded;
    m_images->DropPicture();
}

void KeyboardCtrl::SetKeyboardCtrlMode(int mode) {
    m_mode = mode;
    Repaint();
}

// --- checks ------------------------------------------------------------------------------------

void KeyboardCtrl::SetKeyCheck(unsigned long keyValue, int check) {
    // Like the other setters for a single key, this ignores an unknown value and requests no
    // repaint; the caller has to see to that.
    CriticalSection::Guard guard(m_itemLock);
    if (KEY_INFO* key = FindKey(keyValue)) key->check = check;
}

// Sets all checks to the given value, not just to 0. The selection goes as well, because custom
// mode outlines the selected key like a checked one and it would still look marked.
void KeyboardCtrl::ResetAllItemCheck(int check) {
    {
        CriticalSection::Guard guard(m_itemLock);
        for (KEY_INFO* key : m_keys) key->check = check;
    }
    m_selected = -1;
    Repaint();
}

void KeyboardCtrl::ResetAllItemCheck() { ResetAllItemCheck(0); }

int KeyboardCtrl::GetCheckItemCount() {
    CriticalSection::Guard guard(m_itemLock);
    return static_cast<int>(
        std::count_if(m_keys.begin(), m_keys.end(), [](const KEY_INFO* key) { return key->check != 0; }));
}

// --- colours -------------------------------------------------------------------------------------

void KeyboardCtrl::SetKeyColor(unsigned long keyValue, COLORREF colour) {
    CriticalSection::Guard guard(m_itemLock);
    if (KEY_INFO* key = FindKey(keyValue)) key->colour = colour;
}

// 0 is the answer for an unknown key and also for a black one, such as a key switched off by a
// click in user-light mode.
COLORREF KeyboardCtrl::GetKeyColor(unsigned long keyValue) {
    CriticalSection::Guard guard(m_itemLock);
    const KEY_INFO* key = FindKey(keyValue);
    return key ? key->colour : 0;
}

void KeyboardCtrl::ResetAllItemsColor(COLORREF colour) {
    {
        CriticalSection::Guard guard(m_itemLock);
        for (KEY_INFO* key : m_keys) key->colour = colour;
    }
    Repaint();
}

void KeyboardCtrl::SetLightModeColor(int white, COLORREF colour) {
    ResetAllItemsColor(white ? kWhite : colour);
}

// A key counts as chosen when it is checked by the band or by SetKeyCheck, or when it is the one
// last clicked. The selection is read once, so the whole loop compares with the same index.
void KeyboardCtrl::SetAllSelectColor(COLORREF colour) {
    {
        CriticalSection::Guard guard(m_itemLock);
        const int selected = m_selected;
        for (KEY_INFO* key : m_keys) {
            if (key->check || key->index == selected) key->colour = colour;
        }
    }
    Repaint();
}

// An unchanged value returns early without a repaint. A new one overwrites the colour of each key,
// so colours set before with SetKeyColor are lost.
void KeyboardCtrl::SetMusicBrightness(int brightness) {
    {
        CriticalSection::Guard guard(m_itemLock);
        if (brightness == m_musicBrightness) return;
        for (KEY_INFO* key : m_keys) key->colour = kMusicCyan;
        m_musicBrightness = brightness;
    }
    Repaint();
}

// --- texts -----------------------------------------------------------------------------------------

void KeyboardCtrl::SetKeyDesc(unsigned long keyValue, CString text) {
    // Replaces both the name drawn on the key and the description used by the tip, even if
    // AddKeyItem was given two different texts.
    CriticalSection::Guard guard(m_itemLock);
    if (KEY_INFO* key = FindKey(keyValue)) {
        key->name = text;
        key->description = text;
    }
}

void KeyboardCtrl::SetTipKey(unsigned long keyValue, CString line1, CString line2) {
    CriticalSection::Guard guard(m_itemLock);
    if (KEY_INFO* key = FindKey(keyValue)) {
        key->tipLine1 = line1;
        key->tipLine2 = line2;
    }
}

// With both lines empty, SetTips falls back to the title and the key's description.
void KeyboardCtrl::ResetTipKey() {
    CriticalSection::Guard guard(m_itemLock);
    for (KEY_INFO* key : m_keys) {
        key->tipLine1.Empty();
        key->tipLine2.Empty();
    }
}

// The popup is created on the first call and kept until the destructor; it needs the manager's
// window, so without a manager nothing happens. One tip line that is set is enough to replace both
// fallback texts, and the other may then stay empty.
void KeyboardCtrl::SetTips(KEY_INFO* key, CRect rect, bool show) {
    if (!m_tipsEnabled) return;
    if (!m_tips) {
        if (!m_manager) return;
        m_tips = new CKeyboardTips();
        m_tips->Create(m_manager->GetPaintWnd(), kTipTitle, kTipStyle, 0, CRect());
        m_tips->LoadBKImage(kTipBackground);
    }
    if (!show) {
        m_tips->ShowWindow(SW_HIDE);
        return;
    }
    if (!key) return;
    // The texts are copied under the lock (the worker may be changing the
    // tip lines); the popup is called once it is released.
    CString first;
    CString second;
    CString third;
    {
        CriticalSection::Guard guard(m_itemLock);
        first = key->description;
        if (key->tipLine1.IsEmpty() && key->tipLine2.IsEmpty()) {
            second = m_title;
            third = key->description;
        } else {
            second = key->tipLine1;
            third = key->tipLine2;
        }
    }
    // The tip points at the middle of the key's top edge, x = 300 for a key from 280 to 320. A
    // popup is placed in screen coordinates, hence the conversion.
    POINT anchor{rect.left + (rect.right - rect.left) / 2, rect.top};
    if (m_manager) ::ClientToScreen(m_manager->GetPaintWnd(), &anchor);
    m_tips->SetAirBladderMsg(first, second, third, anchor);
    // Without taking the activation: an active tip would deactivate the
    // window, whose paint manager then drops the hover, which hides the tip
    // again on the next move; and the window's focused field would lose the
    // keyboard.
    m_tips->ShowWindow(SW_SHOWNOACTIVATE);
}

// --- visibility and window messages ------------------------------------------------------------------

bool KeyboardCtrl::ShownInWindow() const {
    // A control's own flag says nothing about a hidden page above it, so each parent is asked in
    // turn. The cast yields null at a parent that is not an MControl, and the walk then ends with
    // true.
    const MControl* control = this;
    while (control) {
        if (!control->IsVisible()) return false;
        control = dynamic_cast<const MControl*>(control->GetParantObject());
    }
    return true;
}

// Unlike SetTips with show set to false, this never creates the popup and works with tips disabled
// too. It does nothing unless the tip is visible, so it can run on each window message while the
// control is hidden.
void KeyboardCtrl::HideTip() {
    if (!m_tips) return;
    HWND tip = m_tips->GetSafeHwnd();
    if (tip && ::IsWindow(tip) && ::IsWindowVisible(tip)) m_tips->ShowWindow(SW_HIDE);
}

// The tip is a window of its own and does not vanish with the control.
void KeyboardCtrl::SetControlVisible(int visible) {
    MPanel::SetControlVisible(visible);
    if (!visible) HideTip();
}

LRESULT KeyboardCtrl::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A page hidden by its tab tells its children nothing, but the window
    // repaints what it covered.
    if (m_tips && !ShownInWindow()) HideTip();
    // The paint manager keeps a control under a held right button only
    // while it lies under the pointer: a band released elsewhere would be
    // lost. The release is not taken, so the manager ends its capture.
    if (message == WM_RBUTTONUP && m_bandActive && m_enabled) {
        const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // A release inside the rectangle is left to OnControlRButtonUp; ending the band here as
        // well would notify the parent twice.
        if (!m_rect.PtInRect(point)) EndRightBand();
    }
    return MPanel::OnWindowMessage(message, wParam, lParam);
}

// --- mouse -------------------------------------------------------------------------------------------

void KeyboardCtrl::ClearBand() {
    // Only the band goes; the checks it has set on the keys stay for the parent to use.
    m_bandActive = 0;
    m_bandStartX = m_bandStartY = 0;
    m_bandX = m_bandY = 0;
}

// With band selection on, a move with a button held serves the band alone and leaves hover and tip
// as they are. Otherwise the hovered key is tested first, and only when the pointer has left it is
// the list searched. A newly found key gets its tip with the next move that stays on it.
int KeyboardCtrl::OnControlMouseMove(UINT flags, CPoint point) {
    if (!m_enabled) return 0;
    if (m_frameSelect && (flags & (MK_LBUTTON | MK_RBUTTON))) {
        // The distance is taken per axis from the last accepted corner: from x = 100 a move to 120
        // is ignored, one to 121 is taken. Checks are recalculated at each accepted step, so they
        // follow the band while it is dragged.
        if (m_rect.PtInRect(point) &&
            (std::abs(point.x - m_bandX) > kBandStep || std::abs(point.y - m_bandY) > kBandStep)) {
            m_bandX = point.x;
            m_bandY = point.y;
            m_bandActive = 1;
            CalFrameSelect();
            Repaint();
        }
        return 1;
    }

    const int before = m_hover;
    KEY_INFO* tipKey = nullptr;
    CRect tipRect;
    bool hideTip = false;
    {
        CriticalSection::Guard guard(m_itemLock);
        if (!m_rect.PtInRect(point)) {
            m_hover = -1;
            hideTip = true;
        } else {
            if (KEY_INFO* hovered = KeyAt(m_hover)) {
                const CRect rect = ClientRect(*hovered);
                if (rect.PtInRect(point)) {
                    tipKey = hovered;
                    tipRect = rect;
                } else {
                    m_hover = -1;
                    hideTip = true;
                }
            } else {
                m_hover = -1;
            }
            // Also reached when the old hover has just been cleared, so a move straight from one
            // key to its neighbour finds the new key at once.
            if (!tipKey && m_hover < 0) m_hover = HitTest(point);
        }
    }
    if (tipKey) {
        SetTips(tipKey, tipRect, true);
        return 1;
    }
    if (hideTip) SetTips(nullptr, CRect(), false);
    if (m_hover != before && !IsTicked()) {
        Repaint();
        return 1;
    }
    return 0;
}

// The press only records: the hovered key becomes the selected one, and band start and corner meet
// at the point, giving a band without size. The parent is told on release. A press outside the
// rectangle resets the band but keeps the selection.
int KeyboardCtrl::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled) return 0;
    if (m_bandActive) {
        m_bandActive = 0;
        Repaint();
    }
    const int before = m_selected;
    if (m_rect.PtInRect(point)) {
        m_bandStartX = m_bandX = point.x;
        m_bandStartY = m_bandY = point.y;
        m_selected = m_hover;
    } else {
        ClearBand();
    }
    if (m_selected != before && !IsTicked() && m_visible) Repaint();
    return 1;
}

// Reports the key selected by the press, not the one under the pointer now, with index -1 and
// value 0 if there was none. A release outside the rectangle ends a band but sends no click.
int KeyboardCtrl::OnControlLButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    if (m_bandActive) {
        ClearBand();
        Repaint();
    }
    if (!m_rect.PtInRect(point)) return 1;
    m_currentKeyValue = 0;
    int index = -1;
    unsigned long value = 0;
    bool toggled = false;
    {
        CriticalSection::Guard guard(m_itemLock);
        if (KEY_INFO* key = KeyAt(m_selected)) {
            if (m_mode == kModeUserLight) {
                // Switches the key off if it has a colour and gives it the custom colour if it is
                // off, with 0 meaning off.
                key->colour = key->colour == 0 ? m_customColour.load() : 0;
                toggled = true;
            }
            index = key->index;
            value = key->keyValue;
        }
    }
    if (toggled) Repaint();
    // Stored before Notify, so that it is already up to date while the parent's handler runs.
    m_currentKeyValue = value;
    Notify(NOTIFY_CLICKED, static_cast<WPARAM>(index), static_cast<LPARAM>(value));
    return 1;
}

// Nothing is selected or reported yet: only the release shows whether this was a right click or
// the start of a band.
int KeyboardCtrl::OnControlRButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_frameSelect) return 0;
    if (m_rect.PtInRect(point)) {
        // Only the start moves: the corner stays where the last band or
        // left press left it.
        m_bandStartX = point.x;
        m_bandStartY = point.y;
    } else {
        ClearBand();
    }
    return 1;
}

// The band is reset before the parent is told, so its handler meets no active band, while the
// checks are still there to be read, for instance with GetCheckItemCount.
int KeyboardCtrl::EndRightBand() {
    ClearBand();
    Notify(NOTIFY_SELECTION_ENDED, 0, 0);
    Repaint();
    return 1;
}

// Without a band this is a right click. The hovered key becomes the selected one here, on release,
// whereas the left button selects on press. Between keys the parent gets index -1 and value 0.
int KeyboardCtrl::OnControlRButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    if (m_bandActive) return EndRightBand();
    const int before = m_selected;
    if (m_rect.PtInRect(point)) {
        int index = -1;
        unsigned long value = 0;
        {
            CriticalSection::Guard guard(m_itemLock);
            if (const KEY_INFO* key = KeyAt(m_hover)) {
                index = key->index;
                value = key->keyValue;
            }
        }
        m_selected = m_hover;
        m_currentKeyValue = value;
        Notify(NOTIFY_RBUTTON_UP, static_cast<WPARAM>(index), static_cast<LPARAM>(value));
    }
    if (m_selected != before && m_visible) Repaint();
    return 1;
}

void KeyboardCtrl::CalFrameSelect() {
    // Puts the corners in order for drags to the left or upwards: a start at (300, 200) and a
    // corner at (100, 80) give the rectangle 100, 80, 300, 200.
    CRect band(std::min(m_bandStartX, m_bandX), std::min(m_bandStartY, m_bandY),
               std::max(m_bandStartX, m_bandX), std::max(m_bandStartY, m_bandY));
    // An empty band meets no key, so a drag 200 wide but only 5 high clears all checks.
    if (band.Width() < kBandMinimum || band.Height() < kBandMinimum) band.SetRectEmpty();
    CriticalSection::Guard guard(m_itemLock);
    for (KEY_INFO* key : m_keys) {
        const CRect rect = ClientRect(*key);
        CRect meet;
        // Overlapping is enough, a key need not lie wholly inside. Keys outside lose the check
        // they had, so each band replaces the last choice.
        key->check = meet.IntersectRect(&rect, &band) && !meet.IsRectEmpty() ? 1 : 0;
    }
}

// --- light preview ---------------------------------------------------------------------------------

void KeyboardCtrl::SetLightModeData(unsigned char* data, int length) {
    {
        // Keeps a copy, so the caller's buffer stays its own. The data is one byte per key, frame
        // after frame: 1050 bytes for 104 keys make 10 frames, and the rest is no full frame.
        // Without keys the frame count is 0 and the timer has nothing to step through, so add the
        // keys first. Null data or a length of 0 or less removes the old frames.
        CriticalSection::Guard guard(m_itemLock);
        delete[] m_lightData;
        m_lightData = nullptr;
        m_lightLength = 0;
        m_frameIndex = 0;
        m_frameCount = 0;
        if (data && length > 0) {
            m_lightData = new unsigned char[static_cast<size_t>(length)];
            std::memcpy(m_lightData, data, static_cast<size_t>(length));
            m_lightLength = length;
            const int keys = static_cast<int>(m_keys.size());
            m_frameCount = keys > 0 ? length / keys : 0;
        }
    }
    Repaint();
}

// A speed outside 0 to 4 is held for one tick, like the fastest.
void KeyboardCtrl::SetLightSpeed(int speed) {
    m_ticksPerFrame = speed >= 0 && speed < static_cast<int>(std::size(kTicksPerSpeed))
                          ? kTicksPerSpeed[speed]
                          : 1;
}

int KeyboardCtrl::GetFrameIndex() {
    CriticalSection::Guard guard(m_itemLock);
    return m_frameIndex;
}

int KeyboardCtrl::GetFrameCount() {
    CriticalSection::Guard guard(m_itemLock);
    return m_frameCount;
}

int KeyboardCtrl::OnControlTimer() {
    MarkTicked();
    if (!m_visible) return 0;
    {
        CriticalSection::Guard guard(m_itemLock);
        if (m_mode != kModeLight) return 1;
        if (m_frameCount <= 0) return 0;
        // The frame moves on at every m_ticksPerFrame-th tick and wraps after the last one: 10
        // frames held for 5 ticks each come round after 50 ticks.
        if (++m_tickCounter < m_ticksPerFrame) return 1;
        if (++m_frameIndex >= m_frameCount) m_frameIndex = 0;
        m_tickCounter = 0;
    }
    // Off the UI thread this only marks the picture stale and invalidates.
    Repaint();
    return 1;
}

// --- drawing ---------------------------------------------------------------------------------------

namespace {

// The cache's own pixels, composed in integers, and the settings with which
// the kept images are drawn: those of the frame's graphics.
KeyboardImages::Frame FrameOf(Gdiplus::Graphics& graphics, DWORD* pixels, int width, int height) {
    // Only points at the pixels, so it must not be used beyond the cache bitmap it was made from.
    return KeyboardImages::Frame{reinterpret_cast<uint32_t*>(pixels), width, height,
                                 graphics.GetTextRenderingHint(), graphics.GetSmoothingMode()};
}

} // namespace

// While m_update is set and the cache exists, the cache is simply copied to the target. Otherwise
// the background is first taken from the target, so that places no painter covers show what lies
// behind the control. The flush after it is needed because GDI batches its calls, and the same
// pixels are then written directly.
void KeyboardCtrl::DrawControl(HDC& hdc, CRect) {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_update || !m_memDC) {
        // Kept from the original design: bounds how often the picture can be
        // re-rendered when repaint requests pour in from other threads.
        ::Sleep(1);
        UpdateMemDC(hdc, width, height);
        if (!m_memDC || !m_memBits) return;
        ::BitBlt(m_memDC, 0, 0, width, height, hdc, m_rect.left, m_rect.top, SRCCOPY);
        ::GdiFlush();
        // The frame is composed straight in the cache's pixels from what was
        // kept of earlier frames; GDI+ draws only what was never drawn.
        Gdiplus::Bitmap canvas(width, height, width * 4, PixelFormat32bppPARGB,
                               reinterpret_cast<BYTE*>(m_memBits));
        // The bitmap wraps the cache's memory without copying, so whatever is drawn here lands in
        // the pixels that the final copy reads.
        Gdiplus::Graphics graphics(&canvas);
        DrawMode(graphics);
    }
    ::BitBlt(hdc, m_rect.left, m_rect.top, width, height, m_memDC, 0, 0, SRCCOPY);
    // Straight onto the target, so that dragging needs no re-render.
    if (m_bandActive && m_mode == kModeCustomKey) DrawBand(hdc);
}

void KeyboardCtrl::DrawMode(Gdiplus::Graphics& graphics) {
    // The hints are set before a painter is chosen, because FrameOf reads them back from the
    // graphics and hands them to the kept images. In an unknown mode only the copied background
    // remains.
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    switch (m_mode) {
    case kModeNone: DrawNoneMode(graphics); break;
    case kModeCustomKey: DrawCustomMode(graphics); break;
    case kModeLight: DrawLightMode(graphics); break;
    case kModeUserLight: DrawUserLightMode(graphics); break;
    case kModeMusic: DrawMusicMode(graphics); break;
    default: break;
    }
}

void KeyboardCtrl::DrawBand(HDC hdc) {
    // Band points are window coordinates, as the target's are, so no offset is added here.
    Gdiplus::Graphics graphics(hdc);
    Gdiplus::Pen pen(Gdiplus::Color(kBandColour), kBandWidth);
    pen.SetDashStyle(Gdiplus::DashStyleDot);
    graphics.DrawRectangle(&pen, std::min(m_bandStartX, m_bandX), std::min(m_bandStartY, m_bandY),
                           std::abs(m_bandStartX - m_bandX), std::abs(m_bandStartY - m_bandY));
}

void KeyboardCtrl::DrawNoneMode(Gdiplus::Graphics& graphics) {
    Gdiplus::FontFamily* family = GetFontFamily(m_fontName);
    // Without the family the names are left out (GDI+ refuses a font of
    // none); the boxes are still drawn.
    Gdiplus::Font font(family, static_cast<Gdiplus::REAL>(kNoneModeFontSize * m_scale), m_fontStyle,
                       Gdiplus::UnitPixel);
    const bool names = family && font.GetLastStatus() == Gdiplus::Ok;
    // Serves as the cache key for the names and as a switch: left empty, DrawTextAndIcon skips
    // them. It has to be set before the loop.
    m_namesFont = names ? FontKey(font) : std::wstring();
    const KeyboardImages::Frame frame = FrameOf(graphics, m_memBits, m_memWidth, m_memHeight);
    CriticalSection::Guard guard(m_itemLock);
    for (KEY_INFO* key : m_keys) {
        // One pixel less on each side leaves a gap of two between adjoining keys: a key 40 wide is
        // filled 38 wide.
        CRect inner = GetRealRect(CRect(key->rect));
        inner.DeflateRect(1, 1);
        KeyboardImages::Fill(frame, inner, kNoneModeFill);
        DrawTextAndIcon(graphics, font, key, inner);
    }
}

// A name alone is centred in the whole rectangle and an icon alone in the middle. With both, a
// rectangle 50 high gives the name its upper 30 pixels and starts the icon 20 above the bottom.
void KeyboardCtrl::DrawTextAndIcon(Gdiplus::Graphics& graphics, Gdiplus::Font& font, KEY_INFO* key,
                                   CRect rect) {
    const KeyboardImages::Frame frame = FrameOf(graphics, m_memBits, m_memWidth, m_memHeight);
    auto drawName = [&](int layoutHeight) {
        if (m_namesFont.empty()) return;
        // The shadow lies one pixel to the right and below, and is drawn first so that the light
        // text covers it.
        const CRect shadow(rect.left + 1, rect.top + 1, rect.left + 1 + rect.Width(), rect.top + 1 + layoutHeight);
        const CRect text(rect.left, rect.top, rect.left + rect.Width(), rect.top + layoutHeight);
        m_images->Text(frame, key->name, font, m_namesFont, *m_keyFormat, shadow, kKeyShadow);
        m_images->Text(frame, key->name, font, m_namesFont, *m_keyFormat, text, kKeyText);
    };
    if (!key->icon) {
        drawName(rect.Height());
        return;
    }
    if (key->name.IsEmpty()) {
        m_images->Icon(frame, key->icon, rect.left + (rect.Width() - key->iconWidth) / 2,
                       rect.top + (rect.Height() - key->iconHeight) / 2, key->iconWidth, key->iconHeight);
        return;
    }
    drawName(rect.Height() - kIconBand);
    m_images->Icon(frame, key->icon, rect.left + (rect.Width() - key->iconWidth) / 2, rect.bottom - kIconBand,
                   key->iconWidth, key->iconHeight);
}

// Checked, hovered and selected keys look the same. 0 means no outline, which
// DrawPictureAndOutlines skips in this mode.
Gdiplus::ARGB KeyboardCtrl::CustomOutline(const KEY_INFO& key) const {
    const bool shown = key.check != 0 || key.index == m_hover || key.index == m_selected;
    return shown ? kCustomOutline : 0;
}

// The frame's byte becomes the alpha of a fixed cyan: 0x80 gives 0x8000FFFF. Without frames the
// keys are outlined at full strength.
Gdiplus::ARGB KeyboardCtrl::LightOutline(const KEY_INFO& key) const {
    Gdiplus::ARGB alpha = 255;
    if (m_lightData) {
        // Keys added after the frames were set read past them: missing
        // bytes look like no data at all.
        const long long at = static_cast<long long>(m_keys.size()) * m_frameIndex + key.index;
        // With 104 keys, the byte for key 5 in frame 2 is at 104 * 2 + 5 = 213. Widening to long
        // long keeps the product from overflowing an int.
        if (at < m_lightLength) alpha = m_lightData[at];
    }
    return (alpha << 24) | 0x0000FFFFu;
}

// The alpha is forced to full, so a key with colour 0 is still outlined, in black.
Gdiplus::ARGB KeyboardCtrl::ColourOutline(const KEY_INFO& key) const { return OpaqueOf(key.colour); }

// The picture is tested under the lock, as SetKeyboardImage may be replacing it. It goes down
// first and the outlines on top. The colour function is called inside the lock as well, since it
// reads the key, the list size and the light frames.
void KeyboardCtrl::DrawPictureAndOutlines(Gdiplus::Graphics& graphics, OutlineColour outline) {
    const KeyboardImages::Frame frame = FrameOf(graphics, m_memBits, m_memWidth, m_memHeight);
    CriticalSection::Guard guard(m_itemLock);
    // Without a picture there is nothing to outline keys on.
    if (!m_picture) return;
    m_images->Picture(frame, m_picture, m_pictureX, m_pictureY, m_pictureWidth, m_pictureHeight);
    const bool customKey = m_mode == kModeCustomKey;
    for (const KEY_INFO* key : m_keys) {
        const Gdiplus::ARGB colour = (this->*outline)(*key);
        if (customKey && colour == 0) continue;
        // Outlines only: the picture's own keycap shows through.
        m_images->Outline(frame, GetRealRect(CRect(key->rect)), kOutlineDivisor, kOutlineWidth, colour);
    }
}

void KeyboardCtrl::DrawCustomMode(Gdiplus::Graphics& graphics) {
    DrawPictureAndOutlines(graphics, &KeyboardCtrl::CustomOutline);
}

void KeyboardCtrl::DrawLightMode(Gdiplus::Graphics& graphics) {
    DrawPictureAndOutlines(graphics, &KeyboardCtrl::LightOutline);
}

void KeyboardCtrl::DrawUserLightMode(Gdiplus::Graphics& graphics) {
    DrawPictureAndOutlines(graphics, &KeyboardCtrl::ColourOutline);
}

// Looks the same as user-light mode; the difference is in the input, where only user-light mode
// changes a key's colour on a click.
void KeyboardCtrl::DrawMusicMode(Gdiplus::Graphics& graphics) {
    DrawPictureAndOutlines(graphics, &KeyboardCtrl::ColourOutline);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(KeyboardCtrl, Visible)
