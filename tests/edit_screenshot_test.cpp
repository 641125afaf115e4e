// The edit field, the spin box and the slider drawn with the program's skin
// set, saved as pictures for a person to look at: fields with a tip, a text,
// a password, an icon and an open editor; spin boxes with and without the
// focus; sliders under the pointer and dragged.
#include <gtest/gtest.h>

#include "ClientPixels.h"
#include "MEdit.h"
#include "MSlider.h"
#include "MSpinButton.h"
#include "PaintManager.h"
#include "ProbeDialog.h"

namespace {

constexpr COLORREF kBack = RGB(0x17, 0x1A, 0x21);

Pelk::MEdit* AddField(ProbeDialog& dialog, UINT id, int y, const wchar_t* tip) {
    auto* field = dialog.MakeAs<Pelk::MEdit>(L"MEdit", id, CRect(20, y, 260, y + 32), tip);
    if (field) field->SetImage(L"img_edit.png", 4);
    return field;
}

Pelk::MSlider* AddSlider(ProbeDialog& dialog, UINT id, int y, int value) {
    auto* slider = dialog.MakeAs<Pelk::MSlider>(L"MSlider", id, CRect(320, y, 556, y + 60));
    if (!slider) return nullptr;
    slider->SetImage(L"img_slider_back.png", 1);
    slider->SetThumbImage(L"img_thumb.png");
    slider->SetTextColor(Gdiplus::Color(0xFFE6E6E6));
    slider->SetTitle(L"Brightness ");
    slider->SetProgress(value);
    return slider;
}

TEST(EditScreenshot, FieldsSpinBoxesAndSliders) {
    ProbeDialog dialog;
    dialog.Manager().SetBackColor(kBack, kBack);
    // The new background shows everywhere, not only where controls repaint.
    ::InvalidateRect(dialog.Handle(), nullptr, FALSE);
    Pelk::MEdit* tip = AddField(dialog, 1, 20, L"Type a macro name");
    Pelk::MEdit* text = AddField(dialog, 2, 70, L"unused tip");
    Pelk::MEdit* password = AddField(dialog, 3, 120, L"Password");
    Pelk::MEdit* icon = AddField(dialog, 4, 170, L"Search");
    Pelk::MEdit* open = AddField(dialog, 5, 220, L"Editing");
    Pelk::MEdit* disabled = AddField(dialog, 6, 270, L"Disabled");
    ASSERT_TRUE(tip && text && password && icon && open && disabled);
    text->SetTitle(L"Macro 1");
    text->SetTextColor(Gdiplus::Color(0xFFE6E6E6));
    password->EnablePassWord(1);
    password->SetTitle(L"secret");
    ASSERT_EQ(1, icon->SetIconImage(L"icon/icon_circle.png", 2));
    disabled->SetTitle(L"Locked");
    disabled->SetEnabled(0);

    auto* spin = dialog.MakeAs<Pelk::MSpinButton>(L"MSpinButton", 10, CRect(20, 340, 120, 370));
    auto* focusedSpin = dialog.MakeAs<Pelk::MSpinButton>(L"MSpinButton", 11, CRect(140, 340, 240, 370));
    ASSERT_TRUE(spin && focusedSpin);
    for (auto* box : {spin, focusedSpin}) {
        box->SetImage(L"img_edit.png", 4);
        box->SetTextColor(Gdiplus::Color(0xFFE6E6E6));
    }
    spin->SetCurValue(42);
    focusedSpin->SetCurValue(255);
    focusedSpin->SetRange(0, 255);

    Pelk::MSlider* hovered = AddSlider(dialog, 20, 20, 3);
    Pelk::MSlider* dragged = AddSlider(dialog, 21, 100, 7);
    ASSERT_TRUE(hovered && dragged);

    dialog.Manager().SetFocusControl(focusedSpin);
    const CRect thumb = hovered->GetThumbRect();
    dialog.MoveTo(thumb.left + 18, thumb.top + 18);
    EXPECT_EQ(1, hovered->GetState());
    dialog.Capture().SaveForTest(L"hover");

    dialog.Manager().SetFocusControl(open);
    ASSERT_NE(nullptr, open->GetEditWindow());
    ::SendMessageW(::GetFocus(), WM_CHAR, L'R', 1);
    ::SendMessageW(::GetFocus(), WM_CHAR, L'G', 1);
    ::SendMessageW(::GetFocus(), WM_CHAR, L'B', 1);
    const CRect dragThumb = dragged->GetThumbRect();
    dialog.Press(dragThumb.left + 18, dragThumb.top + 18);
    dialog.MoveTo(dragThumb.left - 40, dragThumb.top + 18);
    EXPECT_EQ(2, dragged->GetState());
    ClientPixels shown = dialog.Capture();
    shown.SaveForTest(L"drag");
    // The focused spin box lost the focus to the field: no highlight now.
    EXPECT_FALSE(focusedSpin->IsFocused());
    dialog.Release(dragThumb.left - 40, dragThumb.top + 18);

    // Each field's four cached frames, for the look of every state.
    for (Pelk::MEdit* field : {tip, text, password, icon}) {
        const CRect rect = field->GetRect();
        ClientPixels::FromDC(field->GetMemDC(), rect.Width() * 4, rect.Height())
            .SaveForTest(std::to_wstring(field->GetControlID()).insert(0, L"frames").c_str());
    }
}

} // namespace
