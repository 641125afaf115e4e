#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <map>

#include "CString.h"
#include "PelkApi.h"

namespace Pelk {

class MWindow;

// The library's process-wide settings. Never instantiated: every member is
// static. The program sets the instance and the device name at start-up,
// before its first window; the rest are defaults read by controls.
// Threads: set on the UI thread before the first window; read from any
// thread afterwards.
class PELK_API Manager {
public:
    Manager() = delete;
    // Copy nothing: there is nothing but the statics.
    Manager& operator=(const Manager&);
    Manager& operator=(Manager&&);

    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();

    static void SetDeviceName(CString name);
    static void SetDeviceName(const wchar_t* name);
    static CString GetDeviceName();

    static void SetFont(CString name, int width);
    static void SetFontName(CString name);
    static CString GetFontName();
    static int GetFontWidth();

    static CString GetTheme();
    static Gdiplus::Color GetSelectColor();

    static void InitGdiplus();
    static void UnInitGdiplus();

    static void AddWnd(MWindow* window);
    static void DeleteWnd(MWindow* window);

    // 1 while Alt and F4 are both held down, whatever the message.
    static int PreTranslateMessage(MSG* message);
    static void MessageLoop();

    static HINSTANCE m_hInstance;
    static CString m_fontname;
    static int m_fontwidth;
    static CString m_dev_name;
    static Gdiplus::Color m_select_color;
    static Gdiplus::GdiplusStartupInput m_gdiplusStartupInput;
    static ULONG_PTR m_gdiplusToken;
};

// The windows handed to AddWnd; kept for the interface, read by nothing.
PELK_API std::map<MWindow*, int>& WindowMap();

// The handle of Pelk.dll itself, under which its own resources are found.
PELK_API HINSTANCE GetLibraryModule();

// The folder of the running executable, with a trailing backslash (also
// for paths longer than MAX_PATH).
PELK_API CString GetModulePath();
// The skin folder: GetModulePath() + "skins\" + the theme folder.
PELK_API CString GetSkinPath();
// Trace hook of the interface; does nothing.
PELK_API void M_Trace(const wchar_t* format, ...);

} // namespace Pelk
