// The combo box family with the skin set on the screen: an open drop-down
// with one lit row, a menu with an icon, a separator and a hovered entry,
// and an in-place edit over a row; saved as test-shots\combo_family.png
// beside the test programs for a look.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "CComboBoxList.h"
#include "CComboBoxWnd.h"
#include "CEditWindow.h"
#include "LabelControl.h"
#include "MComboBox.h"
#include "Manager.h"
#include "MenuItem.h"
#include "MenuWnd.h"
#include "PngFile.h"
#include "ProbeDialog.h"
#include "ScopedControlClass.h"
#include "ScreenPixels.h"
#include "TestSkins.h"

namespace {

constexpr DWORD kSelect = 0x10A8FD;

int Count(const std::vector<DWORD>& pixels, int width, const RECT& rect, DWORD colour, int tolerance) {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            count += ScreenPixels::Distance2(pixels[static_cast<size_t>(y) * width + x], colour) <=
                     3 * tolerance * tolerance;
    return count;
}

} // namespace

TEST(ComboScreenshot, DropDownMenuAndEditWithTheSkinSet) {
    ScopedControlClass<LabelControl, Pelk::ConstructorForm::TitleVisible> labels{L"MText"};
    ProbeDialog dialog(false, 0, 0);
    dialog.Manager().SetBackColor(RGB(0x1C, 0x22, 0x2C), RGB(0x1C, 0x22, 0x2C));

    // A row being renamed in place.
    auto* row = dynamic_cast<LabelControl*>(dialog.Make(L"MText", 300, CRect(40, 300, 300, 332), L"Profile 1"));
    ASSERT_NE(row, nullptr);
    row->SetBackground(Gdiplus::Color(0xFF2A2F39));
    row->SetTextColor(Gdiplus::Color(0xFFE6E6E6));
    auto* edit = new Pelk::CEditWindow;
    Pelk::CEditWindow* slot = edit;
    edit->m_backgroundColor = RGB(0x06, 0x18, 0x35);
    edit->m_textColor = RGB(0xE6, 0xE6, 0xE6);
    edit->ShowEdit(row, CRect());
    edit->m_ownerSlot = &slot;
    ::SetWindowTextW(edit->GetSafeHwnd(), L"Renamed profile");

    auto* box = dialog.MakeAs<Pelk::MComboBox>(L"MComboBox", 101, CRect(40, 60, 280, 94));
    ASSERT_NE(box, nullptr);
    box->SetImage(L"img_combobox.png", 4);
    for (const wchar_t* text : {L"Wave", L"Breathing", L"Static", L"Ripple", L"Reactive", L"Rainbow"}) box->AddItem(text);
    box->SetCurSel(1);
    dialog.Pump();
    dialog.Click(100, 77);
    dialog.Pump();
    HWND drop = ::FindWindowW(L"JorvClient", L"ComboWnd");
    ASSERT_NE(drop, nullptr);
    POINT hover{60, 6 + 30 + 15};
    ::ClientToScreen(drop, &hover);
    ::SetCursorPos(hover.x, hover.y);
    // Without a window manager the X server may hand the focus back to the
    // dialog a moment later, which closes the drop-down: it asks for it.
    ::SetForegroundWindow(drop);
    ::PostMessageW(drop, WM_MOUSEMOVE, 0, MAKELPARAM(60, 6 + 30 + 15));
    dialog.Pump();
    ::UpdateWindow(drop);
    dialog.Pump();

    ASSERT_TRUE(::IsWindow(drop)) << "the drop-down stayed open";

    const RECT area{0, 0, 760, 420};
    const std::vector<DWORD> pixels = ScreenPixels::Capture(area);
    std::wstring folder = std::wstring(Pelk::GetModulePath().GetString()) + L"test-shots";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(PngFile::Save(pixels, area.right, area.bottom, folder + L"\\combo_family.png"));

    // One lit row in the drop-down, with its text.
    RECT dropRect{};
    ::GetWindowRect(drop, &dropRect);
    const RECT lit{dropRect.left + 6, dropRect.top + 37, dropRect.right - 12, dropRect.top + 65};
    EXPECT_GT(Count(pixels, area.right, lit, kSelect, 12), 100);
    const RECT otherRows{dropRect.left + 6, dropRect.top + 67, dropRect.right - 12, dropRect.bottom - 8};
    EXPECT_EQ(Count(pixels, area.right, otherRows, kSelect, 12), 0);
    // The menu takes activation (which closes the drop-down): it is looked
    // at on its own.
    ::DestroyWindow(drop);
    dialog.Pump();
    const std::wstring line = TestSkins::WriteStrip(L"separator", 4, 1, {0x4C5463});
    auto* menu = new Pelk::MenuWnd(&dialog);
    ASSERT_EQ(menu->Create(dialog.Handle(), CPoint(420, 60), WM_APP, CString(), 30, 200, Pelk::BACK_MODE_FRAME), 1);
    HWND menuWindow = menu->GetSafeHwnd();
    menu->GetPaintManager()->SetBackColor(RGB(0x24, 0x29, 0x33), RGB(0x3A, 0x40, 0x4C));
    menu->AddMenu(L"Own function", 606, L"icon/icon_pc.png");
    menu->AddMenu(L"Macro", 608);
    menu->AddSeparator(650, line.c_str());
    menu->AddMenu(L"Disable key", 607);
    dynamic_cast<Pelk::MenuItem*>(menu->GetControl(608))->OnControlMouseMove(0, CPoint(100, 58));
    ::SetWindowPos(menuWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::UpdateWindow(menuWindow);
    dialog.Pump();
    const std::vector<DWORD> menuPixels = ScreenPixels::Capture(area);
    EXPECT_TRUE(PngFile::Save(menuPixels, area.right, area.bottom, folder + L"\\combo_family_menu.png"));
    // The menu's hovered entry is lit too.
    RECT menuRect{};
    ::GetWindowRect(menuWindow, &menuRect);
    const RECT hovered{menuRect.left + 4, menuRect.top + 43, menuRect.right - 4, menuRect.top + 74};
    EXPECT_GT(Count(menuPixels, area.right, hovered, kSelect, 12), 1000);

    ::DestroyWindow(menuWindow);
    dialog.Pump();
    TestSkins::Remove(line);
}
