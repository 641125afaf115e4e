/*
 * Keeps the library's settings in static members with built-in defaults, starts and stops GDI+ and
 * COM, and runs a message loop that drops messages while altF4Down holds. InitGdiplus has to come
 * before any GDI+ drawing and UnInitGdiplus after the last of it, on the same thread. DllMain
 * stores the module handle that GetLibraryModule returns, while GetSkinPath builds on the
 * executable's folder and the theme name.
 */
#include "Manager.h"

namespace Pelk {

namespace {

HINSTANCE g_libraryModule = nullptr;

bool altF4Down() {
    return GetAsyncKeyState(VK_MENU) != 0 && GetAsyncKeyState(VK_F4) != 0;
}

} // namespace

HINSTANCE Manager::m_hInstance = nullptr;
CString Manager::m_fontname = L"SourceHanSansCN-Regular";
int Manager::m_fontwidth = 14;
CString Manager::m_dev_name = L"Kestrel";
Gdiplus::Color Manager::m_select_color(0xFF10A8FD);
Gdiplus::GdiplusStartupInput Manager::m_gdiplusStartupInput;
ULONG_PTR Manager::m_gdiplusToken = 0;

Manager& Manager::operator=(const Manager&) { return *this; }
Manager& Manager::operator=(Manager&&) { return *this; }

void Manager::SetInstance(HINSTANCE instance) { m_hInstance = instance; }
HINSTANCE Manager::GetInstance() { return m_hInstance; }

void Manager::SetDeviceName(CString name) { m_dev_name = name; }
void Manager::SetDeviceName(const wchar_t* name) { m_dev_name = name; }
CString Manager::GetDeviceName() { return m_dev_name; }

void Manager::SetFont(CString name, int width) {
    m_fontname = name;
    m_fontwidth = width;
}

void Manager::SetFontName(CString name) { m_fontname = name; }
CString Manager::GetFontName() { return m_fontname; }
int Manager::GetFontWidth() { return m_fontwidth; }

CString Manager::GetTheme() { return L"theme1\\"; }
Gdiplus::Color Manager::GetSelectColor() { return m_select_color; }

void Manager::InitGdiplus() {
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &m_gdiplusStartupInput, nullptr);
    CoInitialize(nullptr);
    OleInitialize(nullptr);
    WindowMap().clear();
}

void Manager::UnInitGdiplus() {
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    CoUninitialize();
    OleUninitialize();
    WindowMap().clear();
}

// Adding a window twice leaves one entry, and erasing one that was not added does nothing. The map
// holds bare pointers and owns no window.
void Manager::AddWnd(MWindow* window) { WindowMap()[window] = 0; }
void Manager::DeleteWnd(MWindow* window) { WindowMap().erase(window); }

int Manager::PreTranslateMessage(MSG*) { return altF4Down() ? 1 : 0; }

void Manager::MessageLoop() {
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (altF4Down()) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::map<MWindow*, int>& WindowMap() {
    static std::map<MWindow*, int> windows;
    return windows;
}

HINSTANCE GetLibraryModule() { return g_libraryModule; }

CString GetModulePath() {
    // A path that fills the buffer was cut: read it again with more room.
    CString folder;
    // The room goes 260, 520, 1040 and on to 33280. A length equal to the room means a cut path,
    // so the text is emptied and the next size tried; a failed call gives 0 and ends the loop with
    // an empty folder.
    for (DWORD room = MAX_PATH; room < 65536; room *= 2) {
        wchar_t* buffer = folder.GetBuffer(static_cast<int>(room));
        DWORD length = GetModuleFileNameW(nullptr, buffer, room);
        folder.ReleaseBuffer(length < room ? static_cast<int>(length) : 0);
        if (length < room) break;
    }
    // For C:\App\tool.exe the last backslash is at index 6, so Left(7) keeps C:\App\.
    int slash = folder.ReverseFind(L'\\');
    folder = folder.Left(slash + 1);
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != L'\\') folder += L'\\';
    return folder;
}

CString GetSkinPath() { return GetModulePath() + L"skins\\" + Manager::GetTheme(); }

void M_Trace(const wchar_t*, ...) {}

} // namespace Pelk

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) Pelk::g_libraryModule = module;
    return TRUE;
}
