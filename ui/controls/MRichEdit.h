#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <oleidl.h>
#include <richedit.h>

#include "CPoint.h"
#include "CString.h"
#include "MCaretObject.h"
#include "MPanel.h"
#include "PelkApi.h"

namespace Pelk {

class CTxtWinHost;

// An editable text area without a window of its own: a panel drawn from a
// four-state skin strip, with a grey tip text while it is empty, over which
// the system's windowless rich edit text services draw and edit the text.
// The window's messages reach the services through the control; the caret
// is the system's, or on layered windows the paint manager's own. Without
// text services (the library or its entry point missing) it is a plain
// skinned panel, and every message operation answers with its preset value.
//
// UI thread only.
class PELK_API MRichEdit : public MPanel, public MCaretObject {
public:
    MRichEdit(MObject* parent, UINT id, CRect rect, const wchar_t* text, int visible, int enabled);
    ~MRichEdit() override;
    MRichEdit(const MRichEdit&) = delete;
    MRichEdit& operator=(const MRichEdit&) = delete;

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int SetControlFocus(int focus) override;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
    void SetTextFont(CString face) override;
    void SetTextColor(Gdiplus::Color colour) override;
    void SetControlTitle(const wchar_t* title) override;
    CString GetControlTitle() override;

    // One message to the text services; 1 (S_FALSE) without them, leaving
    // *result as the caller preset it.
    virtual HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual int OnTxViewChanged(int update);
    virtual void OnTxNotify(DWORD code, void* data);

    // MCaretObject
    int IsCaretFocused() override { return m_focused; }
    DWORD GetCaretColor() override;

    // --- the services' messages ------------------------------------------------
    long GetTextLength(DWORD flags = GTL_DEFAULT);
    int GetModify();
    void SetModify(int modified = 1);
    void GetSel(CHARRANGE& range);
    void GetSel(long& start, long& end);
    int SetSel(CHARRANGE& range);
    int SetSel(long start, long end);
    int SetSelAll();
    int SetSelNone();
    void ReplaceSel(const wchar_t* text, int canUndo);
    void ReplaceSelW(const wchar_t* text, int canUndo);
    CString GetSelText();
    int GetZoom(int& numerator, int& denominator);
    int SetZoom(int numerator, int denominator);
    int SetZoomOff();
    WORD GetSelectionType();
    int GetAutoURLDetect();
    int SetAutoURLDetect(int detect);
    DWORD GetEventMask();
    DWORD SetEventMask(DWORD mask);
    CString GetTextRange(long start, long end);
    void HideSelection(int hide, int permanent);
    void ScrollCaret();
    int InsertText(long position, const wchar_t* text, int canUndo);
    int AppendText(const wchar_t* text, int canUndo);
    DWORD GetDefaultCharFormat(CHARFORMAT2W& format);
    int SetDefaultCharFormat(CHARFORMAT2W& format);
    DWORD GetSelectionCharFormat(CHARFORMAT2W& format);
    int SetSelectionCharFormat(CHARFORMAT2W& format);
    int SetWordCharFormat(CHARFORMAT2W& format);
    DWORD GetParaFormat(PARAFORMAT2& format);
    int SetParaFormat(PARAFORMAT2& format);
    int CanUndo();
    int CanRedo();
    int CanPaste();
    int Undo();
    int Redo();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    int GetLineCount();
    int LineIndex(int line);
    int LineLength(int line);
    int LineFromChar(long character);
    CString GetLine(int index, int maxLength);
    int LineScroll(int lines, int chars = 0);
    CPoint PosFromChar(UINT character);
    int CharFromPos(CPoint point);
    void EmptyUndoBuffer();
    UINT SetUndoLimit(UINT limit);
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void HomeUp();
    void EndDown();
    void LineLeft();
    void LineRight();
    void PageLeft();
    void PageRight();
    void HomeLeft();
    void EndRight();
    long StreamIn(int format, EDITSTREAM& stream);
    long StreamOut(int format, EDITSTREAM& stream);
    IDropTarget* GetTxDropTarget();

    // --- files and settings -------------------------------------------------------
    // The count of bytes the services took or wrote; 0 when the file does
    // not open or there are no services.
    DWORD LoadRtf(const wchar_t* file);
    DWORD SaveRtf(const wchar_t* file);
    int SetDropAcceptFile(int accept);
    int SetIconImage(const wchar_t* file, int frames);
    void SetTipInfo(const wchar_t* tip);
    const CString& GetTipInfo() const { return m_tipText; }
    void SetMultiLine(int multiLine);
    int IsMultiLine() const { return (m_winStyle & ES_MULTILINE) ? 1 : 0; }
    void SetWantTab(int want) { m_wantTab = want; }
    int IsWantTab() const { return m_wantTab; }
    void SetWantReturn(int want) { m_wantReturn = want; }
    int IsWantReturn() const { return m_wantReturn; }
    void SetWantCtrlReturn(int want) { m_wantCtrlReturn = want; }
    int IsWantCtrlReturn() const { return m_wantCtrlReturn; }
    void SetRich(int rich);
    int IsRich() const { return m_rich; }
    void SetReadOnly(int readOnly);
    int IsReadOnly() const { return m_readOnly; }
    void SetPassword(int password);
    int GetPassword() const { return m_password; }
    void SetWordWrap(int wrap);
    int GetWordWrap() const { return m_wordWrap; }
    // 0x00RRGGBB; hides the base's ARGB colour of the same name.
    DWORD GetTextColor() const { return m_richTextColor; }
    void SetLimitText(int limit);
    int GetLimitText() const { return m_limitText; }
    void SetWinStyle(DWORD style) { m_winStyle = style; }
    DWORD GetWinStyle() const { return m_winStyle; }
    void SetAccumulateDBCMode(int mode) { m_accumulateDbc = mode; }
    int IsAccumulateDBCMode() const { return m_accumulateDbc; }
    void SetTextPadding(RECT padding);
    RECT GetTextPadding() const { return m_textPadding; }
    void SetPassWordChar(wchar_t character) { m_passwordChar = character; }
    wchar_t GetPassWordChar() const { return m_passwordChar; }
    int GetState() const { return m_state; }
    // A new font (the caller deletes it) of the control's face and size.
    HFONT GetDefaultFont();
    void SetFont();
    void SetFont(const wchar_t* face, int size, int bold, int underline, int italic);

    // The host, for tests and the variants; null without text services.
    CTxtWinHost* GetTextHost() const { return m_host; }
    // The text area in window coordinates (empty without a host).
    CRect GetTextRect() const;

protected:
    // The skin frames into the cache and the current one onto hdc; with
    // drawTip the tip text lies in every frame while the title is empty.
    void DrawSkin(HDC& hdc, int width, bool drawTip, bool centreTip);
    void DrawTip(HDC cache, int width, int height, bool centreTip);
    void DrawText(HDC& hdc, CRect clip);
    // Selects the whole text and puts text in its place (no undo).
    void PutText(const wchar_t* text);
    // Reads the whole text from the services.
    CString ReadText();
    // Places the bars of single-line variants along the area and hands
    // the area to the host.
    void PlaceSingleLineBars(CRect& area);
    void SetState(int state, int rebuild);
    // The title changed to text (from the services or the program).
    void TakeTitle(const CString& text);
    LRESULT RouteMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void ShowContextMenu(LPARAM lParam);
    bool RunCommand(UINT command);
    // Hands the host's character format (the parts in mask) to the text.
    void PushCharFormat(DWORD mask);

    int m_state = 0;
    int m_borderSize = 4;
    CTxtWinHost* m_host = nullptr;
    int m_wantTab = 1;
    int m_wantReturn = 1;
    int m_wantCtrlReturn = 1;
    int m_rich = 1;
    int m_readOnly = 0;
    int m_password = 0;
    int m_wordWrap = 0;
    DWORD m_richTextColor = 0x141414;
    int m_limitText = 256;
    DWORD m_winStyle = WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE;
    int m_richInitialised = 0;
    int m_accumulateDbc = 0;
    CString m_tipText;
    RECT m_textPadding{5, 5, 5, 5};
    // The filled circle U+25CF, as the edit field shows passwords.
    wchar_t m_passwordChar = 0x25CF;
    Gdiplus::Image* m_iconImage = nullptr;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    int m_iconFrames = 1;
};

} // namespace Pelk
