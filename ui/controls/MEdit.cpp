/*
 * Draws a skinned text field and lays a real edit window over it while the user types. m_title
 * holds the text: ShowEdit copies it into the editor, and HideEdit takes it back before hiding the
 * window, which is kept for the next time. Mouse and focus handlers set m_state, the index of the
 * frame shown, and m_iconState, that of the icon. Painting renders all four frames into a memory
 * DC, then copies just the current one until a new rendering is due, and draws the icon on top.
 */
#include "MEdit.h"

#include <algorithm>
#include <cwchar>
#include <new>

#include "CEditWnd.h"
#include "ControlFactory.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr UINT kCentredLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS;     // 0x40025
constexpr UINT kMultiLine = DT_WORDBREAK | DT_EDITCONTROL | DT_VCENTER;                      // 0x2014
constexpr UINT kLeftLine = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS;           // 0x40024
constexpr int kFrames = 4;
constexpr int kDisabledFrame = 3;
constexpr int kIconRightGap = 9;
constexpr int kIconTextGap = 6;

// The height of one line of text for a font size.
int LineHeight(int size) {
    if (size == 10) return 14;
    if (size == 12) return 18;
    return size;
}

// GDI leaves alpha 0 where it draws on a 32-bit surface: the text would
// vanish on a layered window.
void MakeDrawnPixelsOpaque(DWORD* bits, int stride, const CRect& area, int rows) {
    // Without direct access to the pixels there is nothing to correct.
    if (!bits) return;
    // The area is clipped to the surface; stride is counted in pixels, not bytes.
    for (int y = std::max(0L, area.top); y < std::min<long>(area.bottom, rows); ++y) {
        for (int x = std::max(0L, area.left); x < std::min<long>(area.right, stride); ++x) {
            DWORD& pixel = bits[static_cast<std::size_t>(y) * stride + x];
            // 0x00FFFFFF becomes 0xFFFFFFFF. An all-zero pixel is left alone, as it cannot be told
            // from one that was never drawn, and pixels with some alpha keep it.
            if ((pixel & 0xFF000000u) == 0 && (pixel & 0x00FFFFFFu) != 0) pixel |= 0xFF000000u;
        }
    }
}

} // namespace

// The text argument becomes the tip shown in an empty field, not the field's content: the title
// starts empty.
MEdit::MEdit(MObject* parent, UINT id, CRect rect, const wchar_t* text, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1), m_tipText(text ? text : L"") {
    m_tabStop = 1;
    // Spelled so on purpose: the font mapper picks the face it falls back to.
    m_fontName = L"Arail";
    m_fontSize = 14;
    SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    // A field made disabled shows the disabled frame from its first paint.
    if (!enabled) m_state = kDisabledFrame;
}

MEdit::~MEdit() {
    if (CEditWnd* editor = m_editWnd) {
        // The field is going: nothing the closing window reports may reach it.
        editor->DetachOwner();
        // An editor with a live window is ended through that window, and the object is not deleted
        // here; delete is only for one whose window is missing or already gone.
        if (editor->GetSafeHwnd() && ::IsWindow(editor->GetSafeHwnd())) {
            editor->DestroyWindow();
        } else {
            delete editor;
        }
        m_editWnd = nullptr;
    }
    delete m_iconImage;
    // The font goes last, because the editor draws with it until its window is destroyed.
    if (m_editFont) ::DeleteObject(m_editFont);
}

// --- colours and fonts ------------------------------------------------------------------

COLORREF MEdit::GetEditTextColor() const {
    return RGB(m_textColor.GetR(), m_textColor.GetG(), m_textColor.GetB());
}

// Starts from the stock GUI font's description, so the members not set below keep usable values.
// The caller owns the returned font.
HFONT MEdit::MakeFont(const wchar_t* face, int size, int bold, int underline, int italic) const {
    LOGFONTW description{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description);
    std::wcsncpy(description.lfFaceName, face ? face : L"", LF_FACESIZE - 1);
    // wcsncpy writes no terminator when the name fills the space, so a long name is cut to 31
    // characters and closed here.
    description.lfFaceName[LF_FACESIZE - 1] = L'\0';
    description.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks GDI for the character height without internal leading; a positive one
    // would mean the cell height.
    description.lfHeight = -size;
    if (bold) description.lfWeight += FW_BOLD;
    description.lfUnderline = underline ? 1 : 0;
    description.lfItalic = italic ? 1 : 0;
    return ::CreateFontIndirectW(&description);
}

HFONT MEdit::GetDefaultFont() {
    // Made on first use and owned by the field: callers must not delete it, and it is gone after
    // the next SetEditFont.
    if (!m_editFont) SetEditFont();
    return m_editFont;
}

void MEdit::SetEditFont() {
    const int style = m_fontStyle;
    // The masked bits serve as flags, zero or not: style 5, bold and underline, passes 1, 4 and 0.
    SetEditFont(m_fontName.GetString(), m_fontSize, style & Gdiplus::FontStyleBold,
                style & Gdiplus::FontStyleUnderline, style & Gdiplus::FontStyleItalic);
}

// The arguments are not stored in m_fontName, m_fontSize or m_fontStyle: a later call of the
// overload without arguments goes back to those, and CalcTextRect measures by m_fontSize.
void MEdit::SetEditFont(const wchar_t* face, int size, int bold, int underline, int italic) {
    const HFONT previous = m_editFont;
    m_editFont = MakeFont(face, size, bold, underline, italic);
    // An editor that exists still draws with the previous font: it takes
    // the new one before the previous one goes.
    if (m_editWnd && m_editWnd->GetSafeHwnd() && ::IsWindow(m_editWnd->GetSafeHwnd())) {
        m_editWnd->SendMessageW(WM_SETFONT, reinterpret_cast<WPARAM>(m_editFont), TRUE);
    }
    if (previous) ::DeleteObject(previous);
}

// --- geometry ---------------------------------------------------------------------------

void MEdit::SetTextRect(CRect rect) {
    m_textRect = rect;
    // From here on GetTextRect returns this rectangle as it is and SetControlRect no longer clears
    // it. It is in the same coordinates as m_rect, so it does not follow the field when that
    // moves.
    m_fixedTextRect = 1;
}

CRect MEdit::GetTextRect() { return m_fixedTextRect ? m_textRect : CalcTextRect(1); }

CRect MEdit::CalcTextRect(int recalc) {
    // Drawing passes 0 and reuses the last result; SetControlRect empties it to force a new one.
    if (!m_textRect.IsRectEmpty() && !recalc) return m_textRect;
    CRect text = m_rect;
    if (m_multiLine) {
        text.DeflateRect(6, 5, 6, 5);
    } else {
        const int line = LineHeight(m_fontSize);
        text.left += 8;
        text.right -= 8;
        // Centres one line: a field at 10, 10, 210, 40 with font size 14 gets the text rectangle
        // 18, 18, 202, 32.
        text.top = m_rect.top + (m_rect.Height() - line) / 2;
        text.bottom = text.top + line;
    }
    // Keeps the text clear of the icon: with frames 16 wide, a right edge of 202 becomes 180,
    // while PlaceIcon starts the icon at 185.
    if (m_iconImage) text.right -= m_iconFrameWidth + kIconTextGap;
    m_textRect = text;
    return m_textRect;
}

void MEdit::PlaceIcon() {
    if (!m_iconImage || m_rect.IsRectEmpty()) return;
    m_iconRect.right = m_rect.right - kIconRightGap;
    m_iconRect.left = m_iconRect.right - m_iconFrameWidth;
    m_iconRect.top = m_rect.top + (m_rect.Height() - m_iconHeight) / 2;
    m_iconRect.bottom = m_iconRect.top + m_iconHeight;
}

void MEdit::SetControlRect(CRect rect) {
    if (rect == m_rect) return;
    m_rect = rect;
    // A text rectangle of the old place would draw the text there.
    if (!m_fixedTextRect) m_textRect.SetRectEmpty();
    PlaceIcon();
}

int MEdit::SetIconImage(const wchar_t* file, int frames) {
    // The old icon goes first, so each failure below leaves the field with no icon and an empty
    // icon rectangle, which the drawing and the hit tests treat as absent.
    delete m_iconImage;
    m_iconImage = nullptr;
    m_iconFrameWidth = 0;
    m_iconHeight = 0;
    m_iconRect.SetRectEmpty();
    if (!file || frames < 1) return 0;
    CString path = GetSkinPath();
    // Nothing is put between the two parts, so the separator has to come from one of them.
    path += file;
    Gdiplus::Image* image = MRender::LoadImageFromFile(path);
    if (!image) return 0;
    if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) {
        delete image;
        return 0;
    }
    m_iconImage = image;
    m_iconFrames = frames;
    // The frames lie side by side and the division rounds down: a strip 50 wide with 4 frames
    // gives 12, and its last 2 columns are not used. The check for frames below 1 keeps the
    // divisor from being zero.
    m_iconFrameWidth = static_cast<int>(image->GetWidth()) / frames;
    m_iconHeight = static_cast<int>(image->GetHeight());
    PlaceIcon();
    return 1;
}

// --- text -------------------------------------------------------------------------------

void MEdit::SetEditText(const wchar_t* text) {
    // Changes the title alone: unlike SetControlTitle it neither writes to the editor nor asks for
    // a repaint.
    if (m_title.Compare(text ? text : L"") != 0) m_title = text ? text : L"";
}

bool MEdit::EditorShown() const {
    // A hidden editor stays allocated, so a non-null pointer does not mean that the user is
    // editing; the window must also exist and be visible.
    if (!m_editWnd) return false;
    HWND window = m_editWnd->GetSafeHwnd();
    return window && ::IsWindow(window) && ::IsWindowVisible(window);
}

CString MEdit::GetEditText() {
    if (!EditorShown()) return m_title;
    CString text;
    // While the editor is shown its window has the latest text; the title is left as it is.
    m_editWnd->GetWindowTextW(text);
    return text;
}

int MEdit::IsEditFocused() {
    return EditorShown() && ::GetFocus() == m_editWnd->GetSafeHwnd() ? 1 : 0;
}

void MEdit::SetControlTitle(const wchar_t* title) {
    const wchar_t* text = title ? title : L"";
    if (m_title.Compare(text) == 0) return;
    m_title = text;
    if (m_editWnd && m_editWnd->GetSafeHwnd()) m_editWnd->SetWindowTextW(text);
    UpdateControl(1, 0);
}

CString MEdit::GetControlTitle() {
    // Reading the title this way ends editing: the editor is hidden and its closing reported.
    // GetEditText reads without that.
    HideEdit();
    return m_title;
}

// --- the editor -------------------------------------------------------------------------

CRect MEdit::EditorRect() {
    CRect place = GetTextRect();
    // Over a layered window the editor is placed in screen coordinates: with the client origin at
    // 300, 200, a text rectangle at 18, 18 moves to 318, 218. Otherwise the client coordinates
    // stay.
    if (m_manager && m_manager->IsLayered() && m_manager->GetPaintWnd()) {
        POINT origin{0, 0};
        ::ClientToScreen(m_manager->GetPaintWnd(), &origin);
        place.OffsetRect(origin.x, origin.y);
    }
    return place;
}

void MEdit::ShowEdit() {
    if (m_readOnly || !m_enabled || !m_manager) return;
    // The window is created on the first call; later calls reuse it and only move it to where the
    // text is now.
    if (!m_editWnd || !m_editWnd->GetSafeHwnd()) {
        if (!m_editWnd) m_editWnd = new (std::nothrow) CEditWnd();
        if (!m_editWnd) return;
        m_editWnd->ShowEdit(this);
        // A missing handle means that creation failed; the object is dropped so that the next call
        // starts afresh.
        if (!m_editWnd->GetSafeHwnd()) {
            delete m_editWnd;
            m_editWnd = nullptr;
            return;
        }
    } else {
        m_editWnd->MoveWindow(EditorRect(), 1);
    }
    m_editWnd->SetWindowTextW(m_title.GetString());
    m_editWnd->ShowWindow(SW_SHOW);
    // The start is the text's length and the end -1 means the end of the text, so the caret goes
    // behind the last character with nothing selected.
    m_editWnd->SendMessageW(EM_SETSEL, static_cast<WPARAM>(m_title.GetLength()), -1);
    m_editWnd->SetFocus();
    m_focused = 1;
    // Sent last, so a handler finds the editor visible, filled and focused.
    SendMessageW(NOTIFY_EDIT_OPENED, 0, 0);
}

void MEdit::HideEdit() {
    m_focused = 0;
    if (!EditorShown()) return;
    CString text;
    m_editWnd->GetWindowTextW(text);
    if (text.Compare(m_title.GetString()) != 0) {
        // Stored before the window is hidden: from then on GetEditText answers with the title,
        // also in a handler of the closing notice below.
        m_title = text;
        UpdateControl(1, 0);
    }
    m_editWnd->ShowWindow(SW_HIDE);
    SendMessageW(NOTIFY_EDIT_CLOSED, 0, 0);
}

// --- focus, enabling, input ----------------------------------------------------------------

int MEdit::SetControlFocus(int focus) {
    if (!m_enabled) return 0;
    const int before = m_state;
    if (focus) {
        // Set even where ShowEdit refuses: a read-only field shows the focused frame without an
        // editor.
        m_state = 2;
        ShowEdit();
    } else {
        m_state = 0;
        HideEdit();
    }
    if (m_state == before) return 0;
    UpdateControl(1, 0);
    return 1;
}

void MEdit::SetControlEnabled(int enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    m_state = enabled ? 0 : kDisabledFrame;
    // m_enabled is already cleared here, so ShowEdit refuses to reopen the editor from a handler
    // of the closing notice.
    if (!enabled) DropEdit();
    UpdateControl(0, 0);
}

void MEdit::DropEdit() {
    m_focused = 0;
    if (!EditorShown()) return;
    HWND editor = m_editWnd->GetSafeHwnd();
    // What was typed is the field's already (typing reaches the title as it
    // goes); nothing is typed from here on, and a hidden window that keeps
    // the focus still takes the keys.
    if (::GetFocus() == editor && m_manager && m_manager->GetPaintWnd()) ::SetFocus(m_manager->GetPaintWnd());
    m_editWnd->ShowWindow(SW_HIDE);
    SendMessageW(NOTIFY_EDIT_CLOSED, 0, 0);
}

int MEdit::SetStates(int state, int iconState) {
    // One repaint covers both states, and 0 tells the caller that nothing changed.
    if (state == m_state && iconState == m_iconState) return 0;
    m_state = state;
    m_iconState = iconState;
    UpdateControl(0, 0);
    return 1;
}

int MEdit::OnControlMouseMove(UINT, CPoint point) {
    // State 2 is held against pointer moves, so hovering does not take away the pressed or focused
    // frame.
    if (!m_enabled || m_state == 2) return 0;
    if (!m_rect.PtInRect(point)) return SetStates(0, 0);
    return SetStates(1, m_iconImage && m_iconRect.PtInRect(point) ? 1 : 0);
}

int MEdit::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    const int before = m_state;
    const int iconBefore = m_iconState;
    if (m_iconImage && m_iconRect.PtInRect(point)) {
        // A press on the icon leaves the field's own state alone and closes the editor before the
        // notice, so a handler reads the finished text from the title.
        m_iconState = 2;
        HideEdit();
        SendMessageW(NOTIFY_TAB, 0, 0);
    } else {
        m_state = 2;
        ShowEdit();
        SendMessageW(NOTIFY_PRESSED, 0, 0);
    }
    if (m_state == before && m_iconState == iconBefore) return 0;
    UpdateControl(0, 0);
    return 1;
}

int MEdit::OnControlLButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const int before = m_state;
    const int iconBefore = m_iconState;
    // A release outside the field resets both states and reports no click.
    if (!m_rect.PtInRect(point)) return SetStates(0, 0);
    if (m_iconImage && m_iconRect.PtInRect(point)) {
        m_iconState = 1;
        HideEdit();
        SendMessageW(NOTIFY_ICON_RELEASED, 0, 0);
    } else {
        m_iconState = 0;
    }
    m_state = 1;
    const int changed = m_state != before || m_iconState != iconBefore ? 1 : 0;
    if (changed) UpdateControl(0, 0);
    // Only a field that was in state 2 reports a click: a press on the text sets 2, the release
    // makes it 1 and sends the notice. A release that finds state 1 sends none.
    if (before == 2) SendMessageW(NOTIFY_CLICKED, 0, 0);
    return changed;
}

int MEdit::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
    // While the field is being edited, a plain space is reported as a press and a click; with a
    // modifier it goes to the base class like other keys.
    if (m_focused && vk == VK_SPACE && modifiers == 0) {
        SendMessageW(NOTIFY_PRESSED, 0, 0);
        SendMessageW(NOTIFY_CLICKED, 0, 0);
        return 1;
    }
    return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

// --- drawing ----------------------------------------------------------------------------

void MEdit::RenderFrames(HDC& hdc, int width, int height) {
    // One surface holds the four frames side by side: a field 200 wide needs 800.
    UpdateMemDC(hdc, width * kFrames, height);
    HDC cache = m_memDC;
    if (!cache) return;
    // Each frame starts from what is already painted behind the field, so transparent parts of the
    // skin show it. The rendered frames keep that background until they are rendered again.
    for (int frame = 0; frame < kFrames; ++frame) {
        ::BitBlt(cache, frame * width, 0, width, height, hdc, m_rect.left, m_rect.top, SRCCOPY);
    }
    if (m_image && m_imageWidth > 0 && m_imageHeight > 0) {
        Gdiplus::Graphics graphics(cache);
        for (int frame = 0; frame < kFrames; ++frame) {
            MRender::DrawImageFrame(graphics, m_image, CRect(frame * width, 0, (frame + 1) * width, height),
                                    frame * m_imageWidth, 0, m_imageWidth, m_imageHeight, m_borderSize);
        }
    }
    if (m_title.IsEmpty() && m_tipText.IsEmpty()) return;
    CRect text = CalcTextRect(0);
    // From window to frame coordinates: a text left of 18 in a field at 10 becomes 8.
    text.OffsetRect(-m_rect.left, -m_rect.top);
    UINT format = kLeftLine;
    // Centring goes before multi-line: a field with both is drawn as a single line.
    if (m_alignment == 1) {
        format = kCentredLine;
    } else if (m_multiLine) {
        format = kMultiLine;
    }
    CString shown = m_title;
    COLORREF colour = GetEditTextColor();
    // The tip stands in for missing text and is never masked, as the password branch applies only
    // to a title that is not empty.
    if (m_title.IsEmpty()) {
        shown = m_tipText;
        colour = kTipColor;
    } else if (m_passwordMode) {
        shown = CString(m_passwordChar, m_title.GetLength());
    }
    // The earlier font is selected again below: SetEditFont may delete this one, and GDI fonts
    // must not be deleted while selected into a DC.
    HGDIOBJ previousFont = ::SelectObject(cache, GetDefaultFont());
    const int previousMode = ::SetBkMode(cache, TRANSPARENT);
    for (int frame = 0; frame < kFrames; ++frame) {
        CRect place = text;
        place.OffsetRect(frame * width, 0);
        ::SetTextColor(cache, frame == kDisabledFrame ? kTipColor : colour);
        ::DrawTextW(cache, shown.GetString(), shown.GetLength(), &place, format);
    }
    ::SetBkMode(cache, previousMode);
    ::SelectObject(cache, previousFont);
    ::GdiFlush();
    // The flush above completes batched GDI calls before the pixels are read directly; without it,
    // text still waiting would be missed.
    MakeDrawnPixelsOpaque(m_memBits, m_memWidth, CRect(0, 0, m_memWidth, m_memHeight), m_memHeight);
}

void MEdit::DrawIcon(HDC& hdc) {
    if (!m_iconImage || m_iconRect.IsRectEmpty()) return;
    Gdiplus::Graphics graphics(hdc);
    // The icon is drawn on each paint instead of into the stored frames, so its state can change
    // without rendering them again. State 2 with frames 16 wide reads from x = 32.
    graphics.DrawImage(m_iconImage,
                       Gdiplus::Rect(m_iconRect.left, m_iconRect.top, m_iconFrameWidth, m_iconHeight),
                       m_iconState * m_iconFrameWidth, 0, m_iconFrameWidth, m_iconHeight,
                       Gdiplus::UnitPixel);
}

void MEdit::DrawControl(HDC& hdc, CRect) {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (width <= 0 || height <= 0) return;
    // A change of state alone reuses the stored frames; a cleared m_update or a missing surface
    // renders them anew.
    if (!m_update || !m_memDC) RenderFrames(hdc, width, height);
    if (!m_memDC) return;
    // A state outside 0 to 3 falls back to frame 0 rather than reading beyond the stored frames.
    const int frame = m_state < 0 || m_state >= kFrames ? 0 : m_state;
    ::BitBlt(hdc, m_rect.left, m_rect.top, width, height, m_memDC, frame * width, 0, SRCCOPY);
    DrawIcon(hdc);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MEdit, TitleVisibleEnabled)
