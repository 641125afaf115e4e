#pragma once

#include <windows.h>
#include <imm.h>
#include <richedit.h>
#include <textserv.h>

namespace Pelk {

// The text services call their host's operations with the member-function
// convention of the compiler they were built with: on 32-bit x86 that is
// __thiscall (the object in ECX), on x64 there is only one convention.
#if defined(__i386__) || defined(_M_IX86)
#define PELK_TXHOST_CALL __thiscall
#else
#define PELK_TXHOST_CALL
#endif

// The windowless text host interface, declared by the library itself so that
// its calling convention is under control: IUnknown, then the 39 host
// operations in the order the text services expect them in the vtable.
// There is deliberately no virtual destructor here: g++ gives one two
// vtable slots, which would shift every operation after it.
class ITextHost : public IUnknown {
public:
    virtual HDC PELK_TXHOST_CALL TxGetDC() = 0;
    virtual INT PELK_TXHOST_CALL TxReleaseDC(HDC hdc) = 0;
    virtual BOOL PELK_TXHOST_CALL TxShowScrollBar(INT bar, BOOL show) = 0;
    virtual BOOL PELK_TXHOST_CALL TxEnableScrollBar(INT bars, INT arrows) = 0;
    virtual BOOL PELK_TXHOST_CALL TxSetScrollRange(INT bar, LONG minPos, INT maxPos, BOOL redraw) = 0;
    virtual BOOL PELK_TXHOST_CALL TxSetScrollPos(INT bar, INT pos, BOOL redraw) = 0;
    virtual void PELK_TXHOST_CALL TxInvalidateRect(LPCRECT rect, BOOL mode) = 0;
    virtual void PELK_TXHOST_CALL TxViewChange(BOOL update) = 0;
    virtual BOOL PELK_TXHOST_CALL TxCreateCaret(HBITMAP bitmap, INT width, INT height) = 0;
    virtual BOOL PELK_TXHOST_CALL TxShowCaret(BOOL show) = 0;
    virtual BOOL PELK_TXHOST_CALL TxSetCaretPos(INT x, INT y) = 0;
    virtual BOOL PELK_TXHOST_CALL TxSetTimer(UINT id, UINT timeout) = 0;
    virtual void PELK_TXHOST_CALL TxKillTimer(UINT id) = 0;
    virtual void PELK_TXHOST_CALL TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip,
                                                   HRGN update, LPRECT updateRect, UINT flags) = 0;
    virtual void PELK_TXHOST_CALL TxSetCapture(BOOL capture) = 0;
    virtual void PELK_TXHOST_CALL TxSetFocus() = 0;
    virtual void PELK_TXHOST_CALL TxSetCursor(HCURSOR cursor, BOOL text) = 0;
    virtual BOOL PELK_TXHOST_CALL TxScreenToClient(LPPOINT point) = 0;
    virtual BOOL PELK_TXHOST_CALL TxClientToScreen(LPPOINT point) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxActivate(LONG* oldState) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxDeactivate(LONG newState) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetClientRect(LPRECT client) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetViewInset(LPRECT inset) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetCharFormat(const CHARFORMATW** format) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetParaFormat(const PARAFORMAT** format) = 0;
    virtual COLORREF PELK_TXHOST_CALL TxGetSysColor(int index) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetBackStyle(TXTBACKSTYLE* style) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetMaxLength(DWORD* length) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetScrollBars(DWORD* scrollBars) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetPasswordChar(WCHAR* character) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetAcceleratorPos(LONG* position) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetExtent(LPSIZEL extent) = 0;
    virtual HRESULT PELK_TXHOST_CALL OnTxCharFormatChange(const CHARFORMATW* format) = 0;
    virtual HRESULT PELK_TXHOST_CALL OnTxParaFormatChange(const PARAFORMAT* format) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetPropertyBits(DWORD mask, DWORD* bits) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxNotify(DWORD code, void* data) = 0;
    virtual HIMC PELK_TXHOST_CALL TxImmGetContext() = 0;
    virtual void PELK_TXHOST_CALL TxImmReleaseContext(HIMC context) = 0;
    virtual HRESULT PELK_TXHOST_CALL TxGetSelectionBarWidth(LONG* width) = 0;
};

// {C5BDD8D0-D26E-11CE-A89E-00AA006CADC5}
inline constexpr GUID kIidTextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
// {8D33F740-CF58-11CE-A89D-00AA006CADC5}
inline constexpr GUID kIidTextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

} // namespace Pelk
