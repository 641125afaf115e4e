// The windowless rich edit over the system's real text services (Wine's
// riched20 here): the host's answers to the services, typing and the tip,
// the thin wrappers, RTF files, the context menu, mouse routing, the caret
// (system and self-drawn), a failed library load, the single-line variants
// and the numeric spin edit, and many create/type/destroy cycles.
#include <gtest/gtest.h>

#include <windows.h>
#include <richedit.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "CLogonEdit.h"
#include "CSpinButton.h"
#include "CTxtWinHost.h"
#include "ClientPixels.h"
#include "ControlFactory.h"
#include "MEditEx.h"
#include "MRichEdit.h"
#include "PaintManager.h"
#include "PelkMessages.h"
#include "ProbeDialog.h"
#include "TestSkins.h"
#include "TextServicesLibrary.h"
#include "TickDriver.h"

namespace {

using Pelk::CTxtWinHost;
using Pelk::MRichEdit;

constexpr DWORD kBack = 0x202830;
// The colours of the four states in the skin strip, in the order in which SetUp's strip holds
// them. They differ enough for a pixel to tell which state was drawn.
constexpr DWORD kNormal = 0xF0F0F0;
constexpr DWORD kHover = 0xE0F0E0;
constexpr DWORD kFocused = 0xE0E0F8;
constexpr DWORD kDisabled = 0xC8C8C8;

// Turns 0xRRGGBB, the order used for pixels here, into a COLORREF, which has red in the low byte:
// 0x202830 becomes 0x302820.
constexpr COLORREF Colorref(DWORD rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// What the services passed to the owner, and the host's rectangle then.
struct NotifySeen {
    DWORD code = 0;
    RECT textRect{};
    SIZEL extent{};
    int count = 0;
};

// A rich edit that records the notifications its host hands it.
class RecordingRichEdit : public MRichEdit {
public:
    using MRichEdit::MRichEdit;
    // Static because the factory creates the edit, so a test has no object to hand the record to
    // beforehand. While it is null nothing is recorded.
    static NotifySeen* seen;
    static DWORD presetColour;
    // Reads the host's rectangle and extent during the callback, not after it. This is what shows
    // that the host had already updated both when it told its owner. The base class still gets the
    // notification.
    void OnTxNotify(DWORD code, void* data) override {
        if (seen && code == EN_REQUESTRESIZE && GetTextHost()) {
            seen->code = code;
            GetTextHost()->TxGetClientRect(&seen->textRect);
            GetTextHost()->TxGetExtent(&seen->extent);
            ++seen->count;
        }
        MRichEdit::OnTxNotify(code, data);
    }
};
NotifySeen* RecordingRichEdit::seen = nullptr;

// Makes the factory's "MRichEdit" row build something else for a while,
// so that a control can be prepared before the window initialises it.
class MakerScope {
public:
    explicit MakerScope(Pelk::ControlMaker maker) {
        m_previous = Pelk::ControlFactory::Register(L"MRichEdit", Pelk::ConstructorForm::TitleVisibleEnabled, maker);
    }
    // Runs also when a failed ASSERT leaves the test early, so a replaced maker cannot leak into
    // later tests.
    ~MakerScope() {
        Pelk::ControlFactory::Register(L"MRichEdit", Pelk::ConstructorForm::TitleVisibleEnabled, m_previous);
    }
    // A copy would register the saved maker a second time when it went out of scope, perhaps after
    // another scope had taken the row.
    MakerScope(const MakerScope&) = delete;
    MakerScope& operator=(const MakerScope&) = delete;

private:
    Pelk::ControlMaker m_previous = nullptr;
};

Pelk::MControl* MakeRecording(Pelk::MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                              int enabled) {
    return new RecordingRichEdit(parent, id, rect, title, visible, enabled);
}

// Sets the colour between construction and initialisation by the window, so the host starts with
// black instead of being changed to it later.
Pelk::MControl* MakeBlackText(Pelk::MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                              int enabled) {
    auto* edit = new MRichEdit(parent, id, rect, title, visible, enabled);
    edit->SetTextColor(Gdiplus::Color(255, 0, 0, 0));
    return edit;
}

Pelk::MControl* MakeLogon(Pelk::MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                          int enabled) {
    return new Pelk::CLogonEdit(parent, id, rect, title, visible, enabled);
}

// Gives each test a dialog with the skin colour strip. A test that needs a layered window calls
// Open(true), which replaces the dialog; edits made before that are gone with the old one.
class RichEditTest : public testing::Test {
protected:
    void SetUp() override { Open(false); }
    void TearDown() override {
        // The dialog goes before the strip file that its controls draw from. The library name is
        // reset last, so the test that sets a wrong name does not affect the others.
        dialog.reset();
        TestSkins::Remove(strip);
        Pelk::TextServicesLibrary::SetFileName(nullptr);
    }

    void Open(bool layered) {
        // Assigning the new dialog alone would create it while the old one still existed; the
        // explicit reset closes the old window first.
        dialog.reset();
        dialog = std::make_unique<ProbeDialog>(layered);
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        // Written at the first opening and used again when a test reopens the dialog; TearDown
        // removes it.
        if (strip.empty()) strip = TestSkins::WriteStrip(L"richedit", 40, 30, {kNormal, kHover, kFocused, kDisabled});
        ::SetForegroundWindow(dialog->Handle());
        ::SetFocus(dialog->Handle());
        dialog->Pump();
    }

    // Makes the control through the dialog and gives it the four-state strip. The result can be
    // null, so callers check it or its text host before going on.
    template <class Control = MRichEdit>
    Control* Make(const wchar_t* className, UINT id, CRect rect, const wchar_t* tip = L"") {
        auto* control = dialog->MakeAs<Control>(className, id, rect, tip);
        if (control) control->SetImage(strip.c_str(), 4);
        return control;
    }

    void Type(const wchar_t* text) {
        // Posts finished characters instead of key presses, so the result does not depend on the
        // keyboard layout. They go to the dialog window, which passes them to whichever control
        // has the focus; call ClickText first.
        for (const wchar_t* c = text; *c; ++c) ::PostMessageW(dialog->Handle(), WM_CHAR, *c, 1);
        dialog->Pump();
    }

    // A click in the middle of the edit's text area.
    void ClickText(MRichEdit* edit) {
        const CRect text = edit->GetTextRect();
        dialog->Click(text.left + 3, (text.top + text.bottom) / 2);
    }

    std::unique_ptr<ProbeDialog> dialog;
    std::wstring strip;
};

// --- the host's answers ------------------------------------------------------------

TEST_F(RichEditTest, PropertyBitsFollowTheStyleAndTheRichFlag) {
    auto* multi = Make(L"MRichEdit", 10, CRect(20, 20, 320, 120));
    auto* single = Make<Pelk::MEditEx>(L"MEditEx", 11, CRect(20, 140, 320, 180));
    ASSERT_NE(multi, nullptr);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(multi->GetTextHost(), nullptr) << "no text services";
    ASSERT_NE(single->GetTextHost(), nullptr);
    // The multi-line style is WS_VSCROLL with ES_AUTOVSCROLL and ES_MULTILINE; the single-line one
    // is WS_HSCROLL with ES_AUTOHSCROLL.
    EXPECT_EQ(multi->GetWinStyle(), 0x200044u);
    EXPECT_EQ(single->GetWinStyle(), 0x100080u);
    DWORD bits = 0;
    multi->GetTextHost()->TxGetPropertyBits(0xFFFFFFFF, &bits);
    // 0x423 is word wrap (0x400), save selection (0x20), multi-line (2) and rich text (1). The
    // single-line edit lacks word wrap and multi-line, which leaves 0x21.
    EXPECT_EQ(bits, 0x423u);
    single->GetTextHost()->TxGetPropertyBits(0xFFFFFFFF, &bits);
    EXPECT_EQ(bits, 0x21u);
    // The mask is honoured, and read-only and password follow the setters.
    multi->GetTextHost()->TxGetPropertyBits(TXTBIT_WORDWRAP, &bits);
    EXPECT_EQ(bits, static_cast<DWORD>(TXTBIT_WORDWRAP));
    multi->SetReadOnly(1);
    multi->SetPassword(1);
    multi->GetTextHost()->TxGetPropertyBits(0xFFFFFFFF, &bits);
    EXPECT_EQ(bits, 0x423u | TXTBIT_READONLY | TXTBIT_USEPASSWORD);
    WCHAR password = 0;
    multi->GetTextHost()->TxGetPasswordChar(&password);
    // U+25CF is the filled circle shown in place of typed characters.
    EXPECT_EQ(password, 0x25CF);
}

TEST_F(RichEditTest, HostAnswersColoursScrollBarsAndInterfaces) {
    auto* edit = Make(L"MRichEdit", 10, CRect(20, 20, 320, 120));
    ASSERT_NE(edit->GetTextHost(), nullptr);
    CTxtWinHost* host = edit->GetTextHost();
    int black = -1;
    // Which system colours are black depends on the machine's theme, so the first one that is
    // black is looked up.
    for (int index = 0; index <= COLOR_MENUBAR && black < 0; ++index) {
        if (::GetSysColor(index) == 0) black = index;
    }
    ASSERT_GE(black, 0) << "no black system colour to check";
    // The host replaces pure black by the value 1, the darkest red, and passes other system
    // colours through unchanged.
    EXPECT_EQ(host->TxGetSysColor(black), 1u);
    EXPECT_EQ(host->TxGetSysColor(COLOR_WINDOW), ::GetSysColor(COLOR_WINDOW) ? ::GetSysColor(COLOR_WINDOW) : 1u);
    DWORD bars = 0;
    host->TxGetScrollBars(&bars);
    // The scroll bar answer holds the scrolling part of the window style; ES_MULTILINE is left out
    // of it.
    EXPECT_EQ(bars, static_cast<DWORD>(WS_VSCROLL | ES_AUTOVSCROLL));
    TXTBACKSTYLE back = TXTBACK_OPAQUE;
    host->TxGetBackStyle(&back);
    EXPECT_EQ(back, TXTBACK_TRANSPARENT);
    LONG accelerator = 0;
    host->TxGetAcceleratorPos(&accelerator);
    EXPECT_EQ(accelerator, -1);
    const CHARFORMATW* format = nullptr;
    host->TxGetCharFormat(&format);
    ASSERT_NE(format, nullptr);
    // 116 bytes is the size of CHARFORMAT2W, so the services can tell that the longer structure
    // lies behind the CHARFORMATW pointer.
    EXPECT_EQ(format->cbSize, 116u);
    EXPECT_EQ(format->crTextColor, Colorref(0x141414));
    EXPECT_GT(format->yHeight, 0) << "twips come from the font's size, not its negative height";
    void* object = nullptr;
    EXPECT_EQ(host->QueryInterface(Pelk::kIidTextHost, &object), S_OK);
    EXPECT_EQ(object, static_cast<void*>(static_cast<Pelk::ITextHost*>(host)));
    // Gives back the reference that the successful QueryInterface added.
    host->Release();
    // {13E670F5-1A5A-11CF-ABEB-00AA00B65EA1}: the second host interface is not offered.
    const GUID textHost2 = {0x13E670F5, 0x1A5A, 0x11CF, {0xAB, 0xEB, 0x00, 0xAA, 0x00, 0xB6, 0x5E, 0xA1}};
    EXPECT_EQ(host->QueryInterface(textHost2, &object), E_NOINTERFACE);
    // COM asks for a null result pointer along with E_NOINTERFACE; the earlier query left it set,
    // so this shows that it is cleared.
    EXPECT_EQ(object, nullptr);
}

TEST_F(RichEditTest, BlackTextBecomesBlueOneOnlyOnALayeredWindow) {
    MakerScope scope(&MakeBlackText);
    auto* plain = Make(L"MRichEdit", 10, CRect(20, 20, 320, 120));
    ASSERT_NE(plain->GetTextHost(), nullptr);
    const CHARFORMATW* format = nullptr;
    plain->GetTextHost()->TxGetCharFormat(&format);
    EXPECT_EQ(format->crTextColor, 0u);
    // Closes the plain dialog while the maker scope stays in force, so the second edit is prepared
    // in the same way and the window kind is the one difference.
    Open(true);
    auto* layered = Make(L"MRichEdit", 10, CRect(20, 20, 320, 120));
    ASSERT_NE(layered->GetTextHost(), nullptr);
    // Asked again, because the earlier format pointer came from a host that went away with the
    // first dialog.
    layered->GetTextHost()->TxGetCharFormat(&format);
    EXPECT_EQ(format->crTextColor, RGB(0, 0, 1));
}

TEST_F(RichEditTest, RequestedResizeSetsRectangleAndExtentBeforeTheOwnerHears) {
    NotifySeen seen;
    RecordingRichEdit::seen = &seen;
    MakerScope scope(&MakeRecording);
    auto* edit = Make(L"MRichEdit", 10, CRect(20, 20, 320, 120));
    ASSERT_NE(edit->GetTextHost(), nullptr);
    const CRect before = edit->GetTextRect();
    REQRESIZE request{};
    // Asks for 120 by 30 pixels. The text rectangle is expected to keep its top left corner and
    // take this size.
    request.rc = RECT{0, 0, 120, 30};
    edit->GetTextHost()->TxNotify(EN_REQUESTRESIZE, &request);
    // Cleared before the first assertion that may return, since the pointer refers to a local
    // variable of this test.
    RecordingRichEdit::seen = nullptr;
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.textRect.left, before.left);
    EXPECT_EQ(seen.textRect.top, before.top);
    EXPECT_EQ(seen.textRect.right, before.left + 120);
    EXPECT_EQ(seen.textRect.bottom, before.top + 30);
    HDC dc = dialog->Manager().GetPaintDC();
    // The extent is in hundredths of a millimetre, 2540 to the inch. At 96 pixels per inch, 120
    // pixels become 3175 and 30 become 794 after rounding.
    EXPECT_EQ(seen.extent.cx, ::MulDiv(120, 2540, ::GetDeviceCaps(dc, LOGPIXELSX)));
    EXPECT_EQ(seen.extent.cy, ::MulDiv(30, 2540, ::GetDeviceCaps(dc, LOGPIXELSY)));
}

// What Wine's services leave out; recorded so that a change shows.
TEST_F(RichEditTest, WineServicesLeaveSomeOperationsUnimplemented) {
    auto* edit = Make(L"MRichEdit", 10, CRect(20, 20, 320, 120));
    ASSERT_NE(edit->GetTextHost(), nullptr);
    ITextServices* services = edit->GetTextHost()->GetTextServices();
    IDropTarget* target = nullptr;
    // The services are called directly here, past the edit's wrappers, so the raw result codes can
    // be printed and compared.
    const HRESULT drop = services->TxGetDropTarget(&target);
    SIZEL natural{100, 100};
    LONG width = 100;
    LONG height = 100;
    const HRESULT natural_size = services->TxGetNaturalSize(DVASPECT_CONTENT, dialog->Manager().GetPaintDC(),
                                                            nullptr, nullptr, TXTNS_FITTOCONTENT, &natural, &width,
                                                            &height);
    const HRESULT ui = services->OnTxUIActivate();
    DWORD hit = 0;
    const HRESULT hitPoint = services->TxQueryHitPoint(DVASPECT_CONTENT, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       30, 30, &hit);
    LONG cachedWidth = 0;
    LONG cachedHeight = 0;
    const HRESULT cached = services->TxGetCachedSize(reinterpret_cast<DWORD*>(&cachedWidth),
                                                     reinterpret_cast<DWORD*>(&cachedHeight));
    std::printf("Wine services: TxGetDropTarget %08lx, TxGetNaturalSize %08lx, OnTxUIActivate %08lx, "
                "TxQueryHitPoint %08lx, TxGetCachedSize %08lx\n",
                static_cast<unsigned long>(drop), static_cast<unsigned long>(natural_size),
                static_cast<unsigned long>(ui), static_cast<unsigned long>(hitPoint),
                static_cast<unsigned long>(cached));
    if (target) target->Release();
    // The wrapper turns a failed request into a null pointer. On success it returns a counted
    // reference, which the caller has to release.
    IDropTarget* wrapped = edit->GetTxDropTarget();
    if (FAILED(drop)) {
        EXPECT_EQ(wrapped, nullptr);
    } else {
        EXPECT_NE(wrapped, nullptr);
    }
    if (wrapped) wrapped->Release();
    // Under Wine (ntdll exports its version) these are known to be missing.
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
        EXPECT_EQ(drop, E_NOTIMPL);
        EXPECT_EQ(ui, E_NOTIMPL);
        EXPECT_EQ(hitPoint, E_NOTIMPL);
        EXPECT_EQ(cached, E_NOTIMPL);
    }
}

// --- typing, tip and drawing -----------------------------------------------------------

TEST_F(RichEditTest, TypedTextReachesTheTitleAndReplacesTheTip) {
    auto* edit = Make(L"MRichEdit", 10, CRect(40, 40, 440, 140), L"type here");
    ASSERT_NE(edit->GetTextHost(), nullptr);
    const CRect control = edit->GetRect();
    const CRect text = edit->GetTextRect();
    // The text area is inset by five pixels from the control's edge.
    EXPECT_EQ(text.left, control.left + 5);
    EXPECT_EQ(text.top, control.top + 5);
    ClientPixels empty = ClientPixels::Read(dialog->Handle());
    empty.SaveForTest(L"tip");
    // Counted before the click as a reference for the same count after typing.
    const int tipGrey = empty.Count(text, 0x808080, 40);
    EXPECT_GT(tipGrey, 10) << "the grey tip shows while the edit is empty";

    ClickText(edit);
    EXPECT_EQ(edit->IsFocused(), 1);
    EXPECT_EQ(dialog->Manager().GetFocusControl(), edit);
    // The click itself notifies the parent, so the log is emptied to leave what typing causes.
    dialog->ClearLog();
    Type(L"ab");
    EXPECT_STREQ(edit->GetControlTitle().GetString(), L"ab");
    EXPECT_STREQ(edit->GetTitle().GetString(), L"ab");
    EXPECT_TRUE(dialog->Notifications(10).empty()) << "change notifications stay inside the edit";

    ClientPixels typed = ClientPixels::Read(dialog->Handle());
    typed.SaveForTest(L"typed");
    // Smoothed edges of the typed glyphs may come near the tip's grey, so a quarter of the earlier
    // count is allowed instead of none.
    EXPECT_LT(typed.Count(text, 0x808080, 40), tipGrey / 4) << "the tip is gone after the first character";
    // Searches the whole control for pixels unlike the focused skin, so a glyph drawn outside the
    // text area would widen the box and fail the checks below.
    const RECT marks = typed.Marks(control, kFocused, 60);
    ASSERT_LT(marks.left, marks.right) << "no glyphs drawn";
    EXPECT_GE(marks.left, text.left);
    EXPECT_GE(marks.top, text.top);
    EXPECT_LE(marks.right, text.right);
    EXPECT_LE(marks.bottom, text.bottom);
}

TEST_F(RichEditTest, WrappersAnswerFromTheServices) {
    auto* edit = Make(L"MRichEdit", 10, CRect(40, 40, 440, 140));
    ASSERT_NE(edit->GetTextHost(), nullptr);
    edit->SetControlTitle(L"hello world");
    EXPECT_STREQ(edit->GetControlTitle().GetString(), L"hello world");
    EXPECT_EQ(edit->GetTextLength(), 11);

    struct Range {
        long start, end;
        const wchar_t* text;
    };
    // An end of -1 means the end of the text, and an end beyond the text is cut to it. An end
    // before the start gives an empty string, and a negative start counts as 0, so -4 to 5 gives
    // the first five characters.
    for (const Range& row : {Range{0, -1, L"hello world"}, Range{5, 2, L""}, Range{6, 11, L"world"},
                             Range{6, 500, L"world"}, Range{3, 3, L""}, Range{-4, 5, L"hello"}}) {
        EXPECT_STREQ(edit->GetTextRange(row.start, row.end).GetString(), row.text)
            << row.start << ".." << row.end;
    }
    edit->SetSel(0, 5);
    EXPECT_STREQ(edit->GetSelText().GetString(), L"hello");
    edit->SetSel(6, -1);
    EXPECT_STREQ(edit->GetSelText().GetString(), L"world");
    edit->SetSel(3, 3);
    EXPECT_STREQ(edit->GetSelText().GetString(), L"");
    // Select-all reaches one past the text; the services may copy the final
    // mark too, which the buffer makes room for.
    edit->SetSel(0, -1);
    const CString all = edit->GetSelText();
    EXPECT_TRUE(all == L"hello world" || all == L"hello world\r") << all.GetString();

    // The second argument limits the number of characters copied: 0 gives an empty string, 5 the
    // first five characters of the line.
    EXPECT_STREQ(edit->GetLine(0, 0).GetString(), L"");
    EXPECT_STREQ(edit->GetLine(0, 5).GetString(), L"hello");
    // The services may hand over the paragraph mark too.
    EXPECT_EQ(std::wstring(edit->GetLine(0, 64).GetString()).rfind(L"hello world", 0), 0u);

    // Either part of the ratio may be at most 64, so 65 is refused on both sides with 0, and 2 to
    // 1 is accepted.
    EXPECT_EQ(edit->SetZoom(65, 1), 0);
    EXPECT_EQ(edit->SetZoom(1, 65), 0);
    EXPECT_EQ(edit->SetZoom(2, 1), 1);
    int numerator = 0;
    int denominator = 0;
    EXPECT_EQ(edit->GetZoom(numerator, denominator), 1);
    EXPECT_EQ(numerator, 2);
    EXPECT_EQ(denominator, 1);

    // Part of the text is selected first, to show that Clear does not confine itself to the
    // selection.
    edit->SetSel(0, 5);
    edit->Clear();
    EXPECT_STREQ(edit->GetControlTitle().GetString(), L"") << "Clear removes the whole text";
    edit->AppendText(L"one", 1);
    edit->InsertText(0, L"zero ", 1);
    EXPECT_STREQ(edit->GetControlTitle().GetString(), L"zero one");
    EXPECT_EQ(edit->CanUndo(), 1);
    // One step takes back the insertion alone; the text appended before it stays.
    EXPECT_EQ(edit->Undo(), 1);
    EXPECT_STREQ(edit->GetControlTitle().GetString(), L"one");

    // A new colour reaches the text already there.
    edit->SetTextColor(Gdiplus::Color(255, 0x20, 0x90, 0xE0));
    CHARFORMAT2W format{};
    edit->SetSel(0, 1);
    edit->GetSelectionCharFormat(format);
    // The character format holds a COLORREF, with red in the low byte, while GetTextColor below
    // answers in 0xRRGGBB order.
    EXPECT_EQ(format.crTextColor, RGB(0x20, 0x90, 0xE0));
    EXPECT_EQ(edit->GetTextColor(), 0x2090E0u);
}

TEST_F(RichEditTest, TextTypedAfterAColourChangeTakesTheColour) {
    auto* edit = Make(L"MRichEdit", 10, CRect(40, 40, 440, 140));
    ASSERT_NE(edit->GetTextHost(), nullptr);
    // Set while the edit is empty, so there is no text to recolour and the colour has to be kept
    // as the format for later typing.
    edit->SetTextColor(Gdiplus::Color(255, 0x20, 0x90, 0xE0));
    ClickText(edit);
    Type(L"ab");
    CHARFORMAT2W format{};
    edit->SetSel(0, 2);
    edit->GetSelectionCharFormat(format);
    EXPECT_EQ(format.crTextColor, RGB(0x20, 0x90, 0xE0));
}

TEST_F(RichEditTest, RtfFilesRoundTrip) {
    auto* edit = Make(L"MRichEdit", 10, CRect(40, 40, 440, 140));
    ASSERT_NE(edit->GetTextHost(), nullptr);
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    // The process id keeps test programs running at the same time from using the same file.
    const std::wstring path = std::wstring(folder) + L"richedit_test_" + std::to_wstring(::GetCurrentProcessId()) +
                              L".rtf";
    edit->SetControlTitle(L"round trip text");
    const DWORD written = edit->SaveRtf(path.c_str());
    EXPECT_GT(written, 5u);
    FILE* file = ::_wfopen(path.c_str(), L"rb");
    ASSERT_NE(file, nullptr);
    // One byte more than is read, and zeroed, so the five characters form a terminated string.
    char head[6] = {};
    EXPECT_EQ(std::fread(head, 1, 5, file), 5u);
    std::fclose(file);
    EXPECT_STREQ(head, "{\\rtf");
    // Emptied before loading, so that the text found afterwards must have come from the file.
    edit->Clear();
    EXPECT_STREQ(edit->GetControlTitle().GetString(), L"");
    EXPECT_GT(edit->LoadRtf(path.c_str()), 0u);
    EXPECT_STREQ(edit->GetControlTitle().GetString(), L"round trip text");
    ::DeleteFileW(path.c_str());
    EXPECT_EQ(edit->LoadRtf(path.c_str()), 0u) << "a missing file";
    EXPECT_EQ(edit->LoadRtf(nullptr), 0u);
}

// --- context menu ------------------------------------------------------------------------

struct MenuSeen {
    bool found = false;
    // The states of the seven commands in the order of the ids listed in ReadOpenMenu: undo, redo,
    // cut, copy, paste, clear, select all.
    UINT states[8] = {};
    int count = 0;
};
// A timer callback gets no pointer of the caller's, so the record is reached through this global.
// It is null outside a running case.
MenuSeen* g_menu = nullptr;

// An open menu holds the test's thread in its own message loop, which still dispatches timers.
// This callback runs there, reads the item states and closes the menu, which lets the blocked call
// in the test return.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR id, DWORD) {
    HWND popup = ::FindWindowW(L"#32768", nullptr);
    // Leaves the timer running when the menu has not appeared yet, so the next tick looks again.
    if (!popup || !g_menu) return;
    ::KillTimer(nullptr, id);
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    if (menu) {
        g_menu->found = true;
        g_menu->count = ::GetMenuItemCount(menu);
        const UINT ids[] = {101, 107, 102, 103, 104, 105, 106};
        for (int i = 0; i < 7; ++i) g_menu->states[i] = ::GetMenuState(menu, ids[i], MF_BYCOMMAND);
    }
    ::EndMenu();
}

TEST_F(RichEditTest, RightClickOpensTheMenuGreyedByState) {
    auto* edit = Make(L"MRichEdit", 10, CRect(40, 40, 440, 140));
    ASSERT_NE(edit->GetTextHost(), nullptr);
    edit->SetControlTitle(L"some text");
    ClickText(edit);
    // Setting the text may have left something to undo; emptied so that undo and redo are both
    // expected grey.
    edit->EmptyUndoBuffer();
    struct Case {
        const char* name;
        long start, end;
        int readOnly;
        bool cutGrey, copyGrey, pasteGrey;
    };
    // Cut needs a selection and a writable edit, copy needs a selection alone, and paste needs a
    // writable edit. The third row separates copy from cut.
    for (const Case& row : {Case{"nothing selected", 2, 2, 0, true, true, false},
                            Case{"a selection", 0, 4, 0, false, false, false},
                            Case{"read-only with a selection", 0, 4, 1, true, false, true}}) {
        edit->SetReadOnly(row.readOnly);
        edit->SetSel(row.start, row.end);
        MenuSeen seen;
        g_menu = &seen;
        // Started before the menu opens, because the message that opens it does not return until
        // the menu has closed.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &ReadOpenMenu);
        const CRect text = edit->GetTextRect();
        const POINT at{text.left + 20, text.top + 10};
        const POINT screen = dialog->Screen(at.x, at.y);
        ::SetCursorPos(screen.x, screen.y);
        EXPECT_EQ(edit->OnWindowMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y)), 1)
            << "the release stays away from the services";
        ::SendMessageW(dialog->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dialog->Handle()),
                       MAKELPARAM(screen.x, screen.y));
        ::KillTimer(nullptr, timer);
        // The record is a local of this pass, so the global must not point to it any longer.
        g_menu = nullptr;
        ASSERT_TRUE(seen.found) << row.name;
        EXPECT_EQ(seen.count, 9) << row.name;
        auto grey = [&](int i) { return (seen.states[i] & MF_GRAYED) != 0; };
        EXPECT_TRUE(grey(0)) << row.name << ": nothing to undo";
        EXPECT_TRUE(grey(1)) << row.name << ": nothing to redo";
        EXPECT_EQ(grey(2), row.cutGrey) << row.name;
        EXPECT_EQ(grey(3), row.copyGrey) << row.name;
        EXPECT_EQ(grey(4), row.pasteGrey) << row.name;
        EXPECT_EQ(grey(5), row.cutGrey) << row.name << ": clear as cut";
        EXPECT_FALSE(grey(6)) << row.name;
    }
    // The menu's command runs while the edit has the focus.
    edit->SetReadOnly(0);
    ::SendMessageW(dialog->Handle(), WM_COMMAND, 106, 0);
    long start = 0;
    long end = 0;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    // The text has nine characters; the selection may reach one further, over the final mark.
    EXPECT_GE(end, 9) << "all of it, with the final paragraph mark";
}

// --- mouse routing and the wheel ------------------------------------------------------

TEST_F(RichEditTest, PaddingClicksMissTheServices) {
    auto* edit = Make(L"MRichEdit", 10, CRect(40, 40, 440, 140));
    ASSERT_NE(edit->GetTextHost(), nullptr);
    edit->SetControlTitle(L"abcdef");
    const CRect text = edit->GetTextRect();
    ClickText(edit);
    edit->SetSel(0, 0);
    // In the padding under the text area: inside the control, outside the text.
    dialog->Click(text.right - 4, text.bottom + 2);
    // Set to -1, a value that no position has, so the check also shows that GetSel fills in both
    // results.
    long start = -1;
    long end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    // In the text area, right of the text: the caret goes to the end, and
    // the parent hears the press and the release.
    dialog->ClearLog();
    // The click lies in the text area but beyond the six letters, so the nearest position is the
    // end of the line, 6.
    dialog->Click(text.right - 30, text.top + 6);
    const auto heard = dialog->Notifications(10);
    ASSERT_EQ(heard.size(), 2u);
    // Code 1 is the press and code 2 the release; nothing else may reach the parent from one
    // click.
    EXPECT_EQ(heard[0].code, 1u);
    EXPECT_EQ(heard[1].code, 2u);
    edit->GetSel(start, end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 6);
}

TEST_F(RichEditTest, WheelScrollsOnlyWithTheBarShown) {
    auto* edit = Make(L"MRichEdit", 10, CRect(40, 40, 440, 100));
    ASSERT_NE(edit->GetTextHost(), nullptr);
    edit->SetControlTitle(L"short");
    dialog->Pump();
    EXPECT_EQ(edit->GetScrollVertical()->IsVisible(), 0);
    // 0 says that the edit did not use the wheel, as there is nothing to scroll while the bar is
    // hidden.
    EXPECT_EQ(edit->OnControlScroll(120, 1, CPoint(60, 60)), 0);

    std::wstring lines;
    // Thirty paragraphs are far more than the 60-pixel control can hold.
    for (int i = 0; i < 30; ++i) lines += L"line " + std::to_wstring(i) + L"\r";
    edit->SetControlTitle(lines.c_str());
    dialog->Pump();
    ASSERT_EQ(edit->GetScrollVertical()->IsVisible(), 1) << "thirty lines need the bar";
    const CRect text = edit->GetTextRect();
    EXPECT_LE(text.right, edit->GetScrollVertical()->GetRect().left) << "the text makes room for the bar";
    // Starts from the top, so that a first visible line above 0 later can come from the wheel
    // alone.
    edit->HomeUp();
    LRESULT first = -1;
    edit->TxSendMessage(EM_GETFIRSTVISIBLELINE, 0, 0, &first);
    EXPECT_EQ(first, 0);
    // A negative delta turns the wheel towards the user, which moves the text down.
    dialog->Wheel(text.left + 10, text.top + 10, -WHEEL_DELTA);
    dialog->Wheel(text.left + 10, text.top + 10, -WHEEL_DELTA);
    edit->TxSendMessage(EM_GETFIRSTVISIBLELINE, 0, 0, &first);
    EXPECT_GT(first, 0);
    ClientPixels::Read(dialog->Handle()).SaveForTest(L"bar");
}

// --- caret ---------------------------------------------------------------------------------

TEST_F(RichEditTest, SystemCaretFollowsTyping) {
    auto* edit = Make(L"MRichEdit", 10, CRect(40, 40, 440, 140));
    ASSERT_NE(edit->GetTextHost(), nullptr);
    ClickText(edit);
    POINT before{};
    ::GetCaretPos(&before);
    // Four wide letters move the caret clearly to the right while staying on one line, so its y
    // must not change.
    Type(L"mmmm");
    POINT after{};
    ::GetCaretPos(&after);
    EXPECT_GT(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_GE(after.x, edit->GetTextRect().left);
}

TEST_F(RichEditTest, SelfDrawnCaretBlinksOnALayeredHostAndStopsOnFocusLoss) {
    // Replaces the plain dialog from SetUp, because the manager draws its own caret on a layered
    // window.
    Open(true);
    auto* edit = Make(L"MRichEdit", 10, CRect(40, 40, 440, 140));
    auto* other = Make(L"MRichEdit", 11, CRect(40, 200, 440, 300));
    ASSERT_NE(edit->GetTextHost(), nullptr);
    ClickText(edit);
    Type(L"xy");
    Pelk::PaintManager& manager = dialog->Manager();
    EXPECT_EQ(manager.GetCurrentCaretObject(), static_cast<Pelk::MCaretObject*>(edit));
    EXPECT_EQ(manager.IsCaretShown(), 1);
    const CRect caret = manager.GetCaretRect();
    EXPECT_TRUE(edit->GetTextRect().PtInRect(CPoint(caret.left, caret.top)));
    EXPECT_GT(caret.Height(), 0);
    // The starting phase depends on the blink timer, so it is read rather than assumed. One tick
    // must change it and the second must bring it back.
    const int phase = manager.GetCaretPhase();
    ::SendMessageW(dialog->Handle(), WM_TIMER, Pelk::PELK_TIMER_CARET, 0);
    EXPECT_NE(manager.GetCaretPhase(), phase);
    ::SendMessageW(dialog->Handle(), WM_TIMER, Pelk::PELK_TIMER_CARET, 0);
    EXPECT_EQ(manager.GetCaretPhase(), phase);
    ClientPixels::Read(dialog->Handle()).SaveForTest(L"layered");

    // The focus leaves for no other caret: the blink stops and stays stopped.
    manager.SetFocusControl(nullptr);
    dialog->Pump();
    EXPECT_EQ(edit->IsFocused(), 0);
    EXPECT_EQ(edit->GetState(), 0);
    EXPECT_EQ(manager.IsCaretShown(), 0);
    EXPECT_EQ(manager.GetCaretPhase(), 0);
    // Watched for longer than a running blink timer takes to come round
    // (the phase would leave 0 at its first turn).
    int blinks = 0;
    const DWORD watch = ::GetCaretBlinkTime() * 3;
    // The difference of unsigned ticks stays right when the counter wraps. Messages are handled in
    // steps of 20 ms, so a timer still running could deliver its ticks and be counted.
    for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < watch;) {
        dialog->PumpFor(20);
        blinks += manager.GetCaretPhase() != 0 ? 1 : 0;
    }
    EXPECT_EQ(blinks, 0) << "no blink after the focus went";
    EXPECT_EQ(manager.IsCaretShown(), 0);

    // Another rich edit takes the caret over.
    ClickText(other);
    EXPECT_EQ(manager.GetCurrentCaretObject(), static_cast<Pelk::MCaretObject*>(other));
    EXPECT_EQ(manager.IsCaretShown(), 1);
    EXPECT_TRUE(other->GetTextRect().PtInRect(CPoint(manager.GetCaretRect().left, manager.GetCaretRect().top)));
}

// --- failure ---------------------------------------------------------------------------------

TEST_F(RichEditTest, WithoutTheLibraryTheEditIsASkinWithItsTip) {
    // Set before the edit is made, since the services are loaded while the control is created.
    Pelk::TextServicesLibrary::SetFileName(L"NoSuchRichEdit.dll");
    auto* edit = Make(L"MRichEdit", 10, CRect(40, 40, 440, 140), L"no services");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetTextHost(), nullptr);
    LRESULT preset = 12345;
    // Without a host the call answers 1 and leaves the result variable as it was. Callers have to
    // preset it, as the value 12345 shows.
    EXPECT_EQ(edit->TxSendMessage(EM_GETLINECOUNT, 0, 0, &preset), 1);
    EXPECT_EQ(preset, 12345);
    EXPECT_EQ(edit->GetLineCount(), 0);
    EXPECT_EQ(edit->CanUndo(), 0);
    EXPECT_EQ(edit->SetZoom(2, 1), 0);
    EXPECT_STREQ(edit->GetSelText().GetString(), L"");
    EXPECT_STREQ(edit->GetTextRange(0, -1).GetString(), L"");
    EXPECT_EQ(edit->LoadRtf(L"C:\\nothing.rtf"), 0u);
    ClickText(edit);
    // Characters sent to an edit without services are dropped; the title stays empty and so the
    // tip remains visible.
    Type(L"zz");
    EXPECT_STREQ(edit->GetControlTitle().GetString(), L"");
    ClientPixels pixels = ClientPixels::Read(dialog->Handle());
    pixels.SaveForTest();
    // Whether the skin shows normal, focused or hover depends on the focus and the cursor, so each
    // of the three is accepted.
    EXPECT_TRUE(pixels.IsNear(45, 130, kNormal) || pixels.IsNear(45, 130, kFocused) ||
                pixels.IsNear(45, 130, kHover));
    EXPECT_GT(pixels.Count(CRect(45, 45, 435, 135), 0x808080, 40), 10) << "the tip is drawn";
    // A name with a folder never loads, whatever lies there.
    Pelk::TextServicesLibrary::SetFileName(L"..\\Msftedit.dll");
    // A name that contains a path is refused, even though the file itself bears the name of a real
    // system library.
    EXPECT_EQ(Pelk::TextServicesLibrary::Load(), nullptr);
    Pelk::TextServicesLibrary::SetFileName(nullptr);
    // With the null name the default library is loaded again. The module handle is released at the
    // end of the test.
    HMODULE module = Pelk::TextServicesLibrary::Load();
    EXPECT_NE(module, nullptr);
    // The outcome is printed and not checked, because support for this flag depends on the system.
    HMODULE bySearchFlag = ::LoadLibraryExW(L"Msftedit.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    std::printf("LOAD_LIBRARY_SEARCH_SYSTEM32: %s (error %lu)\n", bySearchFlag ? "accepted" : "refused",
                bySearchFlag ? 0ul : static_cast<unsigned long>(::GetLastError()));
    if (bySearchFlag) ::FreeLibrary(bySearchFlag);
    if (module) ::FreeLibrary(module);
}

// --- the variants ------------------------------------------------------------------------------

TEST_F(RichEditTest, EditExCentresItsTextBand) {
    auto* forty = Make<Pelk::MEditEx>(L"MEditEx", 10, CRect(40, 40, 340, 80), L"centred");
    auto* fortyOne = Make<Pelk::MEditEx>(L"MEditEx", 11, CRect(40, 100, 340, 141));
    ASSERT_NE(forty->GetTextHost(), nullptr);
    EXPECT_EQ(forty->GetTextRect().Height(), 16);
    // The margins are 12 above and 12 below, so a height of 40 leaves 16 for the text and 41
    // leaves 17.
    EXPECT_EQ(forty->GetTextRect().top, 40 + 12);
    EXPECT_EQ(fortyOne->GetTextRect().Height(), 17);
    ClickText(fortyOne);
    Type(L"single line");
    EXPECT_STREQ(fortyOne->GetControlTitle().GetString(), L"single line");
    ::PostMessageW(dialog->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageW(dialog->Handle(), WM_CHAR, L'\r', 1);
    dialog->Pump();
    EXPECT_EQ(fortyOne->GetLineCount(), 1) << "one line only";
}

TEST_F(RichEditTest, LogonEditLabelFloatsUpOnceTyped) {
    MakerScope scope(&MakeLogon);
    auto* logon = dynamic_cast<Pelk::CLogonEdit*>(dialog->Make(L"MRichEdit", 10, CRect(40, 40, 340, 90), L"User"));
    ASSERT_NE(logon, nullptr);
    ASSERT_NE(logon->GetTextHost(), nullptr);
    EXPECT_EQ(logon->GetFontWidth(), 16);
    EXPECT_EQ(logon->GetTextRect().left, 40 + 50);
    EXPECT_EQ(logon->GetTextRect().top, 40 + 14);
    EXPECT_EQ(logon->GetLabelFontSize(), 14);
    // The label box is relative to the control: its left of 50 matches the text area, which starts
    // at 40 + 50 in the window.
    EXPECT_EQ(logon->GetLabelBox().left, 50);
    const ClientPixels empty = ClientPixels::Read(dialog->Handle());
    // The control is 50 pixels high from y = 40, so y = 89 is its last row.
    EXPECT_TRUE(empty.IsNear(100, 40 + 49, 0x898989, 6)) << "the underline";
    EXPECT_GT(empty.Count(CRect(90, 55, 200, 85), 0x898989, 50), 5) << "the label where the text will be";
    EXPECT_EQ(logon->OnControlMouseMove(0, CPoint(100, 60)), 0);
    ClickText(logon);
    Type(L"k");
    EXPECT_EQ(logon->GetLabelFontSize(), 9);
    // Once there is text, the label shrinks from size 14 to 9 and moves to the upper left corner,
    // out of the way of the typed characters.
    EXPECT_EQ(logon->GetLabelBox().left, 2);
    EXPECT_EQ(logon->GetLabelBox().top, 0);
    const ClientPixels typed = ClientPixels::Read(dialog->Handle());
    typed.SaveForTest();
    EXPECT_GT(typed.Count(CRect(42, 40, 80, 55), 0x898989, 50), 3) << "the label in the corner";
}

TEST_F(RichEditTest, SpinButtonsWrapAndNotify) {
    auto* spin = dialog->MakeAs<Pelk::CSpinButton>(L"CSpinButton", 10, CRect(40, 40, 140, 70));
    ASSERT_NE(spin, nullptr);
    ASSERT_NE(spin->GetTextHost(), nullptr);
    ASSERT_NE(spin->GetUpButton(), nullptr);
    ASSERT_NE(spin->GetDownButton(), nullptr);
    spin->SetImage(strip.c_str(), 4);
    EXPECT_EQ(spin->GetMaxValue(), 100);
    const CRect up = spin->GetUpButton()->GetRect();
    const CRect down = spin->GetDownButton()->GetRect();
    // The buttons end four pixels before the right side. The control's middle is at y = 55, and
    // the buttons keep one pixel free on either side of it.
    EXPECT_EQ(up.right, 140 - 4);
    EXPECT_EQ(up.bottom, 55 - 1);
    EXPECT_EQ(down.top, 55 + 1);
    EXPECT_GT(up.Width(), 0);
    // Starts at the maximum, so one step up has to wrap round to 0; the step down that follows
    // wraps back from 0 to 100.
    spin->SetCurValue(100);
    EXPECT_STREQ(spin->GetControlTitle().GetString(), L"100");
    dialog->ClearLog();
    dialog->Click((up.left + up.right) / 2, (up.top + up.bottom) / 2);
    EXPECT_EQ(spin->GetCurValue(), 0);
    EXPECT_STREQ(spin->GetControlTitle().GetString(), L"0");
    ASSERT_EQ(dialog->Notifications(10).size(), 1u);
    // A click on a button sends the parent one notification, code 28; the log was emptied after
    // SetCurValue.
    EXPECT_EQ(dialog->Notifications(10)[0].code, 28u);
    dialog->Click((down.left + down.right) / 2, (down.top + down.bottom) / 2);
    EXPECT_EQ(spin->GetCurValue(), 100);
    EXPECT_EQ(dialog->Notifications(10).size(), 2u);
    ClientPixels::Read(dialog->Handle()).SaveForTest();
}

TEST_F(RichEditTest, SpinTypedValuesClampWithoutNotifying) {
    auto* spin = dialog->MakeAs<Pelk::CSpinButton>(L"CSpinButton", 10, CRect(40, 40, 140, 70));
    ASSERT_NE(spin->GetTextHost(), nullptr);
    spin->SetCurValue(5);
    ClickText(spin);
    // With the old value selected, the first digit replaces it instead of being added to it.
    spin->SetSelAll();
    dialog->ClearLog();
    Type(L"250");
    // The digits arrive one at a time: 2 and 25 are within the range, and 250 is cut to the
    // maximum and the text rewritten as 100. Typing does not notify the parent.
    EXPECT_EQ(spin->GetCurValue(), 100);
    EXPECT_STREQ(spin->GetControlTitle().GetString(), L"100");
    EXPECT_TRUE(dialog->Notifications(10).empty());
    // At the maximum already, a typed value over it stays as typed.
    spin->SetSel(-1, -1);
    Type(L"7");
    EXPECT_EQ(spin->GetCurValue(), 100);
    // 1007 is cut to 100, which is the current value already. As nothing changes, the text is not
    // written back.
    EXPECT_STREQ(spin->GetControlTitle().GetString(), L"1007");
    // Every digit deleted: the value becomes 0 and 0 is written back.
    spin->SetSelAll();
    dialog->Key(VK_DELETE);
    EXPECT_EQ(spin->GetCurValue(), 0);
    // The value went from 100 to 0, and this change writes the text back. In the next step it is 0
    // before and after, so the field stays empty.
    EXPECT_STREQ(spin->GetControlTitle().GetString(), L"0");
    // At 0 already, the field may stay empty.
    spin->SetSelAll();
    dialog->Key(VK_DELETE);
    EXPECT_EQ(spin->GetCurValue(), 0);
    EXPECT_STREQ(spin->GetControlTitle().GetString(), L"");
    // A range that excludes the value leaves it until the next change.
    spin->SetRange(10, 20);
    // The new range starts at 10, yet the value remains 0 and no notification is sent; SetRange
    // does not adjust the value itself.
    EXPECT_EQ(spin->GetCurValue(), 0);
    EXPECT_TRUE(dialog->Notifications(10).empty());
}

// --- lifetime -----------------------------------------------------------------------------------

TEST_F(RichEditTest, ManyCreateTypeDestroyCyclesLeaveNothingBehind) {
    // A layered window is used so that the cycles also take in the manager's own caret, which
    // keeps a pointer to the edit that has it.
    Open(true);
    DWORD handlesBefore = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handlesBefore);
    // A handle lost in each pass would add up to 300, far above the ten that are allowed at the
    // end for things loaded on first use.
    for (int cycle = 0; cycle < 300; ++cycle) {
        auto* edit = Make(L"MRichEdit", 10, CRect(40, 40, 440, 140), L"tip");
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit->GetTextHost(), nullptr) << cycle;
        ClickText(edit);
        Type(L"q");
        // A timer of one millisecond is running when the edit is removed, so removal has to cope
        // with ticks that are due or already queued.
        dialog->Manager().SetTimer(edit, 77, 1);
        ::SendMessageW(dialog->Handle(), WM_TIMER, Pelk::PELK_TIMER_CARET, 0);
        // Looked up before the removal, while the edit still exists to be asked about.
        const UINT timer = dialog->Manager().GetTimerId(edit, 77);
        // The edit is gone after this call and its pointer must not be used. The caret tick and
        // the repaint that follow show that the manager has let go of it too.
        dialog->Manager().RemoveControl(edit);
        dialog->Pump();
        // A timer id the freed edit held reaches nothing.
        if (timer) ::SendMessageW(dialog->Handle(), WM_TIMER, timer, 0);
        ::SendMessageW(dialog->Handle(), WM_TIMER, Pelk::PELK_TIMER_CARET, 0);
        ::UpdateWindow(dialog->Handle());
    }
    dialog->Pump();
    DWORD handlesAfter = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handlesAfter);
    EXPECT_LE(handlesAfter, handlesBefore + 10);
}

} // namespace
