/*
 * Implements a rich text control that has no window of its own: the Windows text services do the
 * editing, and a CTxtWinHost links them to this control, which supplies the rectangle, skin, tip
 * text and focus state. InitControl creates the host, and text operations then go to the services
 * as messages through TxSendMessage. Window messages enter at OnWindowMessage, which filters them
 * by visibility, focus and pointer position before the services see them. Text changes come back
 * through OnTxNotify, which keeps m_title in step. Drawing lays the services' text over a cached
 * skin that also holds the tip.
 */
#include "MRichEdit.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "CScrollHorizontal.h"
#include "CScrollVertical.h"
#include "CTxtWinHost.h"
#include "ControlFactory.h"
#include "ImgResInfo.h"
#include "MRender.h"
#include "PaintManager.h"

namespace Pelk {
namespace {

// The skin has one frame per value of m_state: 0 at rest, 1 under the pointer, 2 pressed or
// focused, 3 disabled.
constexpr int kStates = 4;
constexpr int kSkinCorner = 4;
constexpr UINT kCodeButtonDown = 1;
constexpr UINT kCodeButtonUp = 2;
constexpr UINT kCodeBarMoved = 8;
constexpr UINT kVerticalBarId = 1;
// The layout tests this with a plain AND, so either of the two bits is enough to place the
// horizontal bar.
constexpr DWORD kSingleLineStyle = ES_AUTOHSCROLL | WS_HSCROLL;
// ENM_CHANGE makes the services report EN_CHANGE, on which OnTxNotify depends to keep m_title
// current.
constexpr DWORD kInitialEventMask = ENM_CHANGE | ENM_DROPFILES | ENM_LINK;
constexpr DWORD kDropEventMask = ENM_DROPFILES | ENM_LINK;
constexpr Gdiplus::ARGB kTipGrey = 0xFF808080;
constexpr int kMaxZoom = 64;
constexpr int kVerticalBarGap = 10;
// The parts of the host's character format that a font change pushes to the text. Colour is left
// out, so changing the font leaves the colour alone.
constexpr DWORD kFontMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SIZE | CFM_FACE | CFM_CHARSET;

// Shared by ShowContextMenu, which puts these ids on the menu items, and RunCommand, which
// receives them back in the low word of WM_COMMAND.
enum MenuCommand : UINT {
    kUndo = 101,
    kCut = 102,
    kCopy = 103,
    kPaste = 104,
    kClear = 105,
    kSelectAll = 106,
    kRedo = 107,
};

// WM_SETCURSOR lies outside this range, so OnWindowMessage has to test for it separately.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

// Stream callback for LoadRtf. The cookie is the open FILE*, a count of zero in done ends the
// stream, and a nonzero return value would abort it.
DWORD CALLBACK ReadFromFile(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* done) {
    *done = static_cast<LONG>(std::fread(buffer, 1, static_cast<size_t>(wanted), reinterpret_cast<FILE*>(cookie)));
    return 0;
}

DWORD CALLBACK WriteToFile(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done) {
    *done = static_cast<LONG>(std::fwrite(buffer, 1, static_cast<size_t>(count), reinterpret_cast<FILE*>(cookie)));
    return 0;
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

} // namespace

// The text argument becomes the grey tip, not the title, which starts empty; null gives an empty
// tip. No host exists until InitControl, so methods called before that must cope with a null
// m_host.
MRichEdit::MRichEdit(MObject* parent, UINT id, CRect rect, const wchar_t* text, int visible, int)
    : MPanel(parent, id, rect, visible), m_tipText(text ? text : L"") {
    m_title = L"";
    m_tabStop = 1;
    m_alignment = 1;
}

MRichEdit::~MRichEdit() {
    if (m_manager) {
        // The caret is withdrawn only while this edit still owns it; another control may have
        // taken it over already.
        if (m_manager->GetCurrentCaretObject() == static_cast<MCaretObject*>(this)) m_manager->ShowCaret(0);
        m_manager->KillTimer(this);
    }
    if (CTxtWinHost* host = m_host) {
        // The member is cleared before Close so that a call coming back into this control during
        // the shutdown finds no host and does nothing. Release then gives up the reference held
        // here.
        m_host = nullptr;
        host->Close();
        host->Release();
    }
}

// --- set-up -------------------------------------------------------------------------------

void MRichEdit::InitControl(PaintManager* manager) {
    // The flag is set at the end even when the host could not be created, so a second call neither
    // builds a second host nor tries again.
    if (m_richInitialised) return;
    MPanel::InitControl(manager);
    m_vertical->InitControl(manager);
    m_horizontal->InitControl(manager);
    SetFont();
    CREATESTRUCTW create{};
    // Style bits gathered earlier by SetMultiLine and SetPassword reach the new host here,
    // together with any title set before there was a host.
    create.style = static_cast<LONG>(m_winStyle);
    create.lpszName = m_title.GetString();
    m_host = CTxtWinHost::Create(this, &create, true);
    if (m_host) {
        m_host->SetTransparent();
        LRESULT ignored = 0;
        // Zero clears the language options, automatic font switching among them.
        TxSendMessage(EM_SETLANGOPTIONS, 0, 0, &ignored);
        TxSendMessage(EM_SETEVENTMASK, 0, kInitialEventMask, &ignored);
        m_host->InPlaceActivate();
        // Earlier calls stored the rectangle but returned before the layout for want of a host, so
        // the layout is run now.
        SetControlRect(m_rect);
    }
    m_richInitialised = 1;
}

// Without services this returns S_FALSE and leaves the result untouched, so a caller's preset
// value decides what it reports. With services the result is overwritten even if the status is a
// failure.
HRESULT MRichEdit::TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!m_host || !m_host->GetTextServices()) return S_FALSE;
    LRESULT answer = 0;
    const HRESULT status = m_host->GetTextServices()->TxSendMessage(message, wParam, lParam, &answer);
    if (result) *result = answer;
    return status;
}

CRect MRichEdit::GetTextRect() const { return m_host ? m_host->GetTextRect() : CRect(); }

// --- layout -----------------------------------------------------------------------------

void MRichEdit::SetControlRect(CRect rect) {
    m_rect = rect;
    if (!m_host) return;
    CRect area(rect.left + m_textPadding.left, rect.top + m_textPadding.top,
               rect.right - m_textPadding.right, rect.bottom - m_textPadding.bottom);
    // A hidden bar takes no width. The horizontal bar is placed after this step, so it ends where
    // the text ends and does not run under the vertical one.
    if ((m_winStyle & ES_MULTILINE) && m_vertical->IsVisible()) {
        m_vertical->SetControlRect(CRect(area.right - m_barThickness, area.top, area.right, area.bottom));
        area.right -= m_barThickness + kVerticalBarGap;
    }
    if (m_winStyle & kSingleLineStyle) {
        m_horizontal->SetControlRect(CRect(area.left, area.bottom - m_barThickness, area.right, area.bottom));
    }
    m_host->SetTextRect(area);
}

// Takes an area that already has its padding removed, and narrows the caller's copy. Unlike
// SetControlRect it adds no gap beside the vertical bar, does not ask whether that bar is visible,
// and needs a host to exist.
void MRichEdit::PlaceSingleLineBars(CRect& area) {
    if (m_winStyle & ES_MULTILINE) {
        m_vertical->SetControlRect(CRect(area.right - m_barThickness, area.top, area.right, area.bottom));
        area.right -= m_barThickness;
    }
    if (m_winStyle & kSingleLineStyle) {
        m_horizontal->SetControlRect(CRect(area.left, area.bottom - m_barThickness, area.right, area.bottom));
    }
    m_host->SetTextRect(area);
}

// The tip is drawn into the cached skin at these paddings, so the cache has to be rebuilt when
// they change.
void MRichEdit::SetTextPadding(RECT padding) {
    m_textPadding = padding;
    UpdateControl(1, 0);
}

// --- drawing ------------------------------------------------------------------------------

void MRichEdit::DrawControl(HDC& hdc, CRect clip) {
    DrawSkin(hdc, m_rect.Width(), true, false);
    DrawText(hdc, clip);
}

// The callback paints the four states side by side into one strip, and m_state is the frame handed
// over for display. With frames 200 wide, state 2 is painted from x = 400 and taken from the image
// at twice m_imageWidth. A missing or broken image draws nothing, the tip included.
void MRichEdit::DrawSkin(HDC& hdc, int width, bool drawTip, bool centreTip) {
    if (!m_image || m_image->GetLastStatus() != Gdiplus::Ok || width <= 0) return;
    // The tip becomes part of the cached picture, so whether the title is empty matters when the
    // cache is built. This is why TakeTitle asks for a rebuild when that changes.
    const bool tip = drawTip && m_title.IsEmpty() && !m_tipText.IsEmpty();
    DrawCachedFrame(hdc, m_state, kStates, [&](HDC cache, int frameWidth, int frameHeight) {
        Gdiplus::Graphics graphics(cache);
        for (int frame = 0; frame < kStates; ++frame) {
            const CRect target(frame * frameWidth, 0, frame * frameWidth + width, frameHeight);
            MRender::DrawImageFrame(graphics, m_image, target, frame * m_imageWidth, 0, m_imageWidth,
                                    m_imageHeight, kSkinCorner);
        }
        // Comes after the frame loop, so the tip lies on top of the finished skin.
        if (tip) DrawTip(cache, frameWidth, frameHeight, centreTip);
    });
}

// Writes the tip once into each frame at the same offset, so it stays put when the state changes.
// With a frame width of 200 and side paddings of 5, frame 1 gets its tip at x = 205 with 190
// pixels of room. NoWrap keeps it on one line.
void MRichEdit::DrawTip(HDC cache, int width, int height, bool centreTip) {
    Gdiplus::Graphics graphics(cache);
    graphics.SetTextRenderingHint(m_renderingHint);
    Gdiplus::FontFamily* family = GetFontFamily(m_fontName.GetString());
    const auto size = static_cast<Gdiplus::REAL>(m_fontSize);
    // The size is in pixels, as is the negative lfHeight in GetDefaultFont, so tip and text match
    // in size. An unknown face falls back to the generic sans serif family.
    Gdiplus::Font font(family ? family : Gdiplus::FontFamily::GenericSansSerif(), size, m_fontStyle,
                       Gdiplus::UnitPixel);
    Gdiplus::SolidBrush grey{Gdiplus::Color(kTipGrey)};
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    if (centreTip) format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const int shift = centreTip ? 2 : 0;
    for (int frame = 0; frame < kStates; ++frame) {
        const Gdiplus::RectF layout(
            static_cast<Gdiplus::REAL>(frame * width + m_textPadding.left),
            static_cast<Gdiplus::REAL>(m_textPadding.top + shift),
            static_cast<Gdiplus::REAL>(width - m_textPadding.left - m_textPadding.right),
            static_cast<Gdiplus::REAL>(height - m_textPadding.top - m_textPadding.bottom));
        graphics.DrawString(m_tipText.GetString(), m_tipText.GetLength(), &font, layout, &format, &grey);
    }
}

void MRichEdit::DrawText(HDC& hdc, CRect clip) {
    if (!m_host || !m_host->GetTextServices()) return;
    // TxDraw takes its bounds as a RECTL, not a RECT, so the sides are copied one by one.
    RECTL bounds{};
    const CRect text = m_host->GetTextRect();
    bounds.left = text.left;
    bounds.top = text.top;
    bounds.right = text.right;
    bounds.bottom = text.bottom;
    RECT update = clip;
    // The services draw whole lines, also those scrolled half out of the
    // area: the padding and the skin's edge stay clear of them.
    const int saved = ::SaveDC(hdc);
    ::IntersectClipRect(hdc, text.left, text.top, text.right, text.bottom);
    // The bounds say where the text is laid out, while the update rectangle only says which part
    // needs painting. The device context is restored afterwards so that the narrowed clip does not
    // affect whatever is drawn next.
    m_host->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, hdc, nullptr, &bounds,
                                      nullptr, &update, nullptr, 0, TXTVIEW_ACTIVE);
    ::RestoreDC(hdc, saved);
}

// --- state ---------------------------------------------------------------------------------

void MRichEdit::SetState(int state, int rebuild) {
    // Stopping here spares a repaint for each mouse move that changes nothing.
    if (state == m_state) return;
    m_state = state;
    UpdateControl(rebuild, 0);
}

int MRichEdit::SetControlFocus(int focus) {
    // Focus the edit took by itself (a click in its text, the services'
    // own request) must be known to the manager, or it would never be told
    // when another control takes it.
    if (focus && m_manager && m_manager->GetFocusControl() != this) {
        // Nothing below runs in this call: the change of state is left to the manager's handling,
        // and the result tells whether the edit stands at state 2 afterwards.
        m_manager->SetFocusControl(this);
        return m_state == 2 ? 1 : 0;
    }
    MPanel::SetControlFocus(focus);
    // Losing the focus always leads to state 0, even with the pointer over the edit; the next
    // mouse move brings state 1 back.
    const int wanted = focus ? 2 : 0;
    const int changed = wanted != m_state ? 1 : 0;
    m_state = wanted;
    if (m_host) {
        m_host->InPlaceActivate();
        LRESULT ignored = 0;
        TxSendMessage(focus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, &ignored);
        // This flag decides in OnWindowMessage whether keys and menu commands are accepted, so it
        // has to follow what the services were just told.
        m_focused = focus ? 1 : 0;
    }
    // By now the control that gained the focus may own the caret, and hiding it then would take it
    // from that control.
    if (!focus && m_manager && m_manager->GetCurrentCaretObject() == static_cast<MCaretObject*>(this)) {
        m_manager->ShowCaret(0);
    }
    if (changed) UpdateControl(1, 0);
    return changed;
}

// The values are compared as numbers, not as true or false. Disabling greys the text in the
// services but leaves m_richTextColor alone, which is how enabling can bring the old colour back.
void MRichEdit::SetControlEnabled(int enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    m_state = enabled ? 0 : 3;
    if (m_host) {
        const DWORD rgb = enabled ? m_richTextColor
                                  : [&] {
                                        // A COLORREF keeps red in its low byte, while the host's
                                        // value has red on top. COLORREF 0x112233 therefore
                                        // becomes 0x332211.
                                        const COLORREF grey = m_manager ? m_manager->GetDefaultEnabledColor() : 0x808080;
                                        return static_cast<DWORD>((GetRValue(grey) << 16) | (GetGValue(grey) << 8) |
                                                                  GetBValue(grey));
                                    }();
        m_host->SetColor(rgb);
        PushCharFormat(CFM_COLOR);
    }
    UpdateControl(0, 0);
}

// Follows SetControlEnabled: the text colour while enabled, the manager's grey while disabled,
// with red in the high byte in both cases.
DWORD MRichEdit::GetCaretColor() {
    if (m_enabled || !m_manager) return m_richTextColor;
    const COLORREF grey = m_manager->GetDefaultEnabledColor();
    return (GetRValue(grey) << 16) | (GetGValue(grey) << 8) | GetBValue(grey);
}

// --- mouse and keys on the control -------------------------------------------------------

int MRichEdit::OnControlMouseMove(UINT, CPoint point) {
    // State 2 is held against mouse moves, so a focused edit does not drop to the hover frame when
    // the pointer crosses it.
    if (m_readOnly || m_state == 2) return 0;
    const int wanted = m_rect.PtInRect(point) ? 1 : 0;
    if (wanted == m_state) return 0;
    SetState(wanted, 0);
    return 1;
}

int MRichEdit::OnControlLButtonDown(UINT, CPoint point) {
    if (m_readOnly || !m_rect.PtInRect(point)) return 0;
    const int before = m_state;
    m_state = 2;
    // The state is set before the notification so that the receiver already finds the edit
    // pressed.
    SendMessageW(kCodeButtonDown, 0, 0);
    if (m_host) {
        m_host->InPlaceActivate();
        LRESULT ignored = 0;
        TxSendMessage(WM_SETFOCUS, 0, 0, &ignored);
        m_focused = 1;
    }
    // m_state is read again here because the receiver of the notification may have changed it.
    if (before != m_state) UpdateControl(0, 0);
    return 1;
}

// A release inside gives state 1, one outside gives state 0. The button-up code is sent only for a
// press that ends inside, so dragging out before letting go cancels it.
int MRichEdit::OnControlLButtonUp(UINT, CPoint point) {
    if (m_readOnly) return 0;
    const int before = m_state;
    const int wanted = m_rect.PtInRect(point) ? 1 : 0;
    if (wanted == before) return 0;
    m_state = wanted;
    UpdateControl(0, 0);
    if (wanted == 1 && before == 2) SendMessageW(kCodeButtonUp, 0, 0);
    return 1;
}

// Direction 0 scrolls one line up and any other value one line down. When only the horizontal bar
// is visible the result is 1 but nothing moves.
int MRichEdit::OnControlScroll(int, UINT direction, CPoint) {
    if (m_vertical->IsVisible()) {
        LRESULT ignored = 0;
        TxSendMessage(WM_VSCROLL, direction == 0 ? SB_LINEUP : SB_LINEDOWN, 0, &ignored);
        return 1;
    }
    return m_horizontal->IsVisible() ? 1 : 0;
}

int MRichEdit::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
    return MControl::OnControlKeyDown(vk, repeat, modifiers);
}

LRESULT MRichEdit::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    if (id == kVerticalBarId && code == kCodeBarMoved) {
        LRESULT ignored = 0;
        // WM_VSCROLL carries the thumb position in the high word of wParam, which leaves 16 bits
        // for it. Position 300 with SB_THUMBPOSITION gives 0x012C0004.
        const WPARAM position = static_cast<WPARAM>(m_vertical->GetScrollCurrentPos() & 0xFFFF) << 16;
        TxSendMessage(WM_VSCROLL, SB_THUMBPOSITION | position, 0, &ignored);
    }
    // The parent hears of each message, including the bar movement just handled.
    return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

// --- the window's messages -------------------------------------------------------------

LRESULT MRichEdit::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_visible || !m_enabled) return 0;
    const bool mouse = IsMouseMessage(message) || message == WM_SETCURSOR;
    if (mouse && !m_respond) return 0;
    LRESULT result = 0;
    switch (message) {
    case WM_IME_COMPOSITION: {
        HWND window = m_manager ? m_manager->GetPaintWnd() : nullptr;
        if (!window) return 0;
        // The composition window is put at the system caret, whose position is already in client
        // coordinates. An input context that was obtained must be released again.
        if (HIMC context = ::ImmGetContext(window)) {
            POINT caret{};
            ::GetCaretPos(&caret);
            COMPOSITIONFORM form{};
            form.dwStyle = CFS_POINT;
            form.ptCurrentPos = caret;
            ::ImmSetCompositionWindow(context, &form);
            ::ImmReleaseContext(window, context);
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Only the wheel with Ctrl held goes to the services, which use it for zooming. The plain
        // wheel is left to the window's routing.
        if (!(GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL)) return 0;
        // Wheel messages carry screen coordinates, but RouteMouse compares client coordinates, so
        // the point is converted and packed again.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (m_manager && m_manager->GetPaintWnd()) ::ScreenToClient(m_manager->GetPaintWnd(), &point);
        return RouteMouse(message, wParam, MAKELPARAM(point.x, point.y));
    }
    case WM_CONTEXTMENU: {
        // The converted point serves only the hit test. ShowContextMenu gets the original lParam
        // because TrackPopupMenu expects screen coordinates.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (m_manager && m_manager->GetPaintWnd()) ::ScreenToClient(m_manager->GetPaintWnd(), &point);
        if (!m_rect.PtInRect(point)) return 0;
        ShowContextMenu(lParam);
        TxSendMessage(message, wParam, lParam, &result);
        return 1;
    }
    case WM_COMMAND:
        // Each edit uses the same command ids, so the focus decides which of them acts on the menu
        // choice. The right button press that led to the menu has already moved the focus in
        // RouteMouse.
        if (!m_focused) return 0;
        RunCommand(LOWORD(wParam));
        TxSendMessage(message, wParam, lParam, &result);
        return result;
    case WM_HELP:
        TxSendMessage(message, wParam, lParam, &result);
        return result;
    default:
        break;
    }
    if (mouse) return RouteMouse(message, wParam, lParam);
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST && message <= 0x109) {
        if (!m_focused) return 0;
        TxSendMessage(message, wParam, lParam, &result);
        return result;
    }
    return 0;
}

// Passes a mouse message to the services if it belongs to the text. While the host has the capture
// all position tests are skipped, so a selection dragged outside the edit keeps following the
// pointer.
LRESULT MRichEdit::RouteMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_host) return 0;
    if (!m_host->GetCapture()) {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The lParam of WM_SETCURSOR holds a hit-test code and a message number, not a point, so
        // the pointer position is asked for.
        if (message == WM_SETCURSOR) {
            ::GetCursorPos(&point);
            if (m_manager && m_manager->GetPaintWnd()) ::ScreenToClient(m_manager->GetPaintWnd(), &point);
        }
        const bool leftButton = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                                message == WM_LBUTTONDBLCLK;
        if ((leftButton || message == WM_RBUTTONDOWN) && !m_rect.PtInRect(point)) return 0;
        // The release that opens the context menu stays away from the services.
        if (message == WM_RBUTTONUP) return 1;
        // The text area is smaller than the control: clicks on the padding or the bars end here
        // with 0 and do not reach the services.
        if (!m_host->GetTextRect().PtInRect(point)) return 0;
        if (m_manager && m_manager->IsCaptured()) return 0;
    }
    // The focus is taken before the press is passed on, so the services get WM_SETFOCUS first and
    // then place the caret or selection.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN) {
        SetControlFocus(1);
    }
    LRESULT result = 0;
    TxSendMessage(message, wParam, lParam, &result);
    // The services' answer: 0 lets the window's routing see the message
    // too, for the hover and press states and their notifications.
    return result;
}

// Only shows the menu. The choice arrives later as WM_COMMAND at the paint window and is carried
// out by RunCommand. The menu belongs to no window, so it has to be destroyed here.
void MRichEdit::ShowContextMenu(LPARAM lParam) {
    HWND window = m_manager ? m_manager->GetPaintWnd() : nullptr;
    if (!window) return;
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return;
    // The equal start values count as no selection, so Cut, Copy and Clear stay grey if the
    // services do not answer.
    CHARRANGE selection{0, 0};
    GetSel(selection);
    const bool nothingSelected = selection.cpMin == selection.cpMax;
    auto flags = [](bool grey) { return MF_STRING | (grey ? MF_GRAYED : MF_ENABLED); };
    ::AppendMenuW(menu, flags(!CanUndo()), kUndo, L"Undo(&U)");
    ::AppendMenuW(menu, flags(!CanRedo()), kRedo, L"Redo(&R)");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, flags(m_readOnly || nothingSelected), kCut, L"Cut(&X)");
    ::AppendMenuW(menu, flags(nothingSelected), kCopy, L"Copy(&C)");
    ::AppendMenuW(menu, flags(m_readOnly != 0), kPaste, L"Paste(&V)");
    ::AppendMenuW(menu, flags(m_readOnly || nothingSelected), kClear, L"Clear(&L)");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, flags(false), kSelectAll, L"SelectAll(&A)");
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 0, window, nullptr);
    ::DestroyMenu(menu);
}

bool MRichEdit::RunCommand(UINT command) {
    switch (command) {
    case kUndo: Undo(); return true;
    case kCut: Cut(); return true;
    case kCopy: Copy(); return true;
    case kPaste: Paste(); return true;
    case kClear: Clear(); return true;
    case kSelectAll: SetSelAll(); return true;
    case kRedo: Redo(); return true;
    default: return false;
    }
}

// --- title --------------------------------------------------------------------------------

void MRichEdit::TakeTitle(const CString& text) {
    if (!m_tipText.IsEmpty() && m_title.IsEmpty() != text.IsEmpty()) UpdateControl(1, 0);
    m_title = text;
}

// Replaces the whole text by selecting it all, 0 to -1, and writing over the selection. FALSE
// keeps the replacement out of the undo list, and null text empties the edit.
void MRichEdit::PutText(const wchar_t* text) {
    CHARRANGE all{0, -1};
    LRESULT ignored = 0;
    TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all), &ignored);
    TxSendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text ? text : L""), &ignored);
}

void MRichEdit::SetControlTitle(const wchar_t* title) {
    // The title is stored first, so without a host it is kept for InitControl to pass on.
    TakeTitle(CString(title ? title : L""));
    if (m_host) PutText(m_title.GetString());
}

// Asks for the length first, then for the text, both as UTF-16 (code page 1200). No services, a
// failure or an empty text all give an empty string.
CString MRichEdit::ReadText() {
    GETTEXTLENGTHEX length{GTL_DEFAULT, 1200};
    LRESULT count = 0;
    if (TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0, &count) != S_OK || count <= 0) {
        return CString();
    }
    std::vector<wchar_t> buffer(static_cast<size_t>(count) + 1, L'\0');
    GETTEXTEX get{};
    // The size is in bytes and includes the terminator: 5 characters need 6 wide characters, so 12
    // bytes.
    get.cb = static_cast<DWORD>((count + 1) * sizeof(wchar_t));
    get.flags = GT_DEFAULT;
    get.codepage = 1200;
    LRESULT ignored = 0;
    TxSendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(buffer.data()), &ignored);
    return CString(buffer.data());
}

// Reads from the services, not from m_title, so it returns what the edit holds at this moment.
CString MRichEdit::GetControlTitle() { return ReadText(); }

void MRichEdit::OnTxNotify(DWORD code, void*) {
    if (code != EN_CHANGE) return;
    TakeTitle(ReadText());
}

int MRichEdit::OnTxViewChanged(int) { return 1; }

void MRichEdit::SetTipInfo(const wchar_t* tip) { m_tipText = tip ? tip : L""; }

// --- fonts and colours ----------------------------------------------------------------------

void MRichEdit::PushCharFormat(DWORD mask) {
    if (!m_host) return;
    // Wine's services take no later change of the host's character format
    // through the property bits: the text they hold gets it as a message.
    CHARFORMAT2W format = m_host->GetCharFormat();
    format.cbSize = sizeof(CHARFORMAT2W);
    format.dwMask = mask;
    LRESULT ignored = 0;
    // The first message sets the format for text entered later, the second reformats the text
    // already there.
    TxSendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format), &ignored);
    TxSendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format), &ignored);
}

// Builds a font from the stock GUI font with this control's face, size and style. The caller owns
// the handle and must delete it. A face name longer than 31 characters is cut to fit the
// structure.
HFONT MRichEdit::GetDefaultFont() {
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    ::lstrcpynW(font.lfFaceName, m_fontName.GetString(), LF_FACESIZE);
    font.lfCharSet = DEFAULT_CHARSET;
    // A negative height means the height of the characters without internal leading, in pixels.
    font.lfHeight = -m_fontSize;
    // Bold is the bold weight: adding it to the stock weight leaves the range.
    if (m_fontStyle & Gdiplus::FontStyleBold) font.lfWeight = FW_BOLD;
    font.lfUnderline = (m_fontStyle & Gdiplus::FontStyleUnderline) ? TRUE : FALSE;
    font.lfItalic = (m_fontStyle & Gdiplus::FontStyleItalic) ? TRUE : FALSE;
    return ::CreateFontIndirectW(&font);
}

void MRichEdit::SetFont() {
    if (!m_host) return;
    if (HFONT font = GetDefaultFont()) {
        // The handle is deleted right after this call, so the host must not depend on it once
        // SetFont returns.
        m_host->SetFont(font);
        ::DeleteObject(font);
        PushCharFormat(kFontMask);
    }
}

// Applies the given font to the text without changing m_fontName, m_fontSize or m_fontStyle, so
// the tip keeps its own look. Each call starts from the stock font, so bold = 0 removes a bold set
// earlier. A null face means m_fontName.
void MRichEdit::SetFont(const wchar_t* face, int size, int bold, int underline, int italic) {
    if (!m_host) return;
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    ::lstrcpynW(font.lfFaceName, face ? face : m_fontName.GetString(), LF_FACESIZE);
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfHeight = -size;
    if (bold) font.lfWeight = FW_BOLD;
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfItalic = italic ? TRUE : FALSE;
    if (HFONT made = ::CreateFontIndirectW(&font)) {
        m_host->SetFont(made);
        ::DeleteObject(made);
        PushCharFormat(kFontMask);
    }
}

void MRichEdit::SetTextFont(CString face) {
    m_fontName = face;
    SetFont(m_fontName.GetString(), m_fontSize, (m_fontStyle & Gdiplus::FontStyleBold) != 0,
            (m_fontStyle & Gdiplus::FontStyleUnderline) != 0, (m_fontStyle & Gdiplus::FontStyleItalic) != 0);
}

void MRichEdit::SetTextColor(Gdiplus::Color colour) {
    MPanel::SetTextColor(colour);
    // Packed with red on top and without alpha: red 0x12, green 0x34 and blue 0x56 give 0x123456.
    m_richTextColor = (static_cast<DWORD>(colour.GetR()) << 16) | (static_cast<DWORD>(colour.GetG()) << 8) |
                      colour.GetB();
    if (!m_host) return;
    m_host->SetColor(m_richTextColor);
    PushCharFormat(CFM_COLOR);
}

// --- settings -------------------------------------------------------------------------------

void MRichEdit::SetMultiLine(int multiLine) {
    if (multiLine) {
        m_winStyle |= ES_MULTILINE;
    } else {
        m_winStyle &= ~static_cast<DWORD>(ES_MULTILINE);
    }
}

// Like the setters after it, this keeps the value in a member and passes it on only if a host
// exists, so calling it before InitControl is allowed.
void MRichEdit::SetRich(int rich) {
    m_rich = rich;
    if (m_host) m_host->SetRichText(rich);
}

void MRichEdit::SetReadOnly(int readOnly) {
    m_readOnly = readOnly;
    if (m_host) m_host->SetReadOnly(readOnly);
}

void MRichEdit::SetWordWrap(int wrap) {
    m_wordWrap = wrap;
    if (m_host) m_host->SetWordWrap(wrap);
}

void MRichEdit::SetPassword(int password) {
    if (password) {
        m_winStyle |= ES_PASSWORD;
    } else {
        m_winStyle &= ~static_cast<DWORD>(ES_PASSWORD);
    }
    m_password = password;
    if (m_host) m_host->SetPassword(password);
}

void MRichEdit::SetLimitText(int limit) {
    m_limitText = limit;
    if (m_host) m_host->SetMaxLength(limit);
}

// A failed lookup returns 0 and leaves the former icon in place. The image pointer comes from the
// manager's record, and the destructor here does not delete it.
int MRichEdit::SetIconImage(const wchar_t* file, int frames) {
    if (!m_manager || !file) return 0;
    ImgResInfo* record = m_manager->AddImgResInfo(file, frames);
    if (!record || !record->image) return 0;
    m_iconImage = record->image;
    // A frame count below 1 is stored as 1.
    m_iconFrames = std::max(frames, 1);
    m_iconWidth = record->width;
    m_iconHeight = record->height;
    UpdateControl(1, 0);
    return 1;
}

int MRichEdit::SetDropAcceptFile(int) {
    const DWORD previous = SetEventMask(kDropEventMask);
    return previous == 0 ? 1 : 0;
}

// --- files ------------------------------------------------------------------------------------

DWORD MRichEdit::LoadRtf(const wchar_t* file) {
    std::unique_ptr<FILE, FileCloser> open(file ? ::_wfopen(file, L"rb") : nullptr);
    if (!open) return 0;
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(open.get()), 0, &ReadFromFile};
    return static_cast<DWORD>(StreamIn(SF_RTF, stream));
}

DWORD MRichEdit::SaveRtf(const wchar_t* file) {
    // Opening with "wb" empties an existing file before the first byte is written.
    std::unique_ptr<FILE, FileCloser> open(file ? ::_wfopen(file, L"wb") : nullptr);
    if (!open) return 0;
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(open.get()), 0, &WriteToFile};
    return static_cast<DWORD>(StreamOut(SF_RTF, stream));
}

// --- the services' messages ------------------------------------------------------------------
// Each preset result stays as it is when there are no services.

long MRichEdit::GetTextLength(DWORD flags) {
    GETTEXTLENGTHEX length{flags, 1200};
    LRESULT result = 0;
    TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0, &result);
    return static_cast<long>(result);
}

int MRichEdit::GetModify() {
    LRESULT result = 0;
    TxSendMessage(EM_GETMODIFY, 0, 0, &result);
    return result == 1 ? 1 : 0;
}

void MRichEdit::SetModify(int modified) {
    LRESULT ignored = 0;
    TxSendMessage(EM_SETMODIFY, modified, 0, &ignored);
}

void MRichEdit::GetSel(CHARRANGE& range) {
    LRESULT ignored = 0;
    TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range), &ignored);
}

// The range starts out with the caller's own values, so both stay unchanged when there are no
// services.
void MRichEdit::GetSel(long& start, long& end) {
    CHARRANGE range{start, end};
    GetSel(range);
    start = range.cpMin;
    end = range.cpMax;
}

int MRichEdit::SetSel(CHARRANGE& range) {
    LRESULT result = 0;
    TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), &result);
    return static_cast<int>(result);
}

int MRichEdit::SetSel(long start, long end) {
    CHARRANGE range{start, end};
    return SetSel(range);
}

// A range from 0 to -1 stands for the whole text.
int MRichEdit::SetSelAll() { return SetSel(0, -1); }

int MRichEdit::SetSelNone() { return SetSel(-1, 0); }

// Null text counts as empty, so it deletes the selection. With nothing selected the text goes in
// at the caret.
void MRichEdit::ReplaceSel(const wchar_t* text, int canUndo) {
    LRESULT ignored = 0;
    TxSendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text ? text : L""), &ignored);
}

void MRichEdit::ReplaceSelW(const wchar_t* text, int canUndo) { ReplaceSel(text, canUndo); }

CString MRichEdit::GetSelText() {
    if (!m_host) return CString();
    CHARRANGE range{0, 0};
    GetSel(range);
    // Sized by the selection as the services report it, not as clamped to
    // the text: a select-all reaches one past the text (the final mark),
    // which the services may copy too, so the buffer holds the whole
    // reported range and the terminator.
    const long start = std::max<long>(range.cpMin, 0);
    // This catches a bare caret as well as the preset range, so the buffer below has room for at
    // least one character.
    if (range.cpMax <= start) return CString();
    std::vector<wchar_t> buffer(static_cast<size_t>(range.cpMax - start) + 1, L'\0');
    LRESULT ignored = 0;
    TxSendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()), &ignored);
    // EM_GETSELTEXT is given no buffer size, so the last place is set to zero again to make sure
    // the string ends inside the buffer.
    buffer.back() = L'\0';
    return CString(buffer.data());
}

int MRichEdit::GetZoom(int& numerator, int& denominator) {
    LRESULT result = 0;
    TxSendMessage(EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator), reinterpret_cast<LPARAM>(&denominator),
                  &result);
    return result == 1 ? 1 : 0;
}

// Both limits are inclusive. The pair 0 and 0 passes the test and does the same as SetZoomOff.
int MRichEdit::SetZoom(int numerator, int denominator) {
    if (numerator < 0 || numerator > kMaxZoom || denominator < 0 || denominator > kMaxZoom) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_SETZOOM, static_cast<WPARAM>(numerator), static_cast<LPARAM>(denominator), &result);
    return result == 1 ? 1 : 0;
}

int MRichEdit::SetZoomOff() {
    LRESULT result = 0;
    TxSendMessage(EM_SETZOOM, 0, 0, &result);
    return result == 1 ? 1 : 0;
}

WORD MRichEdit::GetSelectionType() {
    LRESULT result = 0;
    TxSendMessage(EM_SELECTIONTYPE, 0, 0, &result);
    return static_cast<WORD>(result);
}

int MRichEdit::GetAutoURLDetect() {
    LRESULT result = 0;
    TxSendMessage(EM_GETAUTOURLDETECT, 0, 0, &result);
    return result == 1 ? 1 : 0;
}

int MRichEdit::SetAutoURLDetect(int detect) {
    // This message answers 0 for success, so the preset 1 makes a call without services count as a
    // failure.
    LRESULT result = 1;
    TxSendMessage(EM_AUTOURLDETECT, detect, 0, &result);
    return result == 0 ? 1 : 0;
}

DWORD MRichEdit::GetEventMask() {
    LRESULT result = 0;
    TxSendMessage(EM_GETEVENTMASK, 0, 0, &result);
    return static_cast<DWORD>(result);
}

// Replaces the whole mask and returns the previous one. To add an event, combine it with
// GetEventMask; a mask without ENM_CHANGE stops the notices that update m_title.
DWORD MRichEdit::SetEventMask(DWORD mask) {
    LRESULT result = 0;
    TxSendMessage(EM_SETEVENTMASK, 0, mask, &result);
    return static_cast<DWORD>(result);
}

// The range is fitted to the text before the buffer is sized, and a negative end means the end of
// the text. For a text of 10 characters, -3 to 50 becomes 0 to 10 with a buffer of 11.
CString MRichEdit::GetTextRange(long start, long end) {
    if (!m_host) return CString();
    const long length = GetTextLength();
    if (end < 0 || end > length) end = length;
    start = std::clamp<long>(start, 0, length);
    if (end <= start) return CString();
    std::vector<wchar_t> buffer(static_cast<size_t>(end - start) + 1, L'\0');
    TEXTRANGEW range{{start, end}, buffer.data()};
    LRESULT ignored = 0;
    TxSendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range), &ignored);
    buffer.back() = L'\0';
    return CString(buffer.data());
}

void MRichEdit::HideSelection(int hide, int permanent) {
    LRESULT ignored = 0;
    TxSendMessage(EM_HIDESELECTION, hide, permanent, &ignored);
}

void MRichEdit::ScrollCaret() {
    LRESULT ignored = 0;
    TxSendMessage(EM_SCROLLCARET, 0, 0, &ignored);
}

// Equal ends make a bare caret, so the replacement inserts without deleting anything. The user's
// selection is lost, and the result comes from the SetSel call.
int MRichEdit::InsertText(long position, const wchar_t* text, int canUndo) {
    const int result = SetSel(position, position);
    ReplaceSel(text, canUndo);
    return result;
}

int MRichEdit::AppendText(const wchar_t* text, int canUndo) {
    const int result = SetSel(-1, -1);
    ReplaceSel(text, canUndo);
    return result;
}

DWORD MRichEdit::GetDefaultCharFormat(CHARFORMAT2W& format) {
    // The services tell the versions of this structure apart by its size, so it is filled in here
    // for the caller.
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format), &result);
    return static_cast<DWORD>(result);
}

int MRichEdit::SetDefaultCharFormat(CHARFORMAT2W& format) {
    if (!m_host) return 0;
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format), &result);
    if (result != 1) return 0;
    // The caller's format may set only some fields through its mask. Reading it back gives the
    // host a complete copy, so a later PushCharFormat does not bring back old values.
    CHARFORMAT2W taken{};
    taken.cbSize = sizeof(CHARFORMAT2W);
    LRESULT ignored = 0;
    TxSendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&taken), &ignored);
    m_host->SetCharFormat(taken);
    return 1;
}

DWORD MRichEdit::GetSelectionCharFormat(CHARFORMAT2W& format) {
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format), &result);
    return static_cast<DWORD>(result);
}

int MRichEdit::SetSelectionCharFormat(CHARFORMAT2W& format) {
    if (!m_host) return 0;
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format), &result);
    return result == 1 ? 1 : 0;
}

int MRichEdit::SetWordCharFormat(CHARFORMAT2W& format) {
    if (!m_host) return 0;
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    // With SCF_WORD and an empty selection, the format goes to the word at the caret.
    TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&format), &result);
    return result == 1 ? 1 : 0;
}

DWORD MRichEdit::GetParaFormat(PARAFORMAT2& format) {
    format.cbSize = sizeof(PARAFORMAT2);
    LRESULT result = 0;
    TxSendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format), &result);
    return static_cast<DWORD>(result);
}

int MRichEdit::SetParaFormat(PARAFORMAT2& format) {
    if (!m_host) return 0;
    format.cbSize = sizeof(PARAFORMAT2);
    LRESULT result = 0;
    TxSendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format), &result);
    if (result != 1) return 0;
    // The host's copy is changed only after the services have accepted the format, so a refusal
    // leaves the host as it was.
    m_host->SetParaFormat(format);
    return 1;
}

namespace {
// Serves both the questions, such as EM_CANUNDO, and the actions EM_UNDO and EM_REDO: the message
// number alone decides whether the text changes.
int AnswerIsOne(MRichEdit& edit, UINT message) {
    LRESULT result = 0;
    edit.TxSendMessage(message, 0, 0, &result);
    return result == 1 ? 1 : 0;
}
} // namespace

int MRichEdit::CanUndo() { return m_host ? AnswerIsOne(*this, EM_CANUNDO) : 0; }
int MRichEdit::CanRedo() { return m_host ? AnswerIsOne(*this, EM_CANREDO) : 0; }
int MRichEdit::CanPaste() { return m_host ? AnswerIsOne(*this, EM_CANPASTE) : 0; }
int MRichEdit::Undo() { return m_host ? AnswerIsOne(*this, EM_UNDO) : 0; }
int MRichEdit::Redo() { return m_host ? AnswerIsOne(*this, EM_REDO) : 0; }

void MRichEdit::Clear() {
    // The whole text goes, not only the selection.
    SetSelAll();
    LRESULT ignored = 0;
    // WM_CLEAR deletes only what is selected, so it depends on the SetSelAll just before it.
    TxSendMessage(WM_CLEAR, 0, 0, &ignored);
}

void MRichEdit::Copy() {
    LRESULT ignored = 0;
    TxSendMessage(WM_COPY, 0, 0, &ignored);
}

void MRichEdit::Cut() {
    LRESULT ignored = 0;
    TxSendMessage(WM_CUT, 0, 0, &ignored);
}

void MRichEdit::Paste() {
    LRESULT ignored = 0;
    TxSendMessage(WM_PASTE, 0, 0, &ignored);
}

int MRichEdit::GetLineCount() {
    LRESULT result = 0;
    TxSendMessage(EM_GETLINECOUNT, 0, 0, &result);
    return static_cast<int>(result);
}

// Line -1 stands for the line that holds the caret.
int MRichEdit::LineIndex(int line) {
    LRESULT result = 0;
    TxSendMessage(EM_LINEINDEX, static_cast<WPARAM>(line), 0, &result);
    return static_cast<int>(result);
}

int MRichEdit::LineLength(int line) {
    LRESULT result = 0;
    TxSendMessage(EM_LINELENGTH, static_cast<WPARAM>(line), 0, &result);
    return static_cast<int>(result);
}

int MRichEdit::LineFromChar(long character) {
    LRESULT result = 0;
    TxSendMessage(EM_EXLINEFROMCHAR, 0, character, &result);
    return static_cast<int>(result);
}

CString MRichEdit::GetLine(int index, int maxLength) {
    // The buffer's first character carries its size: below 1 there is no room.
    if (maxLength < 1 || !m_host) return CString();
    std::vector<wchar_t> buffer(static_cast<size_t>(maxLength) + 1, L'\0');
    // EM_GETLINE reads the room available from the first 16-bit character of the buffer, hence the
    // cap at 0xFFFF.
    buffer[0] = static_cast<wchar_t>(std::min(maxLength, 0xFFFF));
    LRESULT copied = 0;
    TxSendMessage(EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()), &copied);
    // The message adds no terminator, so it is placed after the copied characters: with room for
    // 80 and 5 copied, at index 5. If nothing was copied it lands on index 0 and wipes out the
    // size stored there.
    const size_t end = static_cast<size_t>(std::clamp<LRESULT>(copied, 0, maxLength));
    buffer[end] = L'\0';
    return CString(buffer.data());
}

int MRichEdit::LineScroll(int lines, int chars) {
    LRESULT result = 0;
    // The message wants the columns in wParam and the lines in lParam, the reverse of this
    // method's parameters.
    TxSendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines, &result);
    return result == 1 ? 1 : 0;
}

// The services write the position through the pointer in wParam. Without them the result is (0,
// 0), which cannot be told from a real position.
CPoint MRichEdit::PosFromChar(UINT character) {
    POINTL point{0, 0};
    LRESULT ignored = 0;
    TxSendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), character, &ignored);
    return CPoint(point.x, point.y);
}

int MRichEdit::CharFromPos(CPoint point) {
    POINTL at{point.x, point.y};
    LRESULT result = 0;
    TxSendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at), &result);
    return static_cast<int>(result);
}

void MRichEdit::EmptyUndoBuffer() {
    LRESULT ignored = 0;
    TxSendMessage(EM_EMPTYUNDOBUFFER, 0, 0, &ignored);
}

UINT MRichEdit::SetUndoLimit(UINT limit) {
    LRESULT result = 0;
    TxSendMessage(EM_SETUNDOLIMIT, limit, 0, &result);
    return static_cast<UINT>(result);
}

namespace {
// The answer is dropped, so the callers below cannot tell whether the view moved.
void Scroll(MRichEdit& edit, UINT message, WPARAM code) {
    LRESULT ignored = 0;
    edit.TxSendMessage(message, code, 0, &ignored);
}
} // namespace

void MRichEdit::LineUp() { Scroll(*this, WM_VSCROLL, SB_LINEUP); }
void MRichEdit::LineDown() { Scroll(*this, WM_VSCROLL, SB_LINEDOWN); }
void MRichEdit::PageUp() { Scroll(*this, WM_VSCROLL, SB_PAGEUP); }
void MRichEdit::PageDown() { Scroll(*this, WM_VSCROLL, SB_PAGEDOWN); }
void MRichEdit::HomeUp() { Scroll(*this, WM_VSCROLL, SB_TOP); }
void MRichEdit::EndDown() { Scroll(*this, WM_VSCROLL, SB_BOTTOM); }
// The horizontal codes have the same values as the vertical ones: SB_LINEUP equals SB_LINELEFT and
// SB_TOP equals SB_LEFT, so these calls move sideways.
void MRichEdit::LineLeft() { Scroll(*this, WM_HSCROLL, SB_LINEUP); }
void MRichEdit::LineRight() { Scroll(*this, WM_HSCROLL, SB_LINEDOWN); }
void MRichEdit::PageLeft() { Scroll(*this, WM_HSCROLL, SB_PAGEUP); }
void MRichEdit::PageRight() { Scroll(*this, WM_HSCROLL, SB_PAGEDOWN); }
void MRichEdit::HomeLeft() { Scroll(*this, WM_HSCROLL, SB_TOP); }
void MRichEdit::EndRight() { Scroll(*this, WM_HSCROLL, SB_BOTTOM); }

// The callback runs during this call, so the cookie in the stream has to stay valid only until it
// returns. Without a host the callback is never run and the result is 0.
long MRichEdit::StreamIn(int format, EDITSTREAM& stream) {
    if (!m_host) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_STREAMIN, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream), &result);
    return static_cast<long>(result);
}

long MRichEdit::StreamOut(int format, EDITSTREAM& stream) {
    if (!m_host) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_STREAMOUT, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream), &result);
    return static_cast<long>(result);
}

// The reference obtained from the services passes to the caller, who must release it. Null means
// there are no services or they gave no target.
IDropTarget* MRichEdit::GetTxDropTarget() {
    if (!m_host || !m_host->GetTextServices()) return nullptr;
    IDropTarget* target = nullptr;
    if (FAILED(m_host->GetTextServices()->TxGetDropTarget(&target))) return nullptr;
    return target;
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MRichEdit, TitleVisibleEnabled)
