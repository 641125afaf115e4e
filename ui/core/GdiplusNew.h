#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <new>
#include <utility>

namespace Pelk {

// Makes a GDI+ object in GDI+'s own memory, as a new expression of it does,
// but answers null when that allocator has none: GDI+'s operator new then
// returns null, and a plain new expression would construct at null. The
// object is freed with delete, which gives the memory back to GDI+.
template <class Object, class... Arguments>
Object* NewGdiplus(Arguments&&... arguments) {
    void* memory = Gdiplus::DllExports::GdipAlloc(sizeof(Object));
    if (!memory) return nullptr;
    return ::new (memory) Object(std::forward<Arguments>(arguments)...);
}

} // namespace Pelk
