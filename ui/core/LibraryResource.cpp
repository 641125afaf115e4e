/*
 * Looks a resource up by number and type in the library's own module and gives out its bytes and
 * size without copying them.
 */
#include "LibraryResource.h"

#include "Manager.h"

namespace Pelk {

bool FindLibraryResource(UINT id, const wchar_t* type, const void*& data, DWORD& size) {
    HMODULE module = GetLibraryModule();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found) return false;
    HGLOBAL loaded = ::LoadResource(module, found);
    size = ::SizeofResource(module, found);
    data = loaded ? ::LockResource(loaded) : nullptr;
    return data && size > 0;
}

} // namespace Pelk
