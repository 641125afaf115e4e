/*
 * Holds a copied image of a window or DC and answers colour questions about it for tests. Read and
 * FromDC fill the pixels and size; after a failed read both stay empty. The searches and counts go
 * through IsNear, which joins At's bounds check to Near's comparison, so a coordinate outside the
 * image matches no colour instead of failing. SaveForTest writes the same pixels as a PNG named
 * after the running test.
 */
#include "ClientPixels.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>

#include "ClientCapture.h"
#include "PngFile.h"

namespace {

// Widens char by char, which is only right for ASCII text such as test names; null gives an empty
// string.
std::wstring Widen(const char* text) {
    std::wstring wide;
    for (; text && *text; ++text) wide += static_cast<wchar_t>(*text);
    return wide;
}

} // namespace

ClientPixels ClientPixels::Read(HWND window) {
    ClientPixels read;
    RECT client{};
    GetClientRect(window, &client);
    read.m_pixels = CaptureClient(window);
    // The size was taken before the capture let the window paint, so a failed capture or a resize
    // in between shows up as a different pixel count. The result is then left empty at 0 x 0.
    if (read.m_pixels.size() != static_cast<size_t>(client.right) * client.bottom) {
        read.m_pixels.clear();
        return read;
    }
    read.m_width = client.right;
    read.m_height = client.bottom;
    return read;
}

ClientPixels ClientPixels::FromDC(HDC dc, int width, int height) {
    ClientPixels read;
    read.m_pixels = ReadDCPixels(dc, RECT{0, 0, width, height});
    if (!read.m_pixels.empty()) {
        read.m_width = width;
        read.m_height = height;
    }
    return read;
}

DWORD ClientPixels::At(int x, int y) const {
    // Pixels are 0x00RRGGBB, so 0xFFFFFFFF cannot be a real one and marks a point outside the
    // image.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0xFFFFFFFF;
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

bool ClientPixels::Near(DWORD a, DWORD b, int tolerance) {
    // Without this check the outside marker would pass for white, as only the low 24 bits are
    // compared below.
    if (a == 0xFFFFFFFF || b == 0xFFFFFFFF) return false;
    for (int shift : {0, 8, 16}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        // With tolerance 8, 0x102030 is near 0x182030 (red differs by 8) but not near 0x192030 (by
        // 9).
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

bool ClientPixels::IsNear(int x, int y, DWORD colour, int tolerance) const {
    return Near(At(x, y), colour, tolerance);
}

int ClientPixels::FirstInRow(int y, DWORD colour, int from, int to, int tolerance) const {
    for (int x = from; x < to; ++x) {
        if (IsNear(x, y, colour, tolerance)) return x;
    }
    return -1;
}

int ClientPixels::LastInRow(int y, DWORD colour, int from, int to, int tolerance) const {
    for (int x = to - 1; x >= from; --x) {
        if (IsNear(x, y, colour, tolerance)) return x;
    }
    return -1;
}

int ClientPixels::FirstInColumn(int x, DWORD colour, int from, int to, int tolerance) const {
    for (int y = from; y < to; ++y) {
        if (IsNear(x, y, colour, tolerance)) return y;
    }
    return -1;
}

int ClientPixels::LastInColumn(int x, DWORD colour, int from, int to, int tolerance) const {
    for (int y = to - 1; y >= from; --y) {
        if (IsNear(x, y, colour, tolerance)) return y;
    }
    return -1;
}

int ClientPixels::Count(const RECT& rect, DWORD colour, int tolerance) const {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) count += IsNear(x, y, colour, tolerance);
    }
    return count;
}

int ClientPixels::CountOther(const RECT& rect, DWORD colour, int tolerance) const {
    // Points of rect outside the image are near nothing, so they count as other.
    return (rect.right - rect.left) * (rect.bottom - rect.top) - Count(rect, colour, tolerance);
}

RECT ClientPixels::Marks(const RECT& rect, DWORD background, int tolerance) const {
    // Starts inside out, so that the first mark sets all four edges. Right and bottom are
    // exclusive: a single mark at (5, 7) gives {5, 7, 6, 8}. With no mark left stays at or beyond
    // right, which the check after the loops turns into the empty rectangle.
    RECT box{rect.right, rect.bottom, rect.left, rect.top};
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (IsNear(x, y, background, tolerance)) continue;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    }
    if (box.left >= box.right) return RECT{0, 0, 0, 0};
    return box;
}

std::wstring ClientPixels::SaveForTest(const wchar_t* tag) const {
    if (m_pixels.empty()) return std::wstring();
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"test-shots";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    std::wstring name = L"shot";
    // Null when no test is running; the name then stays "shot".
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name = Widen(test->test_suite_name()) + L"." + Widen(test->name());
    }
    // Parameterised tests have slashes in their names: "Sizes/Button.Draws/0" becomes
    // "Sizes_Button.Draws_0". The tag is added afterwards as given, so it must be valid in a file
    // name.
    for (wchar_t& c : name) {
        if (c == L'/' || c == L'\\' || c == L':') c = L'_';
    }
    if (tag && *tag) name += std::wstring(L"-") + tag;
    const std::wstring path = folder + L"\\" + name + L".png";
    return PngFile::Save(m_pixels, m_width, m_height, path) ? path : std::wstring();
}
