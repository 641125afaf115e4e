#pragma once

#include <windows.h>

namespace Pelk {

// The bytes of one of the library's own resources (found through the
// library's module handle, not the program's); false when it is missing or
// empty. The bytes stay valid while the library is loaded.
bool FindLibraryResource(UINT id, const wchar_t* type, const void*& data, DWORD& size);

} // namespace Pelk
