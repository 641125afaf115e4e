#pragma once

#include <windows.h>
#include <richedit.h>
#include <textserv.h>

#include "CRect.h"
#include "ITextHost.h"

namespace Pelk {

class MRichEdit;
class MScroll;
class PaintManager;

// The host of one windowless rich edit: answers the text services' questions
// about the place they draw in (DC, rectangle, formats, property bits) and
// carries out their requests (repaint, caret, timers, capture, focus, scroll
// bars, notifications) through its owner, the owner's paint manager and the
// owner's two scroll bars. It draws nothing itself.
//
// Owned by its MRichEdit through a COM reference; UI thread only.
class CTxtWinHost : public ITextHost {
public:
    // Host flags.
    static constexpr DWORD kAutoWordSel = 0x1;
    static constexpr DWORD kWordWrap = 0x2;
    static constexpr DWORD kAllowBeep = 0x4;
    static constexpr DWORD kRichText = 0x8;
    static constexpr DWORD kSaveSelection = 0x10;
    static constexpr DWORD kInPlaceActive = 0x20;
    static constexpr DWORD kTransparent = 0x40;
    static constexpr DWORD kTimerSet = 0x80;
    static constexpr DWORD kCaptured = 0x100;
    static constexpr DWORD kCaretShown = 0x200;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextHost
    HDC PELK_TXHOST_CALL TxGetDC() override;
    INT PELK_TXHOST_CALL TxReleaseDC(HDC hdc) override;
    BOOL PELK_TXHOST_CALL TxShowScrollBar(INT bar, BOOL show) override;
    BOOL PELK_TXHOST_CALL TxEnableScrollBar(INT bars, INT arrows) override;
    BOOL PELK_TXHOST_CALL TxSetScrollRange(INT bar, LONG minPos, INT maxPos, BOOL redraw) override;
    BOOL PELK_TXHOST_CALL TxSetScrollPos(INT bar, INT pos, BOOL redraw) override;
    void PELK_TXHOST_CALL TxInvalidateRect(LPCRECT rect, BOOL mode) override;
    void PELK_TXHOST_CALL TxViewChange(BOOL update) override;
    BOOL PELK_TXHOST_CALL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
    BOOL PELK_TXHOST_CALL TxShowCaret(BOOL show) override;
    BOOL PELK_TXHOST_CALL TxSetCaretPos(INT x, INT y) override;
    BOOL PELK_TXHOST_CALL TxSetTimer(UINT id, UINT timeout) override;
    void PELK_TXHOST_CALL TxKillTimer(UINT id) override;
    void PELK_TXHOST_CALL TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN update,
                                           LPRECT updateRect, UINT flags) override;
    void PELK_TXHOST_CALL TxSetCapture(BOOL capture) override;
    void PELK_TXHOST_CALL TxSetFocus() override;
    void PELK_TXHOST_CALL TxSetCursor(HCURSOR cursor, BOOL text) override;
    BOOL PELK_TXHOST_CALL TxScreenToClient(LPPOINT point) override;
    BOOL PELK_TXHOST_CALL TxClientToScreen(LPPOINT point) override;
    HRESULT PELK_TXHOST_CALL TxActivate(LONG* oldState) override;
    HRESULT PELK_TXHOST_CALL TxDeactivate(LONG newState) override;
    HRESULT PELK_TXHOST_CALL TxGetClientRect(LPRECT client) override;
    HRESULT PELK_TXHOST_CALL TxGetViewInset(LPRECT inset) override;
    HRESULT PELK_TXHOST_CALL TxGetCharFormat(const CHARFORMATW** format) override;
    HRESULT PELK_TXHOST_CALL TxGetParaFormat(const PARAFORMAT** format) override;
    COLORREF PELK_TXHOST_CALL TxGetSysColor(int index) override;
    HRESULT PELK_TXHOST_CALL TxGetBackStyle(TXTBACKSTYLE* style) override;
    HRESULT PELK_TXHOST_CALL TxGetMaxLength(DWORD* length) override;
    HRESULT PELK_TXHOST_CALL TxGetScrollBars(DWORD* scrollBars) override;
    HRESULT PELK_TXHOST_CALL TxGetPasswordChar(WCHAR* character) override;
    HRESULT PELK_TXHOST_CALL TxGetAcceleratorPos(LONG* position) override;
    HRESULT PELK_TXHOST_CALL TxGetExtent(LPSIZEL extent) override;
    HRESULT PELK_TXHOST_CALL OnTxCharFormatChange(const CHARFORMATW* format) override;
    HRESULT PELK_TXHOST_CALL OnTxParaFormatChange(const PARAFORMAT* format) override;
    HRESULT PELK_TXHOST_CALL TxGetPropertyBits(DWORD mask, DWORD* bits) override;
    HRESULT PELK_TXHOST_CALL TxNotify(DWORD code, void* data) override;
    HIMC PELK_TXHOST_CALL TxImmGetContext() override;
    void PELK_TXHOST_CALL TxImmReleaseContext(HIMC context) override;
    HRESULT PELK_TXHOST_CALL TxGetSelectionBarWidth(LONG* width) override;

    // After the 42 operations: releasing the last reference ends here.
    virtual ~CTxtWinHost();

    CTxtWinHost(const CTxtWinHost&) = delete;
    CTxtWinHost& operator=(const CTxtWinHost&) = delete;

    // Makes a host for owner with the style and initial text of create (may
    // be null); null when the text services cannot be had. A transparent
    // host answers so from the start: Wine's services read the back style
    // only while they are created and ignore a later change of it.
    static CTxtWinHost* Create(MRichEdit* owner, const CREATESTRUCTW* create, bool transparent = false);

    // Deactivates and releases the services and frees their library; the
    // owner closes before it drops its reference, so that a reference the
    // services hold on the host is given back first.
    void Close();
    ITextServices* GetTextServices() const { return m_services; }
    void SetTextRect(const RECT& rect);
    CRect GetTextRect() const { return m_textRect; }
    int GetCapture() const { return (m_flags & kCaptured) ? 1 : 0; }
    DWORD GetFlags() const { return m_flags; }
    void SetFont(HFONT font);
    // rgb is 0x00RRGGBB.
    void SetColor(DWORD rgb);
    void SetMaxLength(int count);
    void SetReadOnly(int readOnly);
    void SetPassword(int password);
    void SetRichText(int rich);
    void SetWordWrap(int wrap);
    void SetTransparent();
    int InPlaceActivate();
    void SetCharFormat(const CHARFORMAT2W& format);
    void SetParaFormat(const PARAFORMAT2& format);
    const CHARFORMAT2W& GetCharFormat() const { return m_charFormat; }

private:
    CTxtWinHost() = default;
    int InitServices(MRichEdit* owner, const CREATESTRUCTW* create, bool transparent);
    void SetMaxLengthValue(int count);
    void FillCharFormat();
    void FillCharFormatFromFont(HFONT font);
    void FillParaFormat();
    void TellServices(DWORD mask, DWORD bits);
    PaintManager* Manager() const;
    HWND Window() const;
    bool Layered() const;
    MScroll* Bar(int bar) const;
    // Shows or hides one bar; true when its visibility changed.
    bool ShowBar(MScroll* bar, bool show);
    void InvalidateText(const RECT* rect);
    int PixelsPerInch(int axis) const;
    DWORD TextColorRef(DWORD rgb) const;

    MRichEdit* m_owner = nullptr;
    LONG m_references = 0;
    ITextServices* m_services = nullptr;
    DWORD m_style = ES_MULTILINE;
    DWORD m_flags = 0;
    int m_caretWidth = 0;
    int m_caretHeight = 0;
    LONG m_selectionBarWidth = 0;
    LONG m_maxLength = 0x7FFF;
    CRect m_textRect;
    SIZEL m_extent{0, 0};
    CHARFORMAT2W m_charFormat{};
    PARAFORMAT2 m_paraFormat{};
    LONG m_acceleratorPos = -1;
    // The library the services live in, freed after they are released.
    HMODULE m_library = nullptr;
};

} // namespace Pelk
