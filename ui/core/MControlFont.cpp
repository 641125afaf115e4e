/*
 * Holds what a text or image control needs for drawing: title, font settings, text brush,
 * alignment and one strip of state images. SetTitle and the alignment and image setters ask for a
 * repaint when the control is visible, while the font and colour setters only store. A GDI+ font
 * family and a GDI font are made on demand and cached. The control deletes both and its brush, but
 * not the image, which it borrows from an image record.
 */
#include "GdiplusNew.h"
#include "MControlFont.h"

#include <cwchar>
#include <new>

#include "ImgResInfo.h"
#include "Manager.h"
#include "PaintManager.h"

namespace Pelk {
namespace {

// GDI+ objects come from GDI+'s own allocator, which answers null when it
// has no memory; a plain new expression would then construct at null.
Gdiplus::SolidBrush* NewSolidBrush(const Gdiplus::Color& colour) {
    auto* brush = NewGdiplus<Gdiplus::SolidBrush>(colour);
    // A brush can be allocated and still fail inside GDI+. Turning that case into null leaves
    // users of the brush a single condition to test.
    if (brush && brush->GetLastStatus() != Gdiplus::Ok) {
        delete brush;
        return nullptr;
    }
    return brush;
}

} // namespace

// The brush is built from m_textColor, so that member must stay declared before m_textBrush:
// members are initialised in declaration order. The starting colour is opaque white.
MControlFont::MControlFont(MObject* parent, UINT id, CRect rect, const wchar_t* title,
                           int visible, int enabled, int respond)
    : MControl(parent, id, rect, visible, enabled, respond),
      m_title(title ? title : L""),
      m_fontName(Manager::GetFontName()),
      m_fontSize(Manager::m_fontwidth),
      m_textColor(0xFFFFFFFF),
      m_textBrush(NewSolidBrush(m_textColor)) {}

MControlFont::~MControlFont() {
    ClearGDIFont();
    delete m_textBrush;
    ReleaseFontFamily();
}

void MControlFont::SetTextFont(CString face) { m_fontName = face; }

void MControlFont::SetTextColor(Gdiplus::Color colour) {
    delete m_textBrush;
    m_textColor = colour;
    // Without a brush the control draws no text rather than failing.
    m_textBrush = NewSolidBrush(colour);
}

int MControlFont::TakeImage(const ImgResInfo* record, int states) {
    // A null record leaves the previous strip, its sizes and its state count untouched.
    if (!record) return 0;
    m_imageStates = states;
    m_image = record->image;
    m_imageWidth = record->width;
    m_imageHeight = record->height;
    if (m_visible) UpdateControl(1, 0);
    return 1;
}

int MControlFont::SetImage(UINT resourceId, CString type, int states) {
    if (!m_manager) return 0;
    return TakeImage(m_manager->AddImgResInfo(resourceId, type, states, 1), states);
}

int MControlFont::SetImage(const wchar_t* file, int states) {
    if (!m_manager) return 0;
    return TakeImage(m_manager->AddImgResInfo(file, states), states);
}

void MControlFont::SetControlTitle(const wchar_t* title) { m_title = title ? title : L""; }

CString MControlFont::GetControlTitle() { return m_title; }

// Goes through the virtual SetControlTitle, so a subclass's override also sees titles set here.
// Calling SetControlTitle directly stores the text without a repaint.
void MControlFont::SetTitle(const wchar_t* title) {
    ClearGDIFont();
    SetControlTitle(title);
    if (m_visible) UpdateControl(1, 0);
}

CString MControlFont::GetTitle() { return GetControlTitle(); }

void MControlFont::SetAlignment(UINT horizontal) {
    if (m_alignment == horizontal) return;
    m_alignment = horizontal;
    if (m_visible) UpdateControl(1, 0);
}

void MControlFont::SetVAlignment(UINT vertical) {
    if (m_vAlignment == vertical) return;
    m_vAlignment = vertical;
    if (m_visible) UpdateControl(1, 0);
}

void MControlFont::SetAlignment(UINT horizontal, UINT vertical) {
    if (m_alignment == horizontal && m_vAlignment == vertical) return;
    m_alignment = horizontal;
    m_vAlignment = vertical;
    if (m_visible) UpdateControl(1, 0);
}

void MControlFont::GetAlignment(UINT& horizontal, UINT& vertical) const {
    horizontal = m_alignment;
    vertical = m_vAlignment;
}

void MControlFont::SetFont(const wchar_t* face, int size, Gdiplus::FontStyle style) {
    m_fontName = face ? face : L"";
    m_fontSize = size;
    m_fontStyle = style;
}

void MControlFont::ReleaseFontFamily() {
    delete m_fontFamily;
    m_fontFamily = nullptr;
    m_familySource = nullptr;
    m_familyFace.Empty();
}

Gdiplus::FontFamily* MControlFont::GetFontFamily(const wchar_t* face) {
    if (!m_manager) return nullptr;
    // Looked up on every call because the result is half of the cache key: a different pointer for
    // the same face means a new clone is needed.
    Gdiplus::FontFamily* source = m_manager->FindTempFont(face);
    // Text is drawn on every paint: keep the clone while it stands for the
    // same window family, so drawing costs no new font objects.
    if (m_fontFamily && source == m_familySource && m_familyFace == (face ? face : L"")) {
        return m_fontFamily;
    }
    // The old clone goes even when the new face is unknown, so a family returned earlier must not
    // be used after asking for another face.
    ReleaseFontFamily();
    if (!source) return nullptr;
    m_fontFamily = source->Clone();
    if (m_fontFamily && m_fontFamily->GetLastStatus() != Gdiplus::Ok) {
        delete m_fontFamily;
        m_fontFamily = nullptr;
    }
    if (m_fontFamily) {
        m_familySource = source;
        m_familyFace = face ? face : L"";
    }
    return m_fontFamily;
}

HFONT MControlFont::GetGDIFont() {
    if (m_gdiFont) return m_gdiFont;
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    const CString face = Manager::GetFontName();
    std::wcsncpy(font.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    // For a name of 31 or more characters wcsncpy fills places 0 to 30 and writes no terminator,
    // so place 31 is closed here.
    font.lfFaceName[LF_FACESIZE - 1] = L'\0';
    font.lfHeight = -m_fontSize;
    font.lfCharSet = DEFAULT_CHARSET;
    // Bold is the bold weight: adding it to the stock weight would leave the
    // range of font weights.
    if (m_fontStyle & Gdiplus::FontStyleBold) font.lfWeight = FW_BOLD;
    if (m_fontStyle & Gdiplus::FontStyleItalic) font.lfItalic = TRUE;
    if (m_fontStyle & Gdiplus::FontStyleUnderline) font.lfUnderline = TRUE;
    m_gdiFont = ::CreateFontIndirectW(&font);
    return m_gdiFont;
}

// Handles given out by GetGDIFont die here; the null makes the next GetGDIFont build a new font.
void MControlFont::ClearGDIFont() {
    if (m_gdiFont) ::DeleteObject(m_gdiFont);
    m_gdiFont = nullptr;
}

} // namespace Pelk
