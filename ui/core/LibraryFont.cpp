/*
 * Turns the library's embedded font into a GDI+ family to draw with. Load hands the resource's
 * bytes to a private collection and takes its first family. A failure at any step leaves both
 * pointers null, so the holder has both objects or neither.
 */
#include "GdiplusNew.h"
#include "LibraryFont.h"

#include "LibraryResource.h"

namespace Pelk {
namespace {
// Open Sans Semibold, from the library's resources.
constexpr UINT kFontResource = 106;
constexpr wchar_t kFontType[] = L"TTF";
} // namespace

LibraryFont::~LibraryFont() { Release(); }

void LibraryFont::Release() {
    // The family goes first, because it belongs to the collection deleted after it.
    delete m_family;
    m_family = nullptr;
    delete m_collection;
    m_collection = nullptr;
}

bool LibraryFont::Load() {
    Release();
    const void* data = nullptr;
    DWORD size = 0;
    if (!FindLibraryResource(kFontResource, kFontType, data, size)) return false;
    // The resource's memory stays mapped while the library is loaded.
    m_collection = NewGdiplus<Gdiplus::PrivateFontCollection>();
    if (!m_collection || m_collection->AddMemoryFont(data, static_cast<INT>(size)) != Gdiplus::Ok ||
        m_collection->GetFamilyCount() < 1) {
        Release();
        return false;
    }
    m_family = NewGdiplus<Gdiplus::FontFamily>();
    int found = 0;
    if (!m_family || m_collection->GetFamilies(1, m_family, &found) != Gdiplus::Ok || found < 1) {
        Release();
        return false;
    }
    return true;
}

} // namespace Pelk
