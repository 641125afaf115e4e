#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <map>
#include <vector>

#include "CString.h"
#include "PelkApi.h"

namespace Pelk {

class PaintManager;

// A soft drop shadow under a top-level window (its parent): a layered,
// click-through window kept directly behind the parent and larger than it,
// showing a premultiplied ARGB picture. The picture is computed from the
// shape of the parent's window region, or drawn from a nine-grid skin image
// once SetImage was called. The shadow follows the parent by subclassing it.
//
// The parent's WM_DESTROY destroys the shadow window and its WM_NCDESTROY
// forgets the object. An object deleted before its parent window gives the
// parent its window procedure back and destroys the shadow window. UI
// thread only.
class PELK_API MShadow {
public:
    MShadow();
    virtual ~MShadow();
    // A copy would share the image, the shadow window and the subclassed
    // parent with its source, and both destructors would free the image.
    MShadow(const MShadow&) = delete;
    MShadow& operator=(const MShadow&) = delete;

    // Registers the window class "ShadowWnd"; 0 when it was registered
    // already and force is false.
    static int Initialize(HINSTANCE instance, bool force);

    // Makes the shadow window for the manager's window and subclasses that
    // window. Does nothing while the show flag is 0, or when this shadow has
    // its window already.
    void Create(PaintManager* manager);

    void ShowShadow(int show);
    int IsShowShadow() const;
    void DisableShadow(int disable);
    int IsDisableShadow() const;

    // Each setter returns 0 and changes nothing for a value out of range;
    // an accepted value redraws a visible shadow at once.
    int SetSize(int size);            // -35 to 35
    int SetSharpness(UINT sharpness); // 0 to 35
    int SetDarkness(UINT darkness);   // 0 to 255
    int SetPosition(int x, int y);    // both -35 to 35
    int SetColor(DWORD colour);       // 0x00RRGGBB
    int SetShadowCorner(RECT corner); // all four 0 or more
    // Image mode from a file under the skin folder; 0 for a null name, else
    // 1 (also when the file does not load: the picture is then empty).
    int SetImage(const wchar_t* file);
    // Image mode from a "PNG" resource of the application module; returns 0.
    int SetImage(UINT resourceId);

    // Gives target this shadow's settings (each redrawing a visible target).
    int CopyShadow(MShadow* target);

protected:
    // Status bits.
    static constexpr BYTE kEnabled = 1;
    static constexpr BYTE kShadowVisible = 2;
    static constexpr BYTE kParentVisible = 4;

    // Create for the window itself.
    void CreateFor(HWND parent);
    // Rebuilds the picture for the parent's present rectangle and shows it.
    void Update(HWND parent);
    // Computes the picture for parentRect into pixels: a bottom-up 32-bit
    // image of (width + 2 size) x (height + 2 size) whose picture row y is
    // memory row height - 1 - y, all zero on entry.
    void MakeShadow(UINT* pixels, HWND parent, RECT* parentRect);
    // The colour's red, green and blue scaled by alpha / 255; byte 3 is 0.
    DWORD PreMultiply(DWORD colour, BYTE alpha);
    // The (2 k + 1)² premultiplied pixels stamped along the shape's edges,
    // row by row from (-k, -k), k = KernelRadius().
    std::vector<UINT> MakeKernel();
    int KernelRadius() const;

    static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Parent window -> its shadow, for every parent subclassed now.
    static std::map<HWND, MShadow*>& GetShadowMap();

    // Where the shadow window goes for the parent's window rectangle.
    POINT ShadowOrigin(const RECT& parentRect) const;
    // The status from the parent's style: 1, 5 or 7; shows the shadow when 7.
    void ApplyParentState(HWND parent);
    void Reposition(HWND parent);
    // Calls Update when the shadow window is visible.
    void UpdateWhenVisible();
    void HandleParentMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam);
    void ReplaceImage(Gdiplus::Image* image);

    static int s_bHasInit;

    HWND m_window = nullptr;
    WNDPROC m_previousProc = nullptr;
    BYTE m_status = 0;
    int m_imageMode = 0;
    int m_show = 0;
    int m_disabled = 0;
    Gdiplus::Image* m_image = nullptr;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    BYTE m_darkness = 150;
    BYTE m_sharpness = 5;
    signed char m_size = 0;
    signed char m_xOffset = 5;
    signed char m_yOffset = 5;
    // The parent's last WM_SIZE lParam.
    DWORD m_lastSize = 0;
    // The parent grew: the picture is rebuilt at its next WM_PAINT.
    int m_updatePending = 0;
    DWORD m_colour = 0;
    CString m_imageFile;
    UINT m_imageResourceId = 0;
    // Image mode: how far the shadow exceeds the parent on each side, and
    // the image's nine-grid margins.
    RECT m_corner{0, 0, 0, 0};
};

} // namespace Pelk
