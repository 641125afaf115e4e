/*
 * Draws a soft shadow in a layered window of its own that follows a parent window. Initialize
 * registers the window class; CreateFor then makes the shadow window, enters it in a map keyed by
 * the parent and puts ParentProc in front of the parent's window procedure. From then on the
 * parent's messages drive it: ParentProc looks up the shadow, HandleParentMessage moves, hides or
 * redraws it, and the message goes on to the previous procedure. Update builds the picture,
 * computed from the parent's region or stretched from an image, and gives it to the layered
 * window. The maps have no lock, so shadows and their parents belong on one thread.
 */
#include "MShadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CRect.h"
#include "MRender.h"
#include "Manager.h"
#include "MemoryCanvas.h"
#include "PaintManager.h"

namespace Pelk {
namespace {

// Initialize registers this name and CreateFor creates windows by it, so both have to use the same
// constant.
constexpr wchar_t kShadowClass[] = L"ShadowWnd";

// The procedures that shadows deleted before their parents had replaced,
// where the parent was subclassed again on top of the shadow.
std::map<HWND, WNDPROC>& OrphanedProcs() {
    // A local static is built on first use, whatever the order of other static objects. ParentProc
    // removes an entry at the parent's WM_NCDESTROY.
    static std::map<HWND, WNDPROC> procedures;
    return procedures;
}
// Layered for per-pixel alpha; transparent so that clicks reach what lies below.
constexpr DWORD kShadowExStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT;
constexpr DWORD kShadowStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
// Bounds size, sharpness and both offsets. It keeps them within the signed char and BYTE fields
// and limits the kernel to 71 x 71 cells.
constexpr int kLimit = 35;
// With size, position and activation excluded, the call that uses these flags changes nothing but
// the stacking order.
constexpr UINT kBehindParentFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOREDRAW;

bool withinLimit(int value) { return value >= -kLimit && value <= kLimit; }

// The x positions [start, end) of one row; start >= end is an empty row.
struct Span {
    int start;
    int end;
    bool Empty() const { return start >= end; }
};

// The shadow picture: a bottom-up DIB addressed with the top row as y = 0.
class Picture {
public:
    // Borrows the pixels; the memory has to hold width * height values and outlive this object.
    Picture(UINT* pixels, int width, int height) : m_pixels(pixels), m_width(width), m_height(height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // In a picture 10 rows high, y = 0 is row 9 in memory. There is no range check, so Fill and
    // Stamp clip before they call it.
    UINT& At(int x, int y) { return m_pixels[static_cast<size_t>(m_height - 1 - y) * m_width + x]; }

    // Sets [from, to) of row y, clipped to the picture.
    void Fill(int y, int from, int to, UINT value) {
        if (y < 0 || y >= m_height) return;
        from = std::max(from, 0);
        to = std::min(to, m_width);
        // When from is not below to, the loop doesn't run, so callers may pass empty or crossed
        // ranges.
        for (int x = from; x < to; ++x) At(x, y) = value;
    }

    // Lays the kernel centred on (x, y), keeping the larger of each pair.
    void Stamp(int x, int y, const std::vector<UINT>& kernel, int radius) {
        const int side = 2 * radius + 1;
        for (int i = -radius; i <= radius; ++i) {
            const int row = y + i;
            if (row < 0 || row >= m_height) continue;
            const UINT* cells = kernel.data() + static_cast<size_t>(i + radius) * side;
            for (int j = -radius; j <= radius; ++j) {
                const int column = x + j;
                if (column < 0 || column >= m_width) continue;
                UINT& pixel = At(column, row);
                // Alpha is the top byte, so comparing whole values compares alpha first. Taking
                // the larger one keeps overlapping stamps from adding up: 75 over 37 stays 75, and
                // the edge doesn't darken where stamps lie close together.
                pixel = std::max(pixel, cells[j + radius]);
            }
        }
    }

private:
    UINT* m_pixels;
    int m_width;
    int m_height;
};

class ScopedRegion {
public:
    // GetWindowRgn copies into a region that already exists, so an empty one is made for it.
    ScopedRegion() : m_region(::CreateRectRgn(0, 0, 0, 0)) {}
    ~ScopedRegion() {
        if (m_region) ::DeleteObject(m_region);
    }
    ScopedRegion(const ScopedRegion&) = delete;
    ScopedRegion& operator=(const ScopedRegion&) = delete;
    HRGN Get() const { return m_region; }

private:
    HRGN m_region;
};

// Per parent row, the leftmost and rightmost points inside the parent's
// window region; a window without a region has no points at all.
std::vector<Span> ParentSpans(HWND parent, int width, int height) {
    // The start value {width, 0} is an empty span, and it remains for rows without a point in the
    // region.
    std::vector<Span> spans(std::max(height, 0), Span{width, 0});
    ScopedRegion region;
    if (!region.Get()) return spans;
    ::GetWindowRgn(parent, region.Get());
    for (int y = 0; y < height; ++y) {
        int first = 0;
        while (first < width && !::PtInRegion(region.Get(), first, y)) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (last > first && !::PtInRegion(region.Get(), last, y)) --last;
        // The end is exclusive: a row whose region covers columns 3 to 8 becomes {3, 9}. Gaps
        // between the two ends are not recorded.
        spans[y] = Span{first, last + 1};
    }
    return spans;
}

// Narrows every row by one pixel on each side and by whatever its neighbours
// lack, so that the soft edge stamped later grows inwards only.
std::vector<Span> Shrink(const std::vector<Span>& table, int emptyStart) {
    // The first and last rows are left out of the loop and stay empty, so the table keeps its
    // empty border from pass to pass.
    std::vector<Span> next(table.size(), Span{emptyStart, 0});
    for (size_t i = 1; i + 1 < table.size(); ++i) {
        // A row {5, 25} between two rows {10, 20} becomes {11, 19}. An empty neighbour, with its
        // large start and its end of 0, makes the row empty too, so the shape also loses a row at
        // the top and at the bottom.
        next[i].start = std::max({table[i - 1].start, table[i].start, table[i + 1].start}) + 1;
        next[i].end = std::min({table[i - 1].end, table[i].end, table[i + 1].end}) - 1;
    }
    return next;
}

} // namespace

int MShadow::s_bHasInit = 0;

MShadow::MShadow() = default;

MShadow::~MShadow() {
    // The parent may outlive this object (a manager deleted before its
    // window): its window procedure must not lead here any more.
    auto& shadows = GetShadowMap();
    // The map is keyed by parent, so this object has to be looked for by value.
    for (auto entry = shadows.begin(); entry != shadows.end(); ++entry) {
        if (entry->second != this) continue;
        // Copied first, because erasing the entry makes the iterator unusable.
        const HWND parent = entry->first;
        shadows.erase(entry);
        if (::IsWindow(parent)) {
            const auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(parent, GWLP_WNDPROC));
            // The old procedure may be put back only while ParentProc is the outermost one;
            // otherwise the later subclass would be cut off.
            if (current == &MShadow::ParentProc) {
                ::SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
            } else {
                // Subclassed again after this shadow: the chain still passes
                // through ParentProc, which now goes straight on.
                OrphanedProcs()[parent] = m_previousProc;
            }
        }
        break;
    }
    // The map entry is gone by now, so messages sent to the parent during the destruction no
    // longer reach this object.
    if (m_window && ::IsWindow(m_window)) ::DestroyWindow(m_window);
    m_window = nullptr;
    delete m_image;
}

// Returns 1 when it went through the registration and 0 when an earlier call had already done so.
int MShadow::Initialize(HINSTANCE instance, bool force) {
    if (s_bHasInit && !force) return 0;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    // The shadow window has no behaviour of its own; its changes come from the parent's messages
    // and from the setters.
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kShadowClass;
    // Registering again under force fails harmlessly while the class exists.
    ::RegisterClassExW(&windowClass);
    s_bHasInit = 1;
    return 1;
}

std::map<HWND, MShadow*>& MShadow::GetShadowMap() {
    static std::map<HWND, MShadow*> shadows;
    return shadows;
}

void MShadow::Create(PaintManager* manager) {
    if (manager) CreateFor(manager->GetPaintWnd());
}

void MShadow::CreateFor(HWND parent) {
    if (!m_show) return;
    // One object serves one live shadow window; a further call changes nothing.
    if (m_window && ::IsWindow(m_window)) return;
    if (!parent || !::IsWindow(parent)) return;
    // A second subclass of the same parent would call itself for ever.
    auto& shadows = GetShadowMap();
    if (shadows.count(parent)) return;

    const DWORD parentStyle = static_cast<DWORD>(::GetWindowLongW(parent, GWL_STYLE));
    // The window starts without a size, and Update gives it one. As a popup it gets the parent as
    // its owner, which is what ::GetParent(m_window) returns in DisableShadow and
    // UpdateWhenVisible.
    m_window = ::CreateWindowExW(kShadowExStyle, kShadowClass, nullptr,
                                 (parentStyle & WS_DLGFRAME) | kShadowStyle, CW_USEDEFAULT, 0, 0, 0,
                                 parent, nullptr, Manager::m_hInstance, nullptr);
    if (!m_window) return;
    // Entered before the procedure is replaced, since ParentProc passes messages of an unknown
    // window to DefWindowProcW.
    shadows[parent] = this;
    ApplyParentState(parent);
    // Stored before ParentProc goes in, because the next message to the parent is already passed
    // on through this pointer.
    m_previousProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(parent, GWLP_WNDPROC));
    ::SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MShadow::ParentProc));
}

// Stores the wish only: CreateFor and Update read it later, and an existing shadow window is
// neither shown nor hidden here.
void MShadow::ShowShadow(int show) { m_show = show; }
int MShadow::IsShowShadow() const { return m_show; }
int MShadow::IsDisableShadow() const { return m_disabled; }

void MShadow::DisableShadow(int disable) {
    m_disabled = disable;
    if (!m_window || !::IsWindow(m_window)) return;
    if (disable) {
        ::ShowWindow(m_window, SW_HIDE);
    } else {
        // ParentProc skips the message handling while disabled, so the state may be out of date
        // and is read afresh from the parent's style.
        ApplyParentState(::GetParent(m_window));
    }
}

void MShadow::ApplyParentState(HWND parent) {
    // Replaces the whole status: a hidden parent leaves kEnabled alone, a minimized or maximized
    // one adds kParentVisible, and a normal one adds kShadowVisible as well.
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(parent, GWL_STYLE));
    if (!(style & WS_VISIBLE)) {
        m_status = kEnabled;
    } else if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        m_status = kEnabled | kParentVisible;
    } else {
        // Has to be set before Update, which returns at once without kShadowVisible.
        m_status = kEnabled | kShadowVisible | kParentVisible;
        ::ShowWindow(m_window, SW_SHOWNOACTIVATE);
        Update(parent);
    }
}

void MShadow::UpdateWhenVisible() {
    // The setters end here. Without a visible shadow the new value is just kept until the next
    // Update.
    if (m_window && ::IsWindow(m_window) && (m_status & kShadowVisible)) Update(::GetParent(m_window));
}

int MShadow::SetSize(int size) {
    // A value out of range is refused with 0 and the old one stays. Negative sizes are allowed and
    // make the shadow smaller than the parent.
    if (!withinLimit(size)) return 0;
    m_size = static_cast<signed char>(size);
    UpdateWhenVisible();
    return 1;
}

int MShadow::SetSharpness(UINT sharpness) {
    // The argument is unsigned, so a negative number passed by a caller arrives as a huge one and
    // is refused as well.
    if (sharpness > kLimit) return 0;
    m_sharpness = static_cast<BYTE>(sharpness);
    UpdateWhenVisible();
    return 1;
}

int MShadow::SetDarkness(UINT darkness) {
    if (darkness > 255) return 0;
    // This is the alpha of the darkest part, from 0 for invisible to 255 for opaque.
    m_darkness = static_cast<BYTE>(darkness);
    UpdateWhenVisible();
    return 1;
}

int MShadow::SetPosition(int x, int y) {
    // Both values are checked before either is stored, so a refused call doesn't move the shadow
    // along one axis.
    if (!withinLimit(x) || !withinLimit(y)) return 0;
    m_xOffset = static_cast<signed char>(x);
    m_yOffset = static_cast<signed char>(y);
    UpdateWhenVisible();
    return 1;
}

int MShadow::SetColor(DWORD colour) {
    // PreMultiply takes red from bits 16 to 23 and blue from the lowest byte, the reverse of a
    // COLORREF; the top byte is ignored.
    m_colour = colour;
    UpdateWhenVisible();
    return 1;
}

int MShadow::SetShadowCorner(RECT corner) {
    // In image mode the four values are both the unscaled borders of the image and the distances
    // by which the shadow reaches beyond the parent. Zero is allowed, negative values are not.
    if (corner.left < 0 || corner.top < 0 || corner.right < 0 || corner.bottom < 0) return 0;
    m_corner = corner;
    UpdateWhenVisible();
    return 1;
}

// Takes ownership of the image even when it is refused: one that failed to decode is deleted and
// treated like null, with a size of 0 x 0.
void MShadow::ReplaceImage(Gdiplus::Image* image) {
    if (image && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        image = nullptr;
    }
    delete m_image;
    m_image = image;
    m_imageWidth = image ? static_cast<int>(image->GetWidth()) : 0;
    m_imageHeight = image ? static_cast<int>(image->GetHeight()) : 0;
}

int MShadow::SetImage(const wchar_t* file) {
    if (!file) return 0;
    // The mode changes even if the file can't be loaded. Update then finds no image and shows a
    // fully transparent picture.
    m_imageMode = 1;
    m_imageFile = file;
    ReplaceImage(MRender::LoadImageFromFile(GetSkinPath() + file));
    UpdateWhenVisible();
    return 1;
}

int MShadow::SetImage(UINT resourceId) {
    m_imageMode = 1;
    m_imageResourceId = resourceId;
    // The resource is looked up in the module that the manager names, under the type PNG.
    ReplaceImage(MRender::LoadImageFromIDResource(resourceId, L"PNG", Manager::m_hInstance));
    UpdateWhenVisible();
    return 0;
}

int MShadow::CopyShadow(MShadow* target) {
    if (!target) return 0;
    // Copying goes through the target's setters, so the target loads an image of its own and
    // neither object deletes the other's. In image mode sharpness, darkness, colour and offsets
    // are not copied, since the image picture doesn't use them.
    if (m_imageMode) {
        // A shadow whose image came from a resource has no file name to pass on.
        if (m_imageFile.IsEmpty() && m_imageResourceId != 0)
            target->SetImage(m_imageResourceId);
        else
            target->SetImage(m_imageFile.GetString());
        target->SetShadowCorner(m_corner);
        target->SetSize(m_size);
    } else {
        target->SetSize(m_size);
        target->SetSharpness(m_sharpness);
        target->SetDarkness(m_darkness);
        target->SetColor(m_colour);
        target->SetPosition(m_xOffset, m_yOffset);
    }
    // Set last and directly, so the updates made by the setters above still follow the target's
    // former value.
    target->m_show = m_show;
    return 1;
}

POINT MShadow::ShadowOrigin(const RECT& parentRect) const {
    // A parent at x = 100 with a left corner of 10 puts the shadow at 90. In computed mode, with
    // size 5 and offset 2, it lies at 100 + 2 - 5 = 97.
    if (m_imageMode) return POINT{parentRect.left - m_corner.left, parentRect.top - m_corner.top};
    return POINT{parentRect.left + m_xOffset - m_size, parentRect.top + m_yOffset - m_size};
}

// Moves the finished picture without redrawing it, since its content depends on the parent's size
// and region but not on its place. Naming the parent as the window to insert after puts the shadow
// behind it.
void MShadow::Reposition(HWND parent) {
    RECT rect{};
    if (!::GetWindowRect(parent, &rect)) return;
    const POINT origin = ShadowOrigin(rect);
    ::SetWindowPos(m_window, parent, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void MShadow::Update(HWND parent) {
    if (!m_show || !(m_status & kShadowVisible)) return;
    RECT rect{};
    if (!::GetWindowRect(parent, &rect)) return;
    int extraWidth = 0, extraHeight = 0;
    if (m_imageMode) {
        // Image mode without a file name or resource id has nothing to draw, and the window keeps
        // its last picture.
        if (m_imageFile.IsEmpty() && m_imageResourceId == 0) return;
        extraWidth = m_corner.left + m_corner.right;
        extraHeight = m_corner.top + m_corner.bottom;
    } else {
        if (m_size == 0) return;
        // A parent of 200 x 100 with size 5 needs a picture of 210 x 110. A negative size takes
        // pixels away, which is why the result is checked below.
        extraWidth = extraHeight = 2 * m_size;
    }
    const int width = rect.right - rect.left + extraWidth;
    const int height = rect.bottom - rect.top + extraHeight;
    if (width <= 0 || height <= 0) return;

    HDC screen = ::GetDC(nullptr);
    {
        // The inner block ends the canvas's life before the screen DC it was made from is
        // released.
        MemoryCanvas canvas(screen, width, height);
        if (canvas.IsValid()) {
            auto* pixels = reinterpret_cast<UINT*>(canvas.Pixels());
            // Zero is fully transparent, so whatever isn't drawn stays invisible. Stamp also
            // compares with the pixels already there and needs this clean start.
            std::memset(pixels, 0, static_cast<size_t>(canvas.PixelCount()) * sizeof(UINT));
            if (!m_imageMode) {
                MakeShadow(pixels, parent, &rect);
            } else if (m_image) {
                // The Graphics object ends with this branch, so GDI+ has let go of the canvas
                // before its DC is passed on.
                Gdiplus::Graphics graphics(canvas.Dc());
                MRender::DrawImageFrameMID(graphics, m_image, CRect(0, 0, width, height), 0, 0,
                                           m_imageWidth, m_imageHeight, m_corner.left, m_corner.top,
                                           m_corner.right, m_corner.bottom);
            }
            POINT origin = ShadowOrigin(rect);
            SIZE size{width, height};
            POINT source{0, 0};
            // The constant alpha of 255 leaves the picture's own alphas as they are. AC_SRC_ALPHA
            // expects colour channels already multiplied by alpha, which is what PreMultiply is
            // for.
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            ::MoveWindow(m_window, origin.x, origin.y, width, height, FALSE);
            ::UpdateLayeredWindow(m_window, nullptr, &origin, &size, canvas.Dc(), &source, 0, &blend,
                                  ULW_ALPHA);
        }
    }
    ::ReleaseDC(nullptr, screen);
}

// Scales the channels and leaves the top byte 0 for the caller to fill with alpha. The colour
// 0xFF8000 at alpha 128 gives 0x804000.
DWORD MShadow::PreMultiply(DWORD colour, BYTE alpha) {
    const DWORD red = ((colour >> 16) & 0xFF) * alpha / 255;
    const DWORD green = ((colour >> 8) & 0xFF) * alpha / 255;
    const DWORD blue = (colour & 0xFF) * alpha / 255;
    return (red << 16) | (green << 8) | blue;
}

// Sharpness is not negative, so the radius isn't either, even with a negative size.
int MShadow::KernelRadius() const { return std::max<int>(m_size, m_sharpness); }

std::vector<UINT> MShadow::MakeKernel() {
    const int radius = KernelRadius();
    const int side = 2 * radius + 1;
    // Inside the centre the shadow is fully dark; beyond it the alpha falls
    // linearly to nothing over sharpness + 1 pixels.
    const double centre = std::max(m_size - m_sharpness, 0);
    std::vector<UINT> kernel(static_cast<size_t>(side) * side, 0);
    for (int i = -radius; i <= radius; ++i) {
        for (int j = -radius; j <= radius; ++j) {
            // With size 5, sharpness 3 and darkness 150, the centre is 2 and the radius 5. A cell
            // at distance 2 gets 150, one at 4 gets (1 - 2 / 4) * 150 = 75 and one at 5 gets 37.
            // Cells further out, in the corners of the square, stay 0 and make the stamp round.
            const double distance = std::sqrt(static_cast<double>(i * i + j * j));
            int alpha = 0;
            if (distance < centre)
                alpha = m_darkness;
            else if (distance <= radius)
                alpha = static_cast<int>((1.0 - (distance - centre) / (m_sharpness + 1)) * m_darkness);
            else
                continue;
            kernel[static_cast<size_t>(i + radius) * side + (j + radius)] =
                (static_cast<UINT>(alpha) << 24) | PreMultiply(m_colour, static_cast<BYTE>(alpha));
        }
    }
    return kernel;
}

void MShadow::MakeShadow(UINT* pixels, HWND parent, RECT* parentRect) {
    if (!pixels || !parentRect) return;
    const int s = m_size;
    const int p = m_sharpness;
    const int ox = m_xOffset;
    const int oy = m_yOffset;
    const int parentWidth = parentRect->right - parentRect->left;
    const int parentHeight = parentRect->bottom - parentRect->top;
    const int width = parentWidth + 2 * s;
    const int height = parentHeight + 2 * s;
    if (parentWidth <= 0 || parentHeight <= 0 || width <= 0 || height <= 0) return;
    Picture picture(pixels, width, height);

    // The parent's shape row by row, and the same spans moved into picture
    // coordinates (picture x = parent x + size) in a table with an empty row
    // above and below.
    const std::vector<Span> parentSpans = ParentSpans(parent, parentWidth, parentHeight);
    // With a negative size the picture is lower than the parent, so the table takes the larger
    // height: size -5 and a parent of 100 rows give a picture of 90 but 100 table rows.
    const int rows = std::max(height, parentHeight);
    const Span empty{parentWidth, 0};
    std::vector<Span> table(static_cast<size_t>(rows) + 2, empty);
    for (int yp = 0; yp < parentHeight; ++yp) {
        const Span& span = parentSpans[yp];
        // With size 5 the parent's row 0 goes to table row 6 and its columns move right by 5. With
        // a negative size the rows are not moved here; rowOffset skips the surplus ones.
        if (!span.Empty()) table[1 + std::max(s, 0) + yp] = Span{span.start + s, span.end + s};
    }
    // If sharpness exceeds size, the kernel reaches further than the margin around the parent.
    // With size 3 and sharpness 8, five passes move a left edge from picture column 3 to 8, so a
    // stamp of radius 8 ends exactly at column 0.
    for (int pass = 0; pass < p - s; ++pass) table = Shrink(table, parentWidth);
    // Turns a picture row into a table row. With size -5 it is 6, so picture row 0 meets the
    // parent's row 5.
    const int rowOffset = 1 + std::max(-s, 0);
    // The spare rows of the table make y = -1 and y = height valid, so neighbours can be read at
    // the border.
    auto spanOf = [&](int y) { return table[rowOffset + y]; };

    const std::vector<UINT> kernel = MakeKernel();
    const int k = KernelRadius();

    // Soft edges: the kernel goes only where a row's ends differ from its
    // neighbours' (the whole row at the top and bottom of the shape).
    for (int y = k; y < height - k; ++y) {
        const Span span = spanOf(y);
        if (span.Empty()) continue;
        const Span above = spanOf(y - 1);
        const Span below = spanOf(y + 1);
        // For a row {10, 50} below {12, 48} and above {10, 50}, the first loop stamps columns 10
        // to 12 and the second 47 to 49. Next to an empty row, whose end is 0, the second loop
        // starts where the first stopped and the whole row is stamped.
        int x = span.start;
        for (const int leftEnd = std::min(span.end, std::max(above.start, below.start) + 1); x < leftEnd; ++x)
            picture.Stamp(x, y, kernel, k);
        for (x = std::max(x, std::min(above.end, below.end) - 1); x < span.end; ++x) picture.Stamp(x, y, kernel, k);
    }

    // The inside is one dark value, with a clear hole where the window covers it.
    const UINT solid = (static_cast<UINT>(m_darkness) << 24) | PreMultiply(m_colour, m_darkness);
    // The range also takes in rows outside the solid part that lie under the window, because soft
    // pixels there have to be cleared. With size 5, vertical offset 2, radius 5 and a parent of
    // 100 rows, it runs from 3 up to but not including 105; rows 3 and 4 have empty spans and get
    // nothing but the hole.
    const int firstRow = std::min(k, std::max(s - oy, 0));
    const int endRow = std::max(height - k, std::min(s - oy + parentHeight, height));
    for (int y = firstRow; y < endRow; ++y) {
        const Span span = spanOf(y);
        // The parent's row that covers this picture row; the picture begins oy - s below the
        // parent's top, as in ShadowOrigin.
        const int yp = y + oy - s;
        if (yp < 0 || yp >= parentHeight) {
            picture.Fill(y, span.start, span.end, solid);
            continue;
        }
        // The window's own span in picture coordinates. With size 5, horizontal offset 2 and a
        // parent 200 wide, the hole is {3, 203} and the shadow span {5, 205}: the left part is
        // empty, columns 3 to 202 are cleared and 203 and 204 become solid.
        const int holeLeft = parentSpans[yp].start - ox + s;
        const int holeRight = parentSpans[yp].end - ox + s;
        picture.Fill(y, span.start, std::min(span.end, holeLeft), solid);
        picture.Fill(y, std::max(holeLeft, 0), std::min(holeRight, width), 0);
        picture.Fill(y, std::max(span.start, holeRight), span.end, solid);
    }
}

void MShadow::HandleParentMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        // The shadow window goes with its parent, but this object and its map entry stay; the
        // entry is removed at WM_NCDESTROY.
        if (m_window) ::DestroyWindow(m_window);
        m_window = nullptr;
        break;
    case WM_MOVE:
        if (m_status & kShadowVisible) Reposition(parent);
        break;
    case WM_WINDOWPOSCHANGED:
        // Runs whatever the shadow's visibility, as Reposition neither shows nor resizes the
        // window; it also renews the place behind the parent after a change of stacking order.
        Reposition(parent);
        break;
    case WM_SIZE:
        // kEnabled is missing until ApplyParentState has run, so size messages that arrive earlier
        // are ignored.
        if (!(m_status & kEnabled)) break;
        if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) {
            ::ShowWindow(m_window, SW_HIDE);
            // kParentVisible stays set, which lets a later restore bring the shadow back.
            m_status &= ~kShadowVisible;
        } else if (m_status & kParentVisible) {
            // A growing parent paints its new area anyway: the shadow waits
            // for that paint instead of being rebuilt on every step.
            const bool grew = LOWORD(lParam) > LOWORD(m_lastSize) || HIWORD(lParam) > HIWORD(m_lastSize);
            if (grew)
                m_updatePending = 1;
            else
                Update(parent);
            if (!(m_status & kShadowVisible)) {
                ::ShowWindow(m_window, SW_SHOWNOACTIVATE);
                m_status |= kShadowVisible;
            }
        }
        // Also stored for minimized and maximized sizes, so the next message is compared with the
        // size just before it.
        m_lastSize = static_cast<DWORD>(lParam);
        break;
    case WM_PAINT:
        // ParentProc calls this handler before the previous procedure, so the shadow is renewed
        // before the parent paints itself.
        if (m_updatePending) {
            Update(parent);
            m_updatePending = 0;
        }
        break;
    case WM_SHOWWINDOW:
        if (!(m_status & kEnabled)) break;
        if (wParam) {
            // A repeated show message changes nothing. The first one after hiding shows the window
            // at once and leaves its picture to the next WM_PAINT.
            if (!(m_status & kParentVisible)) {
                m_updatePending = 1;
                ::ShowWindow(m_window, SW_SHOWNOACTIVATE);
                m_status |= kShadowVisible | kParentVisible;
            }
        } else {
            ::ShowWindow(m_window, SW_HIDE);
            m_status &= ~(kShadowVisible | kParentVisible);
        }
        break;
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        ::SetWindowPos(m_window, parent, 0, 0, 0, 0, kBehindParentFlags);
        break;
    case WM_EXITSIZEMOVE:
        // Once the user lets go of the frame, the picture is rebuilt for the final size, whatever
        // was still pending.
        if (m_status & kShadowVisible) Update(parent);
        break;
    default:
        break;
    }
}

LRESULT CALLBACK MShadow::ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& shadows = GetShadowMap();
    auto found = shadows.find(hwnd);
    // No live shadow for this window: either one was deleted while a later subclass still led
    // here, or nothing is recorded and the default procedure has to answer.
    if (found == shadows.end()) {
        auto& orphans = OrphanedProcs();
        auto orphan = orphans.find(hwnd);
        if (orphan == orphans.end()) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        // Copied before the entry is erased, because the call below still needs it.
        const WNDPROC previous = orphan->second;
        if (message == WM_NCDESTROY) orphans.erase(orphan);
        return ::CallWindowProcW(previous, hwnd, message, wParam, lParam);
    }
    MShadow* shadow = found->second;
    // Read in advance, so nothing of the shadow is used once the previous procedure runs; that
    // procedure may delete the shadow while it handles the message.
    const WNDPROC previous = shadow->m_previousProc;
    // A disabled shadow ignores the message, but the parent's own procedure still receives it.
    if (!shadow->m_disabled) shadow->HandleParentMessage(hwnd, message, wParam, lParam);
    // Also while disabled: the handle may name another window later.
    if (message == WM_NCDESTROY) shadows.erase(hwnd);
    return ::CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

} // namespace Pelk
