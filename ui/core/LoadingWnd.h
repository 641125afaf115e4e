#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "CString.h"
#include "LayeredPopup.h"
#include "PelkApi.h"
#include "SkinImage.h"

namespace Pelk {

// A ready-made busy popup: a skin background, a logo, an animated GIF
// shown at 232 x 58 and a close button in the top-right corner whose click
// posts 0x5F4 to the parent window. It ignores the library's close request;
// only WM_CLOSE or destroying it ends it. It appears without taking
// activation from the window it covers.
//
// Threads: the window's thread only; other threads post WM_CLOSE.
class PELK_API LoadingWnd : public LayeredPopup {
public:
    static constexpr UINT kCloseClickedMessage = WM_USER + 500;

    LoadingWnd();
    ~LoadingWnd() override;

    // Loads "loading\loading.gif" and "logo\logo_loading.png" from the skin
    // folder and creates the window ("Loading Window") over rect.
    HWND CreateDlg(HWND parent, CRect rect);

    // Starts the animation timer and loads the close button's strip; 1.
    int OnInitDialog() override;
    LRESULT OnUserCloseWindow(WPARAM wParam, LPARAM lParam) override;
    void CloseWindow() override;
    int OnMouseMove(UINT flags, CPoint point) override;
    int OnMouseLeave(UINT flags, LPARAM lParam) override;
    int OnLButtonDown(UINT flags, CPoint point) override;
    int OnLButtonUp(UINT flags, CPoint point) override;
    void OnTimer(UINT id) override;
    int OnPaint() override;
    int OnClose() override;
    int OnDestroy() override;
    int PostNcDestroy() override;

    // The animation from GetSkinPath() + file: its frame count becomes the
    // window's; an image without frames leaves no animation. Returns 0.
    int LoadGifImage(CString file);
    // One of 19 extra images (index 0 to 18); 1 when it loaded.
    int LoadAnimateImage(CString file, int index);

protected:
    static constexpr int kExtraImages = 19;

    void DrawWindow();
    // The logo from GetSkinPath() + file; false when it does not load.
    bool LoadLogoImage(CString file);
    // The close button's four-frame strip from GetSkinPath() + file; places
    // the button 39 pixels from the client's right edge, 10 from the top.
    bool LoadCloseImage(CString file);
    bool InCloseButton(CPoint point) const;

    CString m_fontName;
    Gdiplus::StringFormat m_format;
    SkinImage m_logo;
    std::unique_ptr<Gdiplus::Image> m_animation;
    int m_animationFrames = 0;
    GUID m_frameDimension;
    int m_animating = 0;
    SkinImage m_extraImages[kExtraImages];
    int m_mouseTracking = 0;
    RECT m_closeRect{0, 0, 0, 0};
    // 0 normal, 1 hot, 2 pressed: the frame of the strip drawn.
    int m_closeState = 0;
    SkinImage m_closeImage;
    int m_closeFrameWidth = 0;
    int m_currentFrame = 0;
    int m_frameCount = 18;
    int m_tickCount = 0;
    int m_ticksPerFrame = 2;
};

} // namespace Pelk
