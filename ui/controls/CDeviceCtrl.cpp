/*
 * Rows live in one list, and a row's state, not its index, decides whether and where it appears.
 * Drawing stacks the rows of state 1, then those of state 2, and stores in each the rectangle it
 * got. The pointer handlers test against those stored rectangles, so hits follow the last drawing.
 * A move records the hovered index and a press acts on that index alone. State changes are made
 * under the row lock, and the repaint they ask for comes after it is released.
 */
#include "CDeviceCtrl.h"

#include "ControlFactory.h"
#include "MRender.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

// Row states; 0 stands for a hidden row, which is neither drawn nor found by the pointer.
constexpr int kConnected = 1;
constexpr int kNotConnected = 2;
constexpr int kConnectedFrame = 1;
constexpr int kNotConnectedFrame = 0;
constexpr int kFrameCorner = 12;
constexpr Gdiplus::ARGB kNotConnectedText = 0xFF808080;

} // namespace

CDeviceCtrl::CDeviceCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {}

CDeviceCtrl::~CDeviceCtrl() { ClearList(); }

// --- the rows ---------------------------------------------------------------------------

void CDeviceCtrl::AddDevice(CString name, int firstValue, int secondValue, int deviceType,
                            bool flag) {
    auto row = std::make_unique<DeviceItem>();
    row->name = name;
    row->firstValue = firstValue;
    row->secondValue = secondValue;
    row->deviceType = deviceType;
    // Never kConnected, so adding a row leaves m_connectCount right without a recount.
    row->state = flag ? kNotConnected : 0;
    row->flag = flag;
    CriticalSection::Guard guard(m_rowLock);
    m_rows.push_back(std::move(row));
}

// When several rows share a type only the first changes. An unknown type changes no row, but the
// recount and the repaint still happen.
void CDeviceCtrl::SetDeviceState(int deviceType, int state) {
    {
        CriticalSection::Guard guard(m_rowLock);
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i]->deviceType != deviceType) continue;
            m_rows[i]->state = state;
            // State 0 leaves m_currentIndex alone, even if it points at the row just hidden.
            if (state != 0) m_currentIndex = static_cast<int>(i);
            break;
        }
        // Counted afresh instead of adjusted, so setting the same state twice cannot make the
        // number drift: states 1, 2, 1 give 2 however they were reached.
        int connected = 0;
        for (const auto& row : m_rows) {
            if (row->state == kConnected) ++connected;
        }
        m_connectCount = connected;
    }
    UpdateControl(1, 0);
}

// Because the count and the current row survive, GetCurDeviceType goes on answering the last type
// until SetDeviceState recounts.
void CDeviceCtrl::ResetAllState() {
    {
        CriticalSection::Guard guard(m_rowLock);
        for (auto& row : m_rows) row->state = 0;
        // No row is drawn now: none lies under the pointer.
        m_hoverIndex = -1;
    }
    UpdateControl(1, 0);
}

int CDeviceCtrl::GetCurDeviceType() {
    if (m_connectCount <= 0) return 0;
    CriticalSection::Guard guard(m_rowLock);
    // One copy serves both the range check and the access.
    const int current = m_currentIndex;
    return IsRow(current) ? m_rows[current]->deviceType : 0;
}

void CDeviceCtrl::ClearList() {
    // Declared outside the locked block so that the rows taken by the swap are destroyed when the
    // function ends, after the lock has been released.
    std::vector<std::unique_ptr<DeviceItem>> gone;
    {
        CriticalSection::Guard guard(m_rowLock);
        gone.swap(m_rows);
        m_connectCount = 0;
        m_hoverIndex = -1;
        m_currentIndex = -1;
    }
    UpdateControl(1, 0);
}

// Also turns away −1, the value for no row. Call it under the lock, as the list's size may change.
bool CDeviceCtrl::IsRow(int index) const {
    return index >= 0 && index < static_cast<int>(m_rows.size());
}

// Stored rectangles start at the control's corner. With the control at (20, 100), the second drawn
// row, top 50 and bottom 88, is hit from y = 150 up to 188.
CRect CDeviceCtrl::HitRect(const DeviceItem& row) const {
    CRect rect(row.rect);
    rect.OffsetRect(m_rect.left, m_rect.top);
    return rect;
}

// --- input ------------------------------------------------------------------------------

void CDeviceCtrl::ShowCursor(const wchar_t* name) {
    SetCursorEx(name);
    ::SetCursor(GetCursor());
}

int CDeviceCtrl::OnControlMouseMove(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const int oldHover = m_hoverIndex;
    if (m_rect.PtInRect(point)) {
        bool onHovered = false;
        {
            CriticalSection::Guard guard(m_rowLock);
            const int hover = m_hoverIndex;
            // While the pointer stays on the hovered row, the search and the repaint are both
            // skipped. The hand appears here, so it takes a second move on a row: the move that
            // finds it only records the index.
            onHovered = IsRow(hover) && HitRect(*m_rows[hover]).PtInRect(point);
            if (!onHovered) {
                // With no device connected nothing is shown, whatever the
                // rows' stored rectangles say.
                const bool shown = m_connectCount > 0;
                int found = -1;
                for (std::size_t i = 0; shown && i < m_rows.size() && found < 0; ++i) {
                    const DeviceItem& row = *m_rows[i];
                    // The state must be tested as well, because a row that is no longer drawn
                    // keeps the rectangle of its last drawing.
                    if (row.state != 0 && HitRect(row).PtInRect(point)) found = static_cast<int>(i);
                }
                m_hoverIndex = found;
            }
        }
        if (onHovered) {
            ShowCursor(L"hand");
            return 1;
        }
        if (oldHover != -1) ShowCursor(L"arrow");
    } else {
        m_hoverIndex = -1;
        ShowCursor(L"arrow");
    }
    if (m_hoverIndex != oldHover && m_visible) UpdateControl(1, 0);
    return 1;
}

// Answers 0 only when disabled; a press that hits no shown row answers 1 and notifies nobody.
int CDeviceCtrl::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const int hover = m_hoverIndex;
    if (!m_rect.PtInRect(point) || hover < 0) return 1;
    {
        // Only a row that is drawn where the press is: the list may have
        // changed since the pointer last moved.
        CriticalSection::Guard guard(m_rowLock);
        if (!IsRow(hover) || m_rows[hover]->state == 0 || !HitRect(*m_rows[hover]).PtInRect(point)) return 1;
    }
    // The current row looks like any other: no repaint.
    m_currentIndex = hover;
    SendMessageW(NOTIFY_PRESSED, static_cast<WPARAM>(hover), 0);
    return 1;
}

// The press has already reported the row, so the release has nothing to do.
int CDeviceCtrl::OnControlLButtonUp(UINT, CPoint) { return m_enabled; }

// --- drawing ----------------------------------------------------------------------------

void CDeviceCtrl::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, 1, 0, [this](Gdiplus::Graphics& graphics, int, const CRect&) {
        DrawRows(graphics);
    });
}

void CDeviceCtrl::DrawRows(Gdiplus::Graphics& graphics) {
    Gdiplus::FontFamily* family = GetFontFamily(m_fontName.GetString());
    // A font must be built in any case, so a missing family is replaced by GDI+'s generic sans
    // serif.
    Gdiplus::Font font(family ? family : Gdiplus::FontFamily::GenericSansSerif(),
                       static_cast<Gdiplus::REAL>(m_fontSize), m_fontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    graphics.SetTextRenderingHint(m_renderingHint);

    if (m_connectCount <= 0) return;
    // Passed by reference through both passes, so the second goes on where the first stopped. With
    // two connected rows at tops 0 and 50, the first unconnected one lands at 100.
    CRect rowRect(0, 0, m_rect.Width(), kRowHeight);
    CriticalSection::Guard guard(m_rowLock);
    DrawPass(graphics, font, format, kConnected, kConnectedFrame, m_textColor.GetValue(), rowRect);
    DrawPass(graphics, font, format, kNotConnected, kNotConnectedFrame, kNotConnectedText, rowRect);
}

// Needs the row lock held by the caller, since it walks the list and writes the rectangles. Rows
// keep their list order within a pass.
void CDeviceCtrl::DrawPass(Gdiplus::Graphics& graphics, Gdiplus::Font& font,
                           Gdiplus::StringFormat& format, int state, int frame,
                           Gdiplus::ARGB textColour, CRect& rowRect) {
    Gdiplus::SolidBrush brush{Gdiplus::Color(textColour)};
    for (auto& row : m_rows) {
        if (row->state != state) continue;
        // Stored even when there is no skin image, so a row drawn as bare text can still be hit.
        row->rect = rowRect;
        if (m_image && m_imageWidth > 0 && m_imageHeight > 0) {
            MRender::DrawImageFrame(graphics, m_image, rowRect, frame * m_imageWidth, 0, m_imageWidth,
                                    m_imageHeight, kFrameCorner);
        }
        const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(rowRect.left),
                                    static_cast<Gdiplus::REAL>(rowRect.top),
                                    static_cast<Gdiplus::REAL>(rowRect.Width()),
                                    static_cast<Gdiplus::REAL>(rowRect.Height()));
        graphics.DrawString(row->name.GetString(), row->name.GetLength(), &font, layout, &format,
                            &brush);
        // Reached only for drawn rows, so hidden ones leave no hole. A pitch of 50 under a height
        // of 38 leaves 12 pixels between rows.
        rowRect.OffsetRect(0, m_rowPitch);
    }
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CDeviceCtrl, VisibleEnabled)
