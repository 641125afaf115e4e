#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CSize.h"
#include "CString.h"
#include "MControl.h"
#include "PelkApi.h"

namespace Pelk {

struct ImgResInfo;

// The base of the controls that show a text or a skin image: a title, a font
// (face, size, style, rendering hint, a cached GDI font), a text colour with
// its brush, the text alignment and one skin strip of equally wide state
// frames from the window's image cache. It draws nothing itself: its
// subclasses' DrawControl read these members.
//
// Threads: as MControl. The setters take no lock: set titles, fonts, colours
// and images on the window's thread; animating controls read them on the
// multimedia timer thread.
class PELK_API MControlFont : public MControl {
public:
    MControlFont(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                 int enabled, int respond);
    ~MControlFont() override;

    virtual void SetTextFont(CString face);
    virtual void SetTextColor(Gdiplus::Color colour);
    // The strip from a resource of the application module (type e.g. "PNG").
    virtual int SetImage(UINT resourceId, CString type, int states);
    // The strip from a file under the skin folder.
    virtual int SetImage(const wchar_t* file, int states);
    virtual void SetControlTitle(const wchar_t* title);
    virtual CString GetControlTitle();

    void SetTitle(const wchar_t* title);
    CString GetTitle();
    void SetAlignment(UINT horizontal);
    void SetVAlignment(UINT vertical);
    void SetAlignment(UINT horizontal, UINT vertical);
    void GetAlignment(UINT& horizontal, UINT& vertical) const;
    void SetFont(const wchar_t* face, int size, Gdiplus::FontStyle style);
    CString GetTextFont() const { return m_fontName; }
    void SetFontWidth(int size) { m_fontSize = size; }
    int GetFontWidth() const { return m_fontSize; }
    void SetFontStyle(Gdiplus::FontStyle style) { m_fontStyle = style; }
    void SetFontStyle(int style) { m_fontStyle = static_cast<Gdiplus::FontStyle>(style); }
    Gdiplus::FontStyle GetFontStyle() const { return m_fontStyle; }
    void SetTextRenderingHint(Gdiplus::TextRenderingHint hint) { m_renderingHint = hint; }
    Gdiplus::TextRenderingHint GetTextRenderingHint() const { return m_renderingHint; }
    Gdiplus::Color GetTextColor() const { return m_textColor; }
    Gdiplus::SolidBrush* GetTextBrush() const { return m_textBrush; }

    // The family of that face from the window's fonts, owned by the control
    // (callers never free it); null without a paint manager or for a face
    // that is neither private to the window nor installed.
    Gdiplus::FontFamily* GetFontFamily(const wchar_t* face);
    HFONT GetGDIFont();
    void ClearGDIFont();

    CString GetImagePath(const wchar_t*) const { return m_imagePath; }
    Gdiplus::Image* GetImage() const { return m_image; }
    CSize GetImageSize() const { return CSize(m_imageWidth, m_imageHeight); }
    int GetImageCount() const { return m_imageStates; }
    void SetImageCount(int states) { m_imageStates = states; }

protected:
    CString m_title;
    CString m_fontName;
    CString m_imagePath;
    int m_fontSize;
    Gdiplus::Color m_textColor;
    Gdiplus::SolidBrush* m_textBrush;
    Gdiplus::FontStyle m_fontStyle = Gdiplus::FontStyleRegular;
    Gdiplus::FontFamily* m_fontFamily = nullptr;
    UINT m_alignment = 0;
    UINT m_vAlignment = 4;
    Gdiplus::TextRenderingHint m_renderingHint = Gdiplus::TextRenderingHintClearTypeGridFit;
    HFONT m_gdiFont = nullptr;
    Gdiplus::Image* m_image = nullptr;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_imageStates = 4;

private:
    int TakeImage(const ImgResInfo* record, int states);
    void ReleaseFontFamily();

    // The face and the window family that m_fontFamily was cloned from, so
    // that drawing the same text again reuses it instead of cloning anew.
    CString m_familyFace;
    Gdiplus::FontFamily* m_familySource = nullptr;
};

} // namespace Pelk
