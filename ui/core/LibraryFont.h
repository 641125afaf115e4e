#pragma once

#include <windows.h>
#include <gdiplus.h>

namespace Pelk {

// The font the library carries as its own resource, as a GDI+ family. The
// family belongs to the private collection it was loaded into, so both are
// kept together for as long as the holder draws with it.
class LibraryFont {
public:
    LibraryFont() = default;
    ~LibraryFont();
    LibraryFont(const LibraryFont&) = delete;
    LibraryFont& operator=(const LibraryFont&) = delete;

    // Loads the font resource of the library module (again: a second call
    // replaces the first); false when it is missing or GDI+ refuses it.
    bool Load();
    bool IsLoaded() const { return m_family != nullptr; }

    // The library's family, or the system's generic sans-serif family when
    // the library's font could not be loaded, so that text still shows.
    const Gdiplus::FontFamily* Family() const {
        return m_family ? m_family : Gdiplus::FontFamily::GenericSansSerif();
    }

private:
    void Release();

    Gdiplus::PrivateFontCollection* m_collection = nullptr;
    Gdiplus::FontFamily* m_family = nullptr;
};

} // namespace Pelk
