// The paint manager's image cache (skin strips by file name and by resource
// id) and its private fonts.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "GdiplusNew.h"
#include "LibraryResource.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"

namespace Pelk {
namespace {

constexpr wchar_t kFontResourceType[] = L"TTF";

// Each record owns its image, so the image goes first, while the record can still be read. Callers
// hold the lock that guards the map.
template <class Key>
void FreeImages(std::map<Key, ImgResInfo*>& images) {
    for (auto& [key, record] : images) {
        if (record) delete record->image;
        delete record;
    }
    images.clear();
}

} // namespace

// Takes ownership of both arguments. On a null or undecodable image it deletes the record too, so
// callers must replace their own pointer with the result and put only a non-null one in a map.
ImgResInfo* PaintManager::StoreImage(ImgResInfo* record, Gdiplus::Image* image) {
    if (image && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        image = nullptr;
    }
    if (!image) {
        delete record;
        return nullptr;
    }
    record->image = image;
    record->height = static_cast<int>(image->GetHeight());
    // The width is that of one frame, the height that of the whole strip: 120 pixels with 4 frames
    // give 30, and so do 122, as the division drops the remainder. The frame count must be at
    // least 1 by now.
    record->width = static_cast<int>(image->GetWidth()) / record->frameCount;
    return record;
}

// The key is the name as passed, without the skin path, so a cached name keeps its picture even if
// the path changes, until ClearImgResInfo. On a hit the frames argument is ignored. A failed load
// is not cached, and the next call tries again.
ImgResInfo* PaintManager::AddImgResInfo(const wchar_t* file, int frames) {
    if (!file) return nullptr;
    CriticalSection::Guard guard(m_imageLock);
    auto found = m_imagesByName.find(file);
    if (found != m_imagesByName.end() && found->second) return found->second;
    auto* record = new ImgResInfo;
    // A strip has at least one frame.
    record->frameCount = frames < 1 ? 1 : frames;
    record->name = file;
    record = StoreImage(record, MRender::LoadImageFromFile(GetSkinPath() + file));
    if (record) m_imagesByName[file] = record;
    return record;
}

ImgResInfo* PaintManager::AddImgResInfo(UINT id, CString type, int frames, int fromApp) {
    CriticalSection::Guard guard(m_imageLock);
    // The same id can stand for different pictures in the two modules, hence a map for each.
    auto& images = fromApp ? m_imagesByAppId : m_imagesByLibraryId;
    auto found = images.find(id);
    // The type is not part of the key: an id already loaded is returned whatever type is asked for
    // now.
    if (found != images.end() && found->second) return found->second;
    auto* record = new ImgResInfo;
    record->frameCount = frames < 1 ? 1 : frames;
    record->resourceId = id;
    HINSTANCE module = fromApp ? Manager::m_hInstance : GetLibraryModule();
    record = StoreImage(record, MRender::LoadImageFromIDResource(id, type, module));
    if (record) images[id] = record;
    return record;
}

// Every record pointer handed out by AddImgResInfo dangles after this.
void PaintManager::ClearImgResInfo() {
    CriticalSection::Guard guard(m_imageLock);
    FreeImages(m_imagesByName);
    FreeImages(m_imagesByAppId);
    FreeImages(m_imagesByLibraryId);
}

// Keeps just the first family of the collection. On failure the collection is destroyed with the
// parameter, after the family has been deleted.
Gdiplus::FontFamily* PaintManager::KeepFamily(
    const wchar_t* name, std::unique_ptr<Gdiplus::PrivateFontCollection> fonts) {
    if (fonts->GetFamilyCount() < 1) return nullptr;
    auto* family = NewGdiplus<Gdiplus::FontFamily>();
    int received = 0;
    if (!family || fonts->GetFamilies(1, family, &received) != Gdiplus::Ok || received < 1) {
        delete family;
        return nullptr;
    }
    CriticalSection::Guard guard(m_fontLock);
    auto found = m_fonts.find(name);
    // A pointer returned earlier for this name becomes invalid here, while its collection stays in
    // the list until ClearTempFont.
    if (found != m_fonts.end()) delete found->second;
    m_fonts[name] = family;
    // The family's data belongs to the collection, which therefore lives
    // as long as the family may be used.
    m_fontCollections.push_back(std::move(fonts));
    return family;
}

Gdiplus::FontFamily* PaintManager::AddTempFont(const wchar_t* name, const wchar_t* file) {
    if (!name || !file) return nullptr;
    auto fonts = std::make_unique<Gdiplus::PrivateFontCollection>();
    if (!fonts || fonts->AddFontFile(file) != Gdiplus::Ok) return nullptr;
    return KeepFamily(name, std::move(fonts));
}

Gdiplus::FontFamily* PaintManager::AddTempFont(const wchar_t* name, UINT id) {
    if (!name) return nullptr;
    const void* data = nullptr;
    DWORD size = 0;
    if (!FindLibraryResource(id, kFontResourceType, data, size)) return nullptr;
    auto fonts = std::make_unique<Gdiplus::PrivateFontCollection>();
    if (!fonts || fonts->AddMemoryFont(data, static_cast<INT>(size)) != Gdiplus::Ok) return nullptr;
    return KeepFamily(name, std::move(fonts));
}

// Registers the font with GDI rather than GDI+, so FindTempFont does not get it from m_fonts. The
// handle is kept because removal needs it.
void PaintManager::AddGDITempFont(UINT id) {
    const void* data = nullptr;
    DWORD size = 0;
    if (!FindLibraryResource(id, kFontResourceType, data, size)) return;
    DWORD count = 0;
    HANDLE font = ::AddFontMemResourceEx(const_cast<void*>(data), size, nullptr, &count);
    if (!font) return;
    CriticalSection::Guard guard(m_fontLock);
    m_memoryFonts.push_back(font);
}

Gdiplus::FontFamily* PaintManager::FindTempFont(const wchar_t* name) {
    if (!name) return nullptr;
    CriticalSection::Guard guard(m_fontLock);
    auto found = m_fonts.find(name);
    if (found != m_fonts.end() && found->second) return found->second;
    // Without a collection, GDI+ looks among the installed fonts. A hit is cached beside the
    // private families, so the map owns it as well.
    auto* family = NewGdiplus<Gdiplus::FontFamily>(name);
    if (!family || family->GetLastStatus() != Gdiplus::Ok) {
        delete family;
        return nullptr;
    }
    m_fonts[name] = family;
    return family;
}

void PaintManager::ClearTempFont() {
    CriticalSection::Guard guard(m_fontLock);
    // The families before the collections that hold their data.
    for (auto& [name, family] : m_fonts) delete family;
    m_fonts.clear();
    m_fontCollections.clear();
    for (HANDLE font : m_memoryFonts) ::RemoveFontMemResourceEx(font);
    m_memoryFonts.clear();
}

} // namespace Pelk
