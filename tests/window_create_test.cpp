/*
 * Creates real windows through ProbeWindow and checks the link between a C++ object and its window
 * handle over the whole life of both. Create makes the link before the object is initialised,
 * messages then reach the object, where Seen counts them, and destruction cuts the link before the
 * object is told. A window of the library's own class keeps the object in its user data, a
 * superclassed system control keeps it in a window property. Tests that load icons exchange the
 * application instance in the Manager, which is shared state, and put it back afterwards.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "DesktopInputLock.h"
#include "Manager.h"
#include "MWindow.h"
#include "ProbeWindow.h"

namespace {

// Names longer than 63 characters would be cut to fit the buffer. The zeroed buffer gives an empty
// string if the call fails.
std::wstring classNameOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// The windows here are never shown, but they come and go on the X server
// while tests that play input beside these ones search its window list.
class WindowCreateTest : public testing::Test {
    // GoogleTest builds a new fixture for each test, so the lock is taken before the test body
    // starts and given back after it ends.
    DesktopInputLock input_;
};

TEST_F(WindowCreateTest, TheObjectIsFoundFromItsHandle) {
    ProbeWindow host;
    ASSERT_NE(host.CreatePopup(), nullptr);
    ProbeWindow window;
    // CRect takes left, top, right and bottom, so this window is 100 wide and 50 high.
    HWND hwnd = window.Create(host.GetSafeHwnd(), L"probe", WS_POPUP, 0, CRect(10, 20, 110, 70));
    ASSERT_NE(hwnd, nullptr);

    EXPECT_EQ(window.GetSafeHwnd(), hwnd);
    EXPECT_EQ(window.GetParentHwnd(), host.GetSafeHwnd());
    EXPECT_EQ(classNameOf(hwnd), L"JorvClient");
    // An ordinary window keeps its object in the user data and sets no property. For a
    // superclassed control it is the other way round.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&window));
    EXPECT_EQ(GetPropW(hwnd, L"Control"), nullptr);
    // Creation messages reach the object, and the handle is known before
    // the window is initialised.
    EXPECT_EQ(window.Seen(WM_NCCREATE), 1);
    EXPECT_EQ(window.Seen(WM_CREATE), 1);
    EXPECT_EQ(window.initCalls, 1);
    EXPECT_EQ(window.handleAtInit, hwnd);
    RECT rect{};
    ASSERT_TRUE(window.GetWindowRect(&rect));
    EXPECT_EQ(CRect(rect), CRect(10, 20, 110, 70));
    // A popup cannot be a child, so Windows makes the window passed as parent its owner.
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), host.GetSafeHwnd());

    window.SendMessageW(WM_APP + 7, 0, 0);
    EXPECT_EQ(window.Seen(WM_APP + 7), 1);
    // The owned window goes first: destroying the owner would take it along, and this call would
    // find no window.
    window.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(WindowCreateTest, CreatingAgainWhileTheWindowLivesReturnsIt) {
    ProbeWindow window;
    HWND first = window.CreatePopup();
    ASSERT_NE(first, nullptr);
    // The second call drops all its arguments, title, style and rectangle included, and gives back
    // the living handle. The counts below stay at 1 because no new window is made.
    EXPECT_EQ(window.Create(nullptr, L"other", WS_POPUP, 0, CRect(0, 0, 5, 5)), first);
    EXPECT_EQ(window.Create(nullptr), first);
    EXPECT_EQ(window.initCalls, 1);
    EXPECT_EQ(window.Seen(WM_NCCREATE), 1);
    window.DestroyWindow();
}

TEST_F(WindowCreateTest, DestructionUnlinksAndTheObjectCanCreateAgain) {
    ProbeWindow window;
    HWND first = window.CreatePopup();
    ASSERT_NE(first, nullptr);
    // Starts at -1 so that the 0 expected later can only come from the callback, not from a
    // variable that was never written.
    LONG_PTR userDataAtTheEnd = -1;
    // Reads the window's user data at the moment the object is told of the destruction. The outer
    // object cannot show this, since its handle is already cleared when DestroyWindow returns.
    struct Recorder : ProbeWindow {
        LONG_PTR* userData = nullptr;
        void OnDestroyMessage(HWND hwnd) override {
            *userData = GetWindowLongPtrW(hwnd, GWLP_USERDATA);
            ProbeWindow::OnDestroyMessage(hwnd);
        }
    } recorder;
    recorder.userData = &userDataAtTheEnd;
    ASSERT_NE(recorder.CreatePopup(), nullptr);
    // Kept now, because the object forgets its handle on destruction and the list of destroyed
    // windows is compared with it below.
    HWND recorded = recorder.GetSafeHwnd();

    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
    ASSERT_EQ(window.destroyed.size(), 1u);
    EXPECT_EQ(window.destroyed[0], first);
    // WM_NCDESTROY goes to the previous procedure, not to the object.
    EXPECT_EQ(window.Seen(WM_NCDESTROY), 0);
    EXPECT_EQ(window.Seen(WM_DESTROY), 1);

    recorder.DestroyWindow();
    // The link is cut before OnDestroyMessage runs, so a late message cannot reach the object
    // through the window.
    EXPECT_EQ(userDataAtTheEnd, 0);
    EXPECT_EQ(recorder.destroyed, std::vector<HWND>{recorded});

    HWND second = window.CreatePopup();
    ASSERT_NE(second, nullptr);
    // The count runs on over both windows, so 2 means one initialisation for each.
    EXPECT_EQ(window.initCalls, 2);
    EXPECT_EQ(GetWindowLongPtrW(second, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&window));
    window.DestroyWindow();
}

TEST_F(WindowCreateTest, ShortFormsUseTheLibraryDefaults) {
    ProbeWindow plain;
    HWND hwnd = plain.Create(nullptr);
    ASSERT_NE(hwnd, nullptr);
    RECT rect{};
    plain.GetWindowRect(&rect);
    EXPECT_EQ(CRect(rect), CRect(0, 0, 800, 600));
    CString title;
    plain.GetWindowTextW(title);
    EXPECT_STREQ(title, L"JorvClient");
    // The low 16 bits of a style belong to the window class; the mask leaves out the general WS_
    // bits.
    EXPECT_EQ(plain.GetStyle() & 0xFFFF, 0x080Bu);
    plain.DestroyWindow();

    ProbeWindow placed;
    ASSERT_NE(placed.Create(nullptr, CRect(30, 40, 230, 140)), nullptr);
    placed.GetWindowRect(&rect);
    EXPECT_EQ(CRect(rect), CRect(30, 40, 230, 140));
    placed.DestroyWindow();
}

TEST_F(WindowCreateTest, ARegisteredClassIsAcceptedAgain) {
    ProbeWindow first;
    ProbeWindow second;
    EXPECT_EQ(first.RegisterWindowClass(), 1);
    // Windows refuses to register the same class name twice. The wrapper must count that as
    // success, for the same object and for another one of the same class.
    EXPECT_EQ(first.RegisterWindowClass(), 1);
    EXPECT_EQ(second.RegisterWindowClass(), 1);
    ASSERT_NE(first.CreatePopup(), nullptr);
    ASSERT_NE(second.CreatePopup(), nullptr);
    EXPECT_NE(first.GetSafeHwnd(), second.GetSafeHwnd());
    first.DestroyWindow();
    second.DestroyWindow();
}

TEST_F(WindowCreateTest, FailedCreationSkipsInitialisation) {
    // A child window needs a parent: the system refuses this one.
    ProbeWindow orphan;
    EXPECT_EQ(orphan.Create(nullptr, L"orphan", WS_CHILD, 0, CRect(0, 0, 10, 10)), nullptr);
    EXPECT_EQ(orphan.GetSafeHwnd(), nullptr);
    // Initialisation may rely on a valid handle, so it must not run when creation has failed.
    EXPECT_EQ(orphan.initCalls, 0);

    // Names a system class that does not exist. With nothing to copy the registration fails, and
    // Create has to give up too instead of making a window of an unregistered class.
    struct NoSuchSystemClass : ProbeWindow {
        const wchar_t* GetWindowClassName() const override { return L"PelkTestNoSuper"; }
        const wchar_t* GetSuperClassName() const override { return L"PelkTestClassThatDoesNotExist"; }
    } unknown;
    EXPECT_EQ(unknown.RegisterSuperClass(), 0);
    EXPECT_EQ(unknown.Create(nullptr, L"x", WS_POPUP, 0, CRect(0, 0, 10, 10)), nullptr);
    EXPECT_EQ(unknown.initCalls, 0);
}

// A probe built on the system's Edit class. It reads the Control property before passing the
// message on, so a test can see whether the link was already removed when the object was told.
class EditProbe : public ProbeWindow {
public:
    const wchar_t* GetWindowClassName() const override { return L"PelkTestEdit"; }
    const wchar_t* GetSuperClassName() const override { return L"Edit"; }
    // -1 stands for "not called yet"; null would look the same as a property that was removed.
    void* propertyAtTheEnd = reinterpret_cast<void*>(-1);
    void OnDestroyMessage(HWND hwnd) override {
        propertyAtTheEnd = GetPropW(hwnd, L"Control");
        ProbeWindow::OnDestroyMessage(hwnd);
    }
};

TEST_F(WindowCreateTest, ASuperclassedEditKeepsItsSystemBehaviour) {
    ProbeWindow host;
    ASSERT_NE(host.CreatePopup(), nullptr);
    EditProbe edit;
    HWND hwnd = edit.Create(host.GetSafeHwnd(), L"abc", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0,
                            CRect(5, 5, 150, 30));
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(classNameOf(hwnd), L"PelkTestEdit");
    EXPECT_EQ(GetPropW(hwnd, L"Control"), &edit);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
    WNDCLASSEXW system{};
    system.cbSize = sizeof(system);
    // The original Edit procedure is fetched from the system to prove that the wrapper forwards to
    // it and not to a procedure of its own.
    ASSERT_TRUE(GetClassInfoExW(nullptr, L"Edit", &system));
    EXPECT_EQ(edit.PreviousProcedure(), system.lpfnWndProc);
    EXPECT_EQ(edit.initCalls, 1);

    // Typing, selection and the text limit are the system edit's own work.
    edit.SendMessageW(EM_SETSEL, 3, 3);
    edit.SendMessageW(WM_CHAR, L'd', 0);
    CString text;
    edit.GetWindowTextW(text);
    EXPECT_STREQ(text, L"abcd");
    // Selects the first character, which the replacement turns from a into X. The text is then
    // "Xbcd".
    edit.SendMessageW(EM_SETSEL, 0, 1);
    edit.SendMessageW(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"X"));
    edit.SendMessageW(EM_LIMITTEXT, 5, 0);
    edit.SendMessageW(EM_SETSEL, 4, 4);
    // With the limit at 5 and 4 characters present only the 1 fits; the edit refuses 2 and 3.
    for (wchar_t ch : std::wstring(L"123")) edit.SendMessageW(WM_CHAR, ch, 0);
    edit.GetWindowTextW(text);
    EXPECT_STREQ(text, L"Xbcd1");
    EXPECT_EQ(edit.SendMessageW(WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL, DLGC_HASSETSEL);
    // The typed d, 1, 2 and 3 make four. The object sees each character message, also those the
    // edit then refuses.
    EXPECT_EQ(edit.Seen(WM_CHAR), 4);

    edit.DestroyWindow();
    EXPECT_EQ(edit.propertyAtTheEnd, nullptr);
    EXPECT_EQ(edit.destroyed, std::vector<HWND>{hwnd});
    EXPECT_EQ(edit.GetSafeHwnd(), nullptr);

    // The superclass is registered already; the next editor is made the same way.
    EditProbe next;
    ASSERT_NE(next.Create(host.GetSafeHwnd(), L"", WS_CHILD, 0, CRect(0, 0, 50, 20)), nullptr);
    EXPECT_EQ(next.PreviousProcedure(), system.lpfnWndProc);
    // Destroying the host destroys its child window as well, so the second editor must lose its
    // handle without a call of its own.
    host.DestroyWindow();
    EXPECT_EQ(next.GetSafeHwnd(), nullptr);
}

TEST_F(WindowCreateTest, AnObjectGoneBeforeItsWindowLeavesTheWindowToTheSystem) {
    // Made with new so that the object can be deleted while its window still exists.
    auto* window = new ProbeWindow;
    HWND hwnd = window->CreatePopup();
    ASSERT_NE(hwnd, nullptr);
    {
        // A copy names the same window but does not own the link.
        ProbeWindow copy(*window);
        EXPECT_EQ(copy.GetSafeHwnd(), hwnd);
    }
    // The end of the copy must leave the link alone, or the original would stop receiving
    // messages.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(window));
    delete window;
    // Deleting the owner clears the link. Without that the next message would be sent to freed
    // memory.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
    // Setting the text sends a message to the window procedure, which now has to answer it without
    // an object.
    EXPECT_TRUE(SetWindowTextW(hwnd, L"still answered"));
    // No wrapper is left to do this, so the system function is called directly.
    EXPECT_TRUE(::DestroyWindow(hwnd));
}

TEST_F(WindowCreateTest, WrappersWithoutAWindowDoNothing) {
    ProbeWindow none;
    ProbeWindow invalid;
    // INVALID_HANDLE_VALUE is not null, so a plain null test would let it through to the system
    // calls.
    invalid.SetRawHandle(static_cast<HWND>(INVALID_HANDLE_VALUE));
    for (ProbeWindow* window : {&none, &invalid}) {
        SCOPED_TRACE(window == &none ? "null handle" : "INVALID_HANDLE_VALUE");
        // The rectangle, the point and the text start with known values, because a call without a
        // window must also leave its output arguments as they were.
        RECT rect{1, 2, 3, 4};
        POINT point{5, 6};
        CString text(L"kept");
        EXPECT_EQ(window->ShowModal(SW_SHOW), 0xFFFFFFFFu);
        EXPECT_EQ(window->ShowWindow(SW_SHOW), 0);
        EXPECT_EQ(window->GetStyle(), 0u);
        EXPECT_EQ(window->GetExStyle(), 0u);
        EXPECT_EQ(window->ModifyStyle(0, WS_VISIBLE, SWP_FRAMECHANGED), 0);
        EXPECT_EQ(window->ModifyExStyle(0, WS_EX_TOPMOST, 0), 0);
        EXPECT_EQ(window->GetClientRect(&rect), 0);
        EXPECT_EQ(window->GetWindowRect(&rect), 0);
        EXPECT_EQ(CRect(rect), CRect(1, 2, 3, 4));
        window->SetWindowTextW(L"ignored");
        window->GetWindowTextW(text);
        EXPECT_STREQ(text, L"kept");
        // -1 sets a missing window apart from one with an empty text, whose length is 0.
        EXPECT_EQ(window->GetWindowTextLengthW(), -1);
        EXPECT_EQ(window->EnableWindow(TRUE), 0);
        EXPECT_EQ(window->IsWindowEnabled(), 0);
        EXPECT_EQ(window->IsWindowVisible(), 0);
        EXPECT_EQ(window->IsIconic(), 0);
        window->InvalidateRect(CRect(0, 0, 1, 1), TRUE);
        window->InvalidateRect(nullptr, TRUE);
        EXPECT_EQ(window->SetCapture(), nullptr);
        EXPECT_EQ(window->ReleaseCapture(), 0);
        EXPECT_EQ(window->SetFocus(), nullptr);
        EXPECT_EQ(window->SetTimer(1, 10, nullptr), 0u);
        EXPECT_EQ(window->KillTimer(1), 0);
        EXPECT_EQ(window->ClientToScreen(&point), 0);
        EXPECT_EQ(window->ScreenToClient(&point), 0);
        EXPECT_EQ(window->ClientToScreen(&rect), 0);
        EXPECT_EQ(window->ScreenToClient(&rect), 0);
        EXPECT_EQ(point.x, 5);
        EXPECT_EQ(window->SetWindowPos(nullptr, 0, 0, 1, 1, 0), 0);
        EXPECT_EQ(window->MoveWindow(0, 0, 1, 1, TRUE), 0);
        EXPECT_EQ(window->MoveWindow(&rect, TRUE), 0);
        EXPECT_EQ(window->SendMessageW(WM_NULL, 0, 0), 0);
        EXPECT_EQ(window->PostMessageW(WM_NULL, 0, 0), 0);
        EXPECT_EQ(window->DestroyWindow(), 0);
        // These three return nothing; the test is that they come back without a window to work on.
        window->CenterWindow(nullptr);
        window->BringToTop();
        window->SetIcon(1);
    }
    EXPECT_EQ(none.GetSafeHwnd(), nullptr);
    EXPECT_EQ(none.GetParentHwnd(), nullptr);
}

TEST_F(WindowCreateTest, ModifyStyleChangesOnlyWhatDiffers) {
    ProbeWindow window;
    ASSERT_NE(window.Create(nullptr, L"styled", WS_POPUP | WS_BORDER, 0, CRect(0, 0, 100, 100)), nullptr);
    // Windows sends WM_NCCALCSIZE when a window's frame is worked out again, so its count shows
    // whether SWP_FRAMECHANGED was really applied.
    auto frameRecomputations = [&] { return window.Seen(WM_NCCALCSIZE); };

    int before = frameRecomputations();
    // Removes a style that is not set and adds one that is. The result is the old style, so the
    // call reports 0 and must not touch the frame, although the flag asks for it.
    EXPECT_EQ(window.ModifyStyle(WS_DLGFRAME, WS_BORDER, SWP_FRAMECHANGED), 0);
    EXPECT_EQ(window.ModifyStyle(0, 0, SWP_FRAMECHANGED), 0);
    EXPECT_EQ(frameRecomputations(), before);
    EXPECT_EQ(window.GetStyle() & (WS_BORDER | WS_DLGFRAME), static_cast<DWORD>(WS_BORDER));

    // The style does change here, but with flags of 0 the frame is not recomputed; the count stays
    // as it was.
    EXPECT_EQ(window.ModifyStyle(WS_BORDER, WS_THICKFRAME, 0), 1);
    EXPECT_EQ(window.GetStyle() & (WS_BORDER | WS_THICKFRAME), static_cast<DWORD>(WS_THICKFRAME));
    EXPECT_EQ(frameRecomputations(), before);
    EXPECT_EQ(window.ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED), 1);
    EXPECT_GT(frameRecomputations(), before);
    EXPECT_EQ(window.GetStyle() & WS_THICKFRAME, 0u);

    EXPECT_EQ(window.ModifyExStyle(0, WS_EX_TOOLWINDOW, 0), 1);
    // The same call a second time finds the bit already set and reports no change.
    EXPECT_EQ(window.ModifyExStyle(0, WS_EX_TOOLWINDOW, 0), 0);
    EXPECT_NE(window.GetExStyle() & WS_EX_TOOLWINDOW, 0u);
    window.DestroyWindow();
}

TEST_F(WindowCreateTest, TextAndCoordinateWrappers) {
    ProbeWindow window;
    ASSERT_NE(window.Create(nullptr, L"", WS_POPUP, 0, CRect(100, 50, 300, 150)), nullptr);
    EXPECT_EQ(window.GetWindowTextLengthW(), 0);
    CString text(L"old text");
    // CString copies share one buffer until one of them is written to. Reading the window text
    // into one must not alter the other.
    CString sharer(text);
    window.GetWindowTextW(text);
    EXPECT_STREQ(text, L"");
    EXPECT_STREQ(sharer, L"old text");

    window.SetWindowTextW(L"Kestrel \u952E\u76D8");
    // Eight characters for the word and the space plus two Chinese ones make 10: the length counts
    // characters, not bytes.
    EXPECT_EQ(window.GetWindowTextLengthW(), 10);
    window.GetWindowTextW(text);
    EXPECT_STREQ(text, L"Kestrel \u952E\u76D8");
    EXPECT_EQ(text.GetLength(), 10);

    // A borderless popup: client (0, 0) is the window's top-left corner.
    CRect rect(0, 0, 10, 20);
    ASSERT_EQ(window.ClientToScreen(&rect), 1);
    // The window stands at (100, 50), and both corners move by that much: (10, 20) becomes (110,
    // 70).
    EXPECT_EQ(rect, CRect(100, 50, 110, 70));
    ASSERT_EQ(window.ScreenToClient(&rect), 1);
    EXPECT_EQ(rect, CRect(0, 0, 10, 20));
    CPoint point(1, 2);
    ASSERT_EQ(window.ClientToScreen(&point), 1);
    EXPECT_EQ(point, CPoint(101, 52));

    EXPECT_EQ(window.MoveWindow(CRect(10, 10, 60, 40), FALSE), 1);
    RECT client{};
    ASSERT_EQ(window.GetClientRect(&client), 1);
    // 60 - 10 by 40 - 10 gives 50 by 30. The client area is as large as the window because it has
    // no border.
    EXPECT_EQ(CRect(client), CRect(0, 0, 50, 30));
    EXPECT_EQ(window.SetTimer(7, 1000, nullptr), 7u);
    EXPECT_EQ(window.KillTimer(7), 1);
    EXPECT_EQ(window.EnableWindow(FALSE), 0); // it was enabled
    EXPECT_EQ(window.IsWindowEnabled(), 0);
    window.DestroyWindow();
}

TEST_F(WindowCreateTest, SetIconLoadsBothSizesFromTheApplication) {
    // user32 carries the system's application icon as resource 32512.
    HINSTANCE application = Pelk::Manager::GetInstance();
    ProbeWindow window;
    ASSERT_NE(window.CreatePopup(), nullptr);
    // Icons are loaded from the Manager's instance, so it points to user32 for this one call. It
    // is put back before the checks, as a failing ASSERT would leave the test at once.
    Pelk::Manager::SetInstance(GetModuleHandleW(L"user32.dll"));
    window.SetIcon(32512);
    Pelk::Manager::SetInstance(application);

    auto icon = [&](WPARAM kind) { return reinterpret_cast<HICON>(window.SendMessageW(WM_GETICON, kind, 0)); };
    auto widthOf = [](HICON handle) {
        ICONINFO info{};
        // -1 is no possible icon width, so a handle that is not an icon fails the comparison.
        if (!GetIconInfo(handle, &info)) return -1;
        BITMAP bitmap{};
        // A monochrome icon has no colour bitmap, so the mask is measured in its place.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
        // GetIconInfo creates new bitmaps for the caller, who has to delete them; the icon itself
        // is not affected.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        return static_cast<int>(bitmap.bmWidth);
    };
    ASSERT_NE(icon(ICON_BIG), nullptr);
    ASSERT_NE(icon(ICON_SMALL), nullptr);
    EXPECT_EQ(widthOf(icon(ICON_BIG)), GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(widthOf(icon(ICON_SMALL)), GetSystemMetrics(SM_CXSMICON));

    // An icon the application does not have leaves the present ones.
    HICON big = icon(ICON_BIG);
    // The application's own instance is back in place, so this lookup finds nothing. The window
    // must keep its icon and not be left with none.
    window.SetIcon(0xFFF0);
    EXPECT_EQ(icon(ICON_BIG), big);
    window.DestroyWindow();
}

TEST_F(WindowCreateTest, SetIconDestroysTheIconsItReplacesAndTheLast) {
    HINSTANCE application = Pelk::Manager::GetInstance();
    ProbeWindow window;
    ASSERT_NE(window.CreatePopup(), nullptr);
    auto icon = [&](WPARAM kind) { return reinterpret_cast<HICON>(window.SendMessageW(WM_GETICON, kind, 0)); };
    auto exists = [](HICON handle) {
        ICONINFO info{};
        // GetIconInfo fails for a destroyed icon, which makes it a test of whether the handle is
        // still alive.
        if (!GetIconInfo(handle, &info)) return false;
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        return true;
    };
    Pelk::Manager::SetInstance(GetModuleHandleW(L"user32.dll"));
    window.SetIcon(32512);
    // Both handles are noted before the second SetIcon, since the window afterwards reports only
    // the new ones.
    const HICON firstBig = icon(ICON_BIG);
    const HICON firstSmall = icon(ICON_SMALL);
    ASSERT_TRUE(exists(firstBig) && exists(firstSmall));
    window.SetIcon(32512); // every dialog opened sets its icon again
    const HICON lastBig = icon(ICON_BIG);
    const HICON lastSmall = icon(ICON_SMALL);
    Pelk::Manager::SetInstance(application);
    // If the second call had returned the same handle, the checks below could not tell the old
    // icon from the new one.
    ASSERT_NE(firstBig, lastBig);
    EXPECT_FALSE(exists(firstBig));
    EXPECT_FALSE(exists(firstSmall));
    EXPECT_TRUE(exists(lastBig));
    window.DestroyWindow();
    // Windows does not destroy icons given to a window by message, so the object has to release
    // the last pair itself when the window goes.
    EXPECT_FALSE(exists(lastBig));
    EXPECT_FALSE(exists(lastSmall));
}

} // namespace
