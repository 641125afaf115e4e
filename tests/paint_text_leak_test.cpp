// Drawing text ten thousand times leaves the process's GDI objects and
// memory where they were.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include "GdiObjectCount.h"
#include "LabelControl.h"
#include "PaintTestWindow.h"
#include "ScopedControlClass.h"

namespace {

SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return counters.PrivateUsage;
}

// One draw as a paint does it: stale image, title changed, drawn anew.
void DrawOnce(LabelControl& label, HDC target, int i) {
    label.SetTitle(i % 2 ? L"Kestrel 12345" : L"\x952E\x76D8 Kestrel");
    label.GetGDIFont();
    label.SetUpdate(0, 0);
    HDC dc = target;
    label.Draw(dc, label.GetRect());
}

} // namespace

TEST(PaintTextLeak, TenThousandDrawsLeaveHandlesAndMemoryFlat) {
    ScopedControlClass<LabelControl, Pelk::ConstructorForm::TitleVisible> text(L"MText");
    PaintTestWindow window(200, 40);
    auto* label = static_cast<LabelControl*>(window.Create(L"MText", 1, CRect(0, 0, 200, 40), L"x"));
    ASSERT_NE(nullptr, label);

    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 40);
    HGDIOBJ previous = SelectObject(target, bitmap);

    for (int i = 0; i < 1000; ++i) DrawOnce(*label, target, i); // warm up every cache
    ASSERT_TRUE(label->HadFont());
    const int gdiBefore = GdiObjectCount();
    const SIZE_T memoryBefore = PrivateBytes();
    for (int i = 0; i < 10000; ++i) DrawOnce(*label, target, i);
    const int gdiAfter = GdiObjectCount();
    const SIZE_T memoryAfter = PrivateBytes();

    // Counted under Wine too (GdiObjectCount): a GDI object left per draw
    // would be thousands here.
    ASSERT_GT(gdiBefore, 0);
    EXPECT_LE(gdiAfter, gdiBefore + 5) << "before " << gdiBefore << " after " << gdiAfter;
    // A leaked family or font per draw would be well over a megabyte here.
    EXPECT_LT(memoryAfter, memoryBefore + 1024 * 1024)
        << "before " << memoryBefore << " after " << memoryAfter;

    SelectObject(target, previous);
    DeleteObject(bitmap);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
}
