/*
 * Hosts the windowless text services for a rich edit control: it creates them, answers their
 * questions and passes on what the owner changes. Formats, style and flags are filled before the
 * services exist, because they are asked for during creation. A setter that tells the services
 * stores its value first and then sends a property change, since the services read the value back
 * through the TxGet methods. Scroll bars, timers and, on a layered window, the caret go to the
 * owner's bars and its paint manager. Close lets the services go before the library that holds
 * their code.
 */
#include "CTxtWinHost.h"

#include <new>

#include "MRichEdit.h"
#include "MScroll.h"
#include "PaintManager.h"
#include "TextServicesLibrary.h"

namespace Pelk {
namespace {

constexpr DWORD kCharFormatMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SIZE | CFM_COLOR |
                                  CFM_FACE | CFM_OFFSET | CFM_CHARSET;
constexpr DWORD kParaFormatMask = 0x8001003F;
// 720 twips are half an inch, at 1440 twips to the inch.
constexpr LONG kTabStopTwips = 720;
// Either of these bits in the creation style keeps word wrap off.
constexpr DWORD kSingleLineStyle = ES_AUTOHSCROLL | WS_HSCROLL;
constexpr DWORD kScrollBarStyle = WS_VSCROLL | WS_HSCROLL | ES_DISABLENOSCROLL | ES_AUTOVSCROLL |
                                  ES_AUTOHSCROLL;
constexpr int kHimetricPerInch = 2540;
constexpr int kTwipsPerInch = 1440;

// A colour of 0 is how the services read "no colour" in places, and on a
// layered window pure black is what the paint manager leaves transparent.
DWORD RaiseBlack(DWORD colour) { return colour == 0 ? 1 : colour; }

// Turns 0xRRGGBB into a COLORREF, which keeps red in the low byte: 0x112233 becomes 0x00332211.
// The top byte is dropped.
COLORREF FromRgb(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

// --- creation and destruction --------------------------------------------------------

CTxtWinHost* CTxtWinHost::Create(MRichEdit* owner, const CREATESTRUCTW* create, bool transparent) {
    CTxtWinHost* host = new (std::nothrow) CTxtWinHost();
    if (!host) return nullptr;
    if (!host->InitServices(owner, create, transparent)) {
        // Close nulls both pointers, so the call the destructor makes right after it finds nothing
        // left to release.
        host->Close();
        delete host;
        return nullptr;
    }
    return host;
}

int CTxtWinHost::InitServices(MRichEdit* owner, const CREATESTRUCTW* create, bool transparent) {
    m_owner = owner;
    // The first reference belongs to the creator; the Release that drops the count to 0 deletes
    // the host.
    m_references = 1;
    // The services ask for formats, flags and bits while they are created.
    FillCharFormat();
    FillParaFormat();
    m_style = ES_MULTILINE;
    if (owner->IsRich()) m_flags |= kRichText;
    SetMaxLengthValue(owner->GetLimitText());
    if (create) {
        // The creation style replaces the multiline default as a whole, so the text is multiline
        // only if the caller's style says so. Without creation data word wrap stays as it was.
        m_style = static_cast<DWORD>(create->style);
        if (!(m_style & kSingleLineStyle)) m_flags |= kWordWrap;
        if (m_style & ES_CENTER) {
            m_paraFormat.wAlignment = PFA_CENTER;
        } else if (m_style & ES_RIGHT) {
            m_paraFormat.wAlignment = PFA_RIGHT;
        }
    }
    if (transparent) m_flags |= kTransparent;
    m_flags |= kInPlaceActive;
    m_library = TextServicesLibrary::Load();
    if (!m_library) return 0;
    // The entry point is looked up at run time, so a library that lacks it makes creation fail
    // here and Create return null.
    auto createServices = reinterpret_cast<PCreateTextServices>(
        reinterpret_cast<void*>(::GetProcAddress(m_library, "CreateTextServices")));
    if (!createServices) return 0;
    IUnknown* object = nullptr;
    // The cast hands over this project's own ITextHost as the system's one, so the order and
    // signatures of its virtual methods must match the system interface exactly. The services may
    // call back into this object before the call returns.
    if (FAILED(createServices(nullptr, reinterpret_cast<::ITextHost*>(static_cast<ITextHost*>(this)),
                              &object)) ||
        !object) {
        return 0;
    }
    void* services = nullptr;
    const HRESULT asked = object->QueryInterface(kIidTextServices, &services);
    // QueryInterface took a reference of its own, so the first one is given back whether or not
    // the query succeeded.
    object->Release();
    if (FAILED(asked) || !services) return 0;
    m_services = static_cast<ITextServices*>(services);
    // The text can only be set once the services exist. An empty or null name is skipped, while a
    // text the services refuse fails the whole creation.
    if (create && create->lpszName && *create->lpszName) {
        if (FAILED(m_services->TxSetText(create->lpszName))) return 0;
    }
    return 1;
}

void CTxtWinHost::Close() {
    ITextServices* services = m_services;
    // The member is cleared first: a callback during deactivation that ends in TellServices then
    // finds null and does nothing.
    m_services = nullptr;
    if (services) {
        services->OnTxInPlaceDeactivate();
        services->Release();
    }
    // The library goes last, because releasing the services still runs code inside it.
    if (m_library) {
        ::FreeLibrary(m_library);
        m_library = nullptr;
    }
}

CTxtWinHost::~CTxtWinHost() { Close(); }

// --- IUnknown ----------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, kIidTextHost)) {
        *object = static_cast<ITextHost*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef() { return static_cast<ULONG>(++m_references); }

ULONG STDMETHODCALLTYPE CTxtWinHost::Release() {
    // The count is kept in a local, because the member is gone once the object has deleted itself.
    const LONG left = --m_references;
    if (left == 0) delete this;
    return static_cast<ULONG>(left < 0 ? 0 : left);
}

// --- helpers -------------------------------------------------------------------------

PaintManager* CTxtWinHost::Manager() const { return m_owner ? m_owner->GetManager() : nullptr; }

HWND CTxtWinHost::Window() const {
    PaintManager* manager = Manager();
    HWND window = manager ? manager->GetPaintWnd() : nullptr;
    // A handle whose window has already been destroyed counts as no window, so callers need only
    // one null test.
    return (window && ::IsWindow(window)) ? window : nullptr;
}

bool CTxtWinHost::Layered() const {
    PaintManager* manager = Manager();
    return manager && manager->IsLayered();
}

MScroll* CTxtWinHost::Bar(int bar) const {
    if (!m_owner) return nullptr;
    // Every value but SB_VERT gives the horizontal bar, so callers that receive a bar number from
    // the services check it themselves.
    return static_cast<MScroll*>(bar == SB_VERT ? m_owner->GetScrollVertical()
                                                : m_owner->GetScrollHorizontal());
}

bool CTxtWinHost::ShowBar(MScroll* bar, bool show) {
    // Returns false for a missing bar or one already in the wanted state, which spares a needless
    // update.
    if (!bar || (bar->IsVisible() != 0) == show) return false;
    bar->SetControlVisible(show ? 1 : 0);
    bar->UpdateControl(1, 1);
    return true;
}

int CTxtWinHost::PixelsPerInch(int axis) const {
    PaintManager* manager = Manager();
    HDC dc = manager ? manager->GetPaintDC() : nullptr;
    // The paint DC belongs to the manager and is only read. Without one a screen DC is borrowed
    // and given back, with 96 as the fallback if it reports nothing usable.
    if (dc) return ::GetDeviceCaps(dc, axis);
    HDC screen = ::GetDC(nullptr);
    const int pixels = ::GetDeviceCaps(screen, axis);
    ::ReleaseDC(nullptr, screen);
    return pixels > 0 ? pixels : 96;
}

DWORD CTxtWinHost::TextColorRef(DWORD rgb) const {
    // The mask drops the top byte first, so 0xFE000000 also counts as black. Raised to 1 and
    // converted, it becomes a barely visible blue, 0x00010000.
    if (Layered()) rgb = RaiseBlack(rgb & 0x00FFFFFFu);
    return FromRgb(rgb);
}

void CTxtWinHost::TellServices(DWORD mask, DWORD bits) {
    // There are no services while the host is being set up or after Close. A value stored in setup
    // is not lost, as the services ask for it when they are created.
    if (m_services) m_services->OnTxPropertyBitsChange(mask, bits);
}

void CTxtWinHost::InvalidateText(const RECT* rect) {
    HWND window = Window();
    if (!window) return;
    // A layered window is invalidated whole. Otherwise the given rectangle is enough, or the text
    // area when there is none, and the background is not erased.
    if (Layered()) {
        ::InvalidateRect(window, nullptr, TRUE);
    } else {
        ::InvalidateRect(window, rect ? rect : &m_textRect, FALSE);
    }
}

// --- formats -------------------------------------------------------------------------------

void CTxtWinHost::FillCharFormat() {
    m_charFormat = CHARFORMAT2W{};
    m_charFormat.cbSize = sizeof(CHARFORMAT2W);
    m_charFormat.dwMask = kCharFormatMask;
    m_charFormat.yOffset = 0;
    // The font comes from the owner for this one use and is deleted here once its properties are
    // copied into the format.
    if (HFONT font = m_owner->GetDefaultFont()) {
        FillCharFormatFromFont(font);
        ::DeleteObject(font);
    }
    m_charFormat.crTextColor = TextColorRef(m_owner->GetTextColor());
}

void CTxtWinHost::FillCharFormatFromFont(HFONT font) {
    LOGFONTW face{};
    // A font that cannot be read leaves the format as it was.
    if (!::GetObjectW(font, sizeof(face), &face)) return;
    // A LOGFONT's height is negative for a character height: its size counts.
    const LONG pixels = face.lfHeight < 0 ? -face.lfHeight : face.lfHeight;
    // Pixels become twips: 16 pixels at 96 per inch give 16 * 1440 / 96 = 240 twips, which is 12
    // points.
    m_charFormat.yHeight = pixels * kTwipsPerInch / PixelsPerInch(LOGPIXELSY);
    // The three effects are cleared before they are set again; otherwise changing from a bold font
    // to a regular one would leave the text bold.
    m_charFormat.dwEffects &= ~static_cast<DWORD>(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE);
    if (face.lfWeight >= FW_BOLD) m_charFormat.dwEffects |= CFE_BOLD;
    if (face.lfItalic) m_charFormat.dwEffects |= CFE_ITALIC;
    if (face.lfUnderline) m_charFormat.dwEffects |= CFE_UNDERLINE;
    m_charFormat.bCharSet = face.lfCharSet;
    m_charFormat.bPitchAndFamily = face.lfPitchAndFamily;
    ::lstrcpynW(m_charFormat.szFaceName, face.lfFaceName, LF_FACESIZE);
}

void CTxtWinHost::FillParaFormat() {
    m_paraFormat = PARAFORMAT2{};
    m_paraFormat.cbSize = sizeof(PARAFORMAT2);
    m_paraFormat.dwMask = kParaFormatMask;
    m_paraFormat.wAlignment = PFA_LEFT;
    m_paraFormat.cTabCount = 1;
    m_paraFormat.rgxTabs[0] = kTabStopTwips;
}

// --- what the owner changes ---------------------------------------------------------------

void CTxtWinHost::SetTextRect(const RECT& rect) {
    m_textRect = rect;
    // The extent is the same size in hundredths of a millimetre: 192 pixels at 96 per inch give
    // 192 * 2540 / 96 = 5080. It must follow the rectangle before the services are told, since
    // TxGetExtent returns it.
    m_extent.cx = ::MulDiv(m_textRect.Width(), kHimetricPerInch, PixelsPerInch(LOGPIXELSX));
    m_extent.cy = ::MulDiv(m_textRect.Height(), kHimetricPerInch, PixelsPerInch(LOGPIXELSY));
    // Wine's services take a new rectangle only with the client-rectangle
    // bit; Windows' read it on the view-inset bit.
    TellServices(TXTBIT_VIEWINSETCHANGE | TXTBIT_CLIENTRECTCHANGE, TXTBIT_VIEWINSETCHANGE | TXTBIT_CLIENTRECTCHANGE);
}

void CTxtWinHost::SetFont(HFONT font) {
    if (!font) return;
    FillCharFormatFromFont(font);
    TellServices(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetColor(DWORD rgb) {
    // Black is raised here on every window, layered or not, unlike in TextColorRef.
    m_charFormat.crTextColor = FromRgb(RaiseBlack(rgb & 0x00FFFFFFu));
    TellServices(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

// There is no "unlimited" value: 0 or a negative count means 32767 characters.
void CTxtWinHost::SetMaxLengthValue(int count) { m_maxLength = count <= 0 ? 0x7FFF : count; }

void CTxtWinHost::SetMaxLength(int count) {
    SetMaxLengthValue(count);
    TellServices(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
}

void CTxtWinHost::SetReadOnly(int readOnly) {
    if (readOnly) {
        m_style |= ES_READONLY;
    } else {
        m_style &= ~static_cast<DWORD>(ES_READONLY);
    }
    // The mask names the property that changed and the bits carry its new value, so 0 here means
    // no longer read-only. TxGetPropertyBits answers the same from the style.
    TellServices(TXTBIT_READONLY, readOnly ? TXTBIT_READONLY : 0);
}

void CTxtWinHost::SetPassword(int password) {
    if (password) {
        m_style |= ES_PASSWORD;
    } else {
        m_style &= ~static_cast<DWORD>(ES_PASSWORD);
    }
    TellServices(TXTBIT_USEPASSWORD, password ? TXTBIT_USEPASSWORD : 0);
}

void CTxtWinHost::SetRichText(int rich) {
    if (rich) {
        m_flags |= kRichText;
    } else {
        m_flags &= ~kRichText;
    }
    TellServices(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::SetWordWrap(int wrap) {
    // The services ask for the bit again: it follows the host flag.
    if (wrap) {
        m_flags |= kWordWrap;
    } else {
        m_flags &= ~kWordWrap;
    }
    TellServices(TXTBIT_WORDWRAP, wrap ? TXTBIT_WORDWRAP : 0);
}

void CTxtWinHost::SetTransparent() {
    // This only goes one way: the flag is set and TxGetBackStyle reports it from then on.
    m_flags |= kTransparent;
    TellServices(TXTBIT_BACKSTYLECHANGE, 0);
}

int CTxtWinHost::InPlaceActivate() {
    // The flag is set before the call, so it already holds during callbacks made while activating,
    // and is taken back if activation fails or there are no services.
    m_flags |= kInPlaceActive;
    if (!m_services || FAILED(m_services->OnTxInPlaceActivate(nullptr))) {
        m_flags &= ~kInPlaceActive;
        return 0;
    }
    return 1;
}

// Only stored: unlike SetFont and SetColor, this sends no change to the services.
void CTxtWinHost::SetCharFormat(const CHARFORMAT2W& format) { m_charFormat = format; }

void CTxtWinHost::SetParaFormat(const PARAFORMAT2& format) { m_paraFormat = format; }

// --- ITextHost -----------------------------------------------------------------------------

HDC CTxtWinHost::TxGetDC() {
    PaintManager* manager = Manager();
    return manager ? manager->GetPaintDC() : nullptr;
}

// The DC handed out by TxGetDC is the manager's own paint DC, so there is nothing to release.
INT CTxtWinHost::TxReleaseDC(HDC) { return 1; }

BOOL CTxtWinHost::TxShowScrollBar(INT bar, BOOL show) {
    const bool visible = show != FALSE;
    if (bar == SB_VERT) {
        ShowBar(Bar(SB_VERT), visible);
        // The text area makes room for the bar, or takes its room back.
        if (m_owner) m_owner->SetRect(m_owner->GetRect());
    } else if (bar == SB_HORZ) {
        ShowBar(Bar(SB_HORZ), visible);
    } else if (bar == SB_BOTH) {
        ShowBar(Bar(SB_VERT), visible);
        ShowBar(Bar(SB_HORZ), visible);
    }
    return TRUE;
}

BOOL CTxtWinHost::TxEnableScrollBar(INT bars, INT arrows) {
    // Only disabling both arrows hides a bar; with a single arrow disabled it stays shown.
    const int visible = arrows == ESB_DISABLE_BOTH ? 0 : 1;
    if (bars == SB_VERT || bars == SB_HORZ) {
        ShowBar(Bar(bars), visible != 0);
    } else if (bars == SB_BOTH) {
        if (MScroll* vertical = Bar(SB_VERT)) vertical->SetVisible(visible);
        if (MScroll* horizontal = Bar(SB_HORZ)) horizontal->SetVisible(visible);
    }
    return TRUE;
}

BOOL CTxtWinHost::TxSetScrollRange(INT bar, LONG minPos, INT maxPos, BOOL) {
    MScroll* scroll = Bar(bar == SB_VERT ? SB_VERT : SB_HORZ);
    if (!scroll || (bar != SB_VERT && bar != SB_HORZ)) return TRUE;
    const LONG range = maxPos - minPos;
    const LONG room = bar == SB_VERT ? m_textRect.Height() : m_textRect.Width();
    // The bar appears only when the text is larger than the area: in an area 300 high a range of
    // 500 shows it, while 300 fits exactly and hides it. The bar receives the length of the range,
    // not its end.
    if (range > room) {
        scroll->SetScrollMaxRange(range);
        if (!scroll->IsVisible()) scroll->SetControlVisible(1);
        scroll->UpdateControl(1, 1);
    } else if (scroll->IsVisible()) {
        ShowBar(scroll, false);
    }
    return TRUE;
}

BOOL CTxtWinHost::TxSetScrollPos(INT bar, INT pos, BOOL) {
    // SB_BOTH and other values are ignored, because a single position cannot serve both bars.
    if (bar != SB_VERT && bar != SB_HORZ) return TRUE;
    MScroll* scroll = Bar(bar);
    // The bar's own report of a drag comes back here: it already moved.
    if (!scroll || scroll->IsChangeing()) return TRUE;
    if (bar == SB_VERT) {
        scroll->SetScrollCurrentPosEx(pos);
        // Wine sets the position also for text that fits, where the bar
        // stays hidden: only a range larger than the area shows it.
        if (!scroll->IsVisible() && scroll->GetScrollMaxRange() > m_textRect.Height()) {
            scroll->SetControlVisible(1);
        }
    } else {
        scroll->SetScrollCurrentPos(pos);
    }
    scroll->UpdateControl(1, 1);
    return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT rect, BOOL) { InvalidateText(rect); }

void CTxtWinHost::TxViewChange(BOOL update) {
    // The owner decides whether a changed view needs a repaint.
    if (m_owner && m_owner->OnTxViewChanged(update)) InvalidateText(nullptr);
}

BOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height) {
    m_caretWidth = width;
    m_caretHeight = height;
    HWND window = Window();
    if (!window) return FALSE;
    // Layered is true only when there is a manager, so the pointer needs no test here.
    if (Layered()) return Manager()->CreateCaret(bitmap, width, height) ? TRUE : FALSE;
    return ::CreateCaret(window, bitmap, width, height);
}

BOOL CTxtWinHost::TxShowCaret(BOOL show) {
    if (show) {
        m_flags |= kCaretShown;
    } else {
        m_flags &= ~kCaretShown;
    }
    HWND window = Window();
    if (!window) return FALSE;
    if (!Layered()) return show ? ::ShowCaret(window) : ::HideCaret(window);
    PaintManager* manager = Manager();
    // The comparison needs the owner as its caret base, whose address may differ from that of the
    // owner itself.
    MCaretObject* self = m_owner;
    // While this control holds the caret but is read-only, hidden or disabled, the caret is hidden
    // even if the services ask to show it, and they are told it worked.
    if (manager->GetCurrentCaretObject() == self &&
        (m_owner->IsReadOnly() || !m_owner->IsVisible() || !m_owner->IsEnabled())) {
        manager->ShowCaret(0);
        return TRUE;
    }
    return manager->ShowCaret(show == TRUE ? 1 : 0) ? TRUE : FALSE;
}

BOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) {
    if (Layered()) {
        Manager()->SetCaretPos(m_owner, x, y);
        return TRUE;
    }
    return ::SetCaretPos(x, y);
}

BOOL CTxtWinHost::TxSetTimer(UINT id, UINT timeout) {
    m_flags |= kTimerSet;
    PaintManager* manager = Manager();
    // Timers are registered under the owner together with the id, and TxKillTimer must name the
    // same pair. Only a result of 1 counts as success.
    return (manager && manager->SetTimer(m_owner, id, timeout) == 1) ? TRUE : FALSE;
}

void CTxtWinHost::TxKillTimer(UINT id) {
    if (PaintManager* manager = Manager()) manager->KillTimer(m_owner, id);
    m_flags &= ~kTimerSet;
}

// Moves no pixels and invalidates nothing.
void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(BOOL capture) {
    HWND window = Window();
    if (capture) {
        if (window) ::SetCapture(window);
        m_flags |= kCaptured;
    } else {
        ::ReleaseCapture();
        m_flags &= ~kCaptured;
    }
}

void CTxtWinHost::TxSetFocus() {
    // Focus goes through the owner, so its own focus handling runs instead of the window's focus
    // being set here.
    if (m_owner) m_owner->SetControlFocus(1);
}

void CTxtWinHost::TxSetCursor(HCURSOR cursor, BOOL) { ::SetCursor(cursor); }

BOOL CTxtWinHost::TxScreenToClient(LPPOINT point) {
    HWND window = Window();
    // Without a window the point is left unchanged and the call reports failure.
    return window ? ::ScreenToClient(window, point) : FALSE;
}

BOOL CTxtWinHost::TxClientToScreen(LPPOINT point) {
    HWND window = Window();
    return window ? ::ClientToScreen(window, point) : FALSE;
}

HRESULT CTxtWinHost::TxActivate(LONG*) { return S_OK; }

HRESULT CTxtWinHost::TxDeactivate(LONG) { return S_OK; }

HRESULT CTxtWinHost::TxGetClientRect(LPRECT client) {
    // The answer is the control's text rectangle, not the client area of the whole window.
    if (!client) return E_INVALIDARG;
    *client = m_textRect;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT inset) {
    if (!inset) return E_INVALIDARG;
    *inset = RECT{0, 0, 0, 0};
    return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format) {
    // The services get a pointer to the member, not a copy, so it must live as long as they may
    // read it. The larger structure starts with the fields of the smaller one, and cbSize tells
    // them which it is.
    if (!format) return E_INVALIDARG;
    *format = reinterpret_cast<const CHARFORMATW*>(&m_charFormat);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format) {
    if (!format) return E_INVALIDARG;
    *format = reinterpret_cast<const PARAFORMAT*>(&m_paraFormat);
    return S_OK;
}

// The raise acts on a COLORREF here, so black becomes the faintest red, not blue.
COLORREF CTxtWinHost::TxGetSysColor(int index) { return RaiseBlack(::GetSysColor(index)); }

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style) {
    if (!style) return E_INVALIDARG;
    *style = (m_flags & kTransparent) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length) {
    if (!length) return E_INVALIDARG;
    *length = static_cast<DWORD>(m_maxLength);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* scrollBars) {
    if (!scrollBars) return E_INVALIDARG;
    *scrollBars = m_style & kScrollBarStyle;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(WCHAR* character) {
    if (!character) return E_INVALIDARG;
    *character = m_owner ? m_owner->GetPassWordChar() : L'*';
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* position) {
    if (!position) return E_INVALIDARG;
    *position = m_acceleratorPos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent) {
    if (!extent) return E_INVALIDARG;
    *extent = m_extent;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*) { return S_OK; }

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
    if (!bits) return E_INVALIDARG;
    DWORD answer = 0;
    if (m_flags & kRichText) answer |= TXTBIT_RICHTEXT;
    if (m_style & ES_MULTILINE) answer |= TXTBIT_MULTILINE;
    if (m_style & ES_READONLY) answer |= TXTBIT_READONLY;
    if (m_style & ES_PASSWORD) answer |= TXTBIT_USEPASSWORD;
    // This bit is the inverse of its style: the selection is hidden without focus unless
    // ES_NOHIDESEL is set.
    if (!(m_style & ES_NOHIDESEL)) answer |= TXTBIT_HIDESELECTION;
    if (m_flags & kSaveSelection) answer |= TXTBIT_SAVESELECTION;
    if (m_flags & kAutoWordSel) answer |= TXTBIT_AUTOWORDSEL;
    if (m_flags & kWordWrap) answer |= TXTBIT_WORDWRAP;
    if (m_flags & kAllowBeep) answer |= TXTBIT_ALLOWBEEP;
    *bits = answer & mask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data) {
    if (code == EN_REQUESTRESIZE && data) {
        // The right and bottom of the request are taken as a width and a height, and the corner
        // stays put: an area at (10, 20) asked for 200 by 80 becomes (10, 20, 210, 100).
        const RECT& wanted = static_cast<REQRESIZE*>(data)->rc;
        SetTextRect(RECT{m_textRect.left, m_textRect.top, m_textRect.left + wanted.right,
                         m_textRect.top + wanted.bottom});
    }
    // The owner hears of the event after the resize, so it finds the new rectangle in place. Its
    // answer does not reach the services, which get S_OK.
    if (m_owner) m_owner->OnTxNotify(code, data);
    return S_OK;
}

// No input context is offered, so there is none to give back in TxImmReleaseContext.
HIMC CTxtWinHost::TxImmGetContext() { return nullptr; }

void CTxtWinHost::TxImmReleaseContext(HIMC) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width) {
    if (!width) return E_INVALIDARG;
    *width = m_selectionBarWidth;
    return S_OK;
}

} // namespace Pelk
