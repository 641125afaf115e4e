/*
 * Shows a busy window whose picture is advanced by a timer. CreateDlg loads the animation and logo
 * before the window exists; OnInitDialog then starts the timer and loads the close strip, whose
 * place depends on the client size. The mouse handlers record the button's state without
 * redrawing, so the next animation step or paint shows it. DrawWindow composes the whole picture
 * anew each time. Closing or destroying the window clears m_animating, after which ticks draw
 * nothing.
 */
#include "LoadingWnd.h"

#include <vector>

#include "LayeredFrame.h"
#include "MRender.h"
#include "Manager.h"

namespace Pelk {
namespace {

constexpr UINT kAnimationTimer = 100;
constexpr UINT kTickMs = 18;
constexpr int kAnimationWidth = 232;
constexpr int kAnimationHeight = 58;
constexpr int kCorner = 10;
// White at alpha 240 of 255, so a little of what lies behind shows through; used when no skin
// background is loaded.
constexpr Gdiplus::ARGB kPlainBackground = 0xF0FFFFFF;
// The strip holds its frames side by side; the button states 0 to 2 pick the first three.
constexpr int kCloseFrames = 4;
constexpr DWORD kStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD kHoverMs = 400;

// FrameDimensionTime, the dimension of a GIF's frames.
constexpr GUID kFrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};

} // namespace

LoadingWnd::LoadingWnd() : m_fontName(L"Arial"), m_frameDimension(kFrameDimensionTime) {
    m_format.SetAlignment(Gdiplus::StringAlignmentCenter);
    m_format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    m_format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

LoadingWnd::~LoadingWnd() { KillTimer(kAnimationTimer); }

HWND LoadingWnd::CreateDlg(HWND parent, CRect rect) {
    // Loaded before Create because the style includes WS_VISIBLE, so a paint can come as soon as
    // the window exists. A picture that fails to load does not stop the creation.
    LoadGifImage(L"loading\\loading.gif");
    LoadLogoImage(L"logo\\logo_loading.png");
    return Create(parent, L"Loading Window", kStyle, WS_EX_NOACTIVATE, rect);
}

int LoadingWnd::OnInitDialog() {
    SetTimer(kAnimationTimer, kTickMs, nullptr);
    m_animating = 1;
    LoadCloseImage(L"img_sys_close.png");
    return 1;
}

bool LoadingWnd::LoadLogoImage(CString file) { return m_logo.LoadFile(GetSkinPath() + file); }

bool LoadingWnd::LoadCloseImage(CString file) {
    // Cleared first, so after a failed load the rectangle is empty and no point can hit the
    // button.
    m_closeRect = RECT{0, 0, 0, 0};
    m_closeFrameWidth = 0;
    if (!m_closeImage.LoadFile(GetSkinPath() + file)) return false;
    m_closeFrameWidth = m_closeImage.Width() / kCloseFrames;
    RECT client{};
    GetClientRect(&client);
    // With a client 400 wide and a strip of 80 x 20, a frame is 20 wide and the button spans (361,
    // 10) to (381, 30). The place is fixed at load time and does not follow a later resize.
    const int left = client.right - 39;
    m_closeRect = RECT{left, 10, left + m_closeFrameWidth, 10 + m_closeImage.Height()};
    return true;
}

int LoadingWnd::LoadGifImage(CString file) {
    m_animation.reset();
    m_animationFrames = 0;
    m_currentFrame = 0;
    auto* image = MRender::LoadImageFromFile(GetSkinPath() + file);
    if (!image) return 0;
    std::unique_ptr<Gdiplus::Image> loaded(image);
    const UINT dimensions = loaded->GetFrameDimensionsCount();
    if (dimensions < 1) return 0;
    std::vector<GUID> ids(dimensions);
    if (loaded->GetFrameDimensionsList(ids.data(), dimensions) != Gdiplus::Ok) return 0;
    // The frames are counted in the image's first dimension. m_frameCount changes only here, so
    // after a failed load the timer keeps cycling through the earlier count and the window still
    // redraws.
    m_animationFrames = static_cast<int>(loaded->GetFrameCount(&ids[0]));
    m_frameCount = m_animationFrames;
    m_animation = std::move(loaded);
    return 0;
}

int LoadingWnd::LoadAnimateImage(CString file, int index) {
    if (index < 0 || index >= kExtraImages) return 0;
    return m_extraImages[index].LoadFile(GetSkinPath() + file) ? 1 : 0;
}

// Unlike the base versions, neither this nor CloseWindow posts WM_CLOSE; the 1 still answers the
// request as handled.
LRESULT LoadingWnd::OnUserCloseWindow(WPARAM, LPARAM) { return 1; }

void LoadingWnd::CloseWindow() {}

bool LoadingWnd::InCloseButton(CPoint point) const {
    POINT p{point.x, point.y};
    return ::PtInRect(&m_closeRect, p) != FALSE;
}

int LoadingWnd::OnMouseMove(UINT, CPoint point) {
    // A tracking request lasts until the leave, so it is made once and remembered. If it fails,
    // the state is left alone and the next move tries again.
    if (!m_mouseTracking) {
        TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, kHoverMs};
        if (!::TrackMouseEvent(&track)) return 0;
        m_mouseTracking = 1;
    }
    m_closeState = InCloseButton(point) ? 1 : 0;
    return 0;
}

int LoadingWnd::OnMouseLeave(UINT, LPARAM) {
    m_closeState = 0;
    // The system ends the tracking with the leave: the next move asks again.
    m_mouseTracking = 0;
    return 0;
}

int LoadingWnd::OnLButtonDown(UINT, CPoint point) {
    m_closeState = InCloseButton(point) ? 2 : 0;
    return 0;
}

int LoadingWnd::OnLButtonUp(UINT, CPoint point) {
    if (!InCloseButton(point)) {
        m_closeState = 0;
        return 0;
    }
    m_closeState = 1;
    // Posted, not sent, so the parent may destroy this window in response without doing so inside
    // this handler.
    if (m_hWndParent) ::PostMessageW(m_hWndParent, kCloseClickedMessage, 0, 0);
    return 0;
}

void LoadingWnd::OnTimer(UINT id) {
    if (id != kAnimationTimer || !m_animating) return;
    // With 2 ticks of 18 ms to a frame, a frame lasts about 36 ms; the delays stored in the GIF
    // are not read.
    if (++m_tickCount < m_ticksPerFrame) return;
    m_tickCount = 0;
    // The test is >= so that a count of 0, or one smaller than the current frame, also wraps to 0.
    if (++m_currentFrame >= m_frameCount) m_currentFrame = 0;
    DrawWindow();
}

int LoadingWnd::OnPaint() {
    if (!::IsIconic(m_hWnd)) DrawWindow();
    return 1;
}

int LoadingWnd::OnClose() {
    m_animating = 0;
    return 1;
}

int LoadingWnd::OnDestroy() {
    m_animating = 0;
    return 0;
}

int LoadingWnd::PostNcDestroy() {
    m_animating = 0;
    return 0;
}

void LoadingWnd::DrawWindow() {
    if (!::IsWindow(m_hWnd)) return;
    LayeredFrame frame(m_hWnd);
    if (!frame.IsValid()) return;
    Gdiplus::Graphics& graphics = frame.Graphics();
    const int W = frame.Width();
    const int H = frame.Height();
    if (m_background.IsGood()) {
        DrawBackground(graphics, CRect(0, 0, W, H), kCorner);
    } else {
        Gdiplus::SolidBrush plain{Gdiplus::Color(kPlainBackground)};
        graphics.FillRectangle(&plain, 0, 0, W, H);
    }
    if (m_logo.IsGood()) {
        // Centred across, with its bottom edge 20 pixels above the animation's box. In a window
        // 300 high the box starts at 121, so a logo 40 high is drawn at 61.
        graphics.DrawImage(m_logo.Get(), (W - m_logo.Width()) / 2, (H - kAnimationHeight) / 2 - m_logo.Height() - 20,
                           m_logo.Width(), m_logo.Height());
    }
    // A still picture is not an animation.
    if (m_animation && m_animationFrames > 1) {
        // The frame must be selected before drawing, since DrawImage paints whichever frame is
        // active.
        if (m_currentFrame < m_frameCount)
            m_animation->SelectActiveFrame(&m_frameDimension, static_cast<UINT>(m_currentFrame));
        graphics.DrawImage(m_animation.get(), (W - kAnimationWidth) / 2, (H - kAnimationHeight) / 2,
                           kAnimationWidth, kAnimationHeight);
    }
    if (m_closeImage.IsGood()) {
        const Gdiplus::Rect target(m_closeRect.left, m_closeRect.top, m_closeRect.right - m_closeRect.left,
                                   m_closeRect.bottom - m_closeRect.top);
        // The state selects the source column: with frames 20 wide, state 2 copies from x = 40.
        // Drawn last, the button lies over everything else.
        graphics.DrawImage(m_closeImage.Get(), target, m_closeState * m_closeFrameWidth, 0, m_closeFrameWidth,
                           m_closeImage.Height(), Gdiplus::UnitPixel);
    }
    frame.Present();
}

} // namespace Pelk
